/*
 * Registers the endpoint groups on one Routes object in a fixed order, with the admin routes ahead
 * of the others.
 */
#include "tools/sandbox/RouteTable.h"

namespace sandbox {

void InstallRoutes(Routes& routes) {
    InstallAdminRoutes(routes);
    InstallProbeRoutes(routes);
    InstallAmplitudeRoutes(routes);
    InstallPlatformRoutes(routes);
    InstallGateRoutes(routes);
    InstallAdRoutes(routes);
    InstallMetaRoutes(routes);
    InstallIdentityRoutes(routes);
}

} // namespace sandbox

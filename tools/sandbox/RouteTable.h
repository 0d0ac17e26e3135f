#pragma once

// Every group of the sandbox's endpoints, installed in this order (see Routes.h). To add a group,
// write routes/<Name>Routes.cpp with its installer, declare it here and list it in RouteTable.cpp.

#include "tools/sandbox/Routes.h"

namespace sandbox {

void InstallRoutes(Routes& routes);

void InstallAdminRoutes(Routes& routes);
void InstallProbeRoutes(Routes& routes);
void InstallAmplitudeRoutes(Routes& routes);
void InstallPlatformRoutes(Routes& routes);
void InstallGateRoutes(Routes& routes);
void InstallAdRoutes(Routes& routes);
void InstallMetaRoutes(Routes& routes);
void InstallIdentityRoutes(Routes& routes);

} // namespace sandbox

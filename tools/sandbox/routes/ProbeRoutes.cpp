// The connectivity checker's probes: a development run points them at the sandbox, so a stopped
// sandbox reads as offline.

#include "tools/sandbox/RouteTable.h"

namespace sandbox {

void InstallProbeRoutes(Routes& routes) {
    routes.Get(
        "generate_204", [](const Call&, httplib::Response& res) { res.status = 204; }, Access::Open);
    routes.Get(
        "cdn-cgi/trace",
        [](const Call&, httplib::Response& res) {
            ReplyText(res, 200, "h=127.0.0.1\nip=127.0.0.1\nloc=XX\nwarp=off\n", "text/plain");
        },
        Access::Open);
}

} // namespace sandbox

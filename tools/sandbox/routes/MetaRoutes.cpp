// The platform's meta-game configuration: the coin booster's "popup time,duration" text, from
// sandbox_settings ("booster_parameters", default "1,600"). The switches booster-empty and
// booster-zero answer empty parameters and "0,600"; the generic malformed and status switches give
// an unreadable and a failing reply.

#include "tools/sandbox/RouteTable.h"
#include "tools/sandbox/Routes.h"

namespace sandbox {

void InstallMetaRoutes(Routes& routes) {
    Store& db = routes.Db();
    Faults& faults = routes.GetFaults();
    db.Exec("CREATE TABLE IF NOT EXISTS sandbox_settings (key TEXT PRIMARY KEY, value TEXT)");
    routes.Get("android/coins-booster-configuration", [&db, &faults](const Call& call, httplib::Response& res) {
        if (call.Param("packageId").value_or("").empty()) return ReplyError(res, 400, "packageId missing");
        std::string parameters =
            db.QueryText("SELECT value FROM sandbox_settings WHERE key = 'booster_parameters'").value_or("1,600");
        if (faults.Take(call.path, "booster-empty")) parameters.clear();
        if (faults.Take(call.path, "booster-zero")) parameters = "0,600";
        ReplyJson(res, 200,
                  {{"userId", call.Param("userId").value_or("")},
                   {"configurationId", "sandbox-booster"},
                   {"parameters", parameters}});
    });
}

} // namespace sandbox

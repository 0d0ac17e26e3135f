// The region detection and the VPN gate's sanity check, with switches that decide their answers:
//   GET  orvanta/location/attributes  {"useGdpr": gdpr, "isUs": us}
//   GET  orvanta/location/gdprState   {"useGdpr": gdpr}
//   GET  ip-handler                   {"isCalifornia": us}   (the IP classifier takes no credentials)
//   GET  get/sanityCheck              {"isValidUser", "isFromAllowedCountry", "isUsingVpn", "fraudScore"}:
//        valid when the "validUser" switch is on and, with "blockVpn" on, the "vd" header is not
//        "true"; a request without "package" or "gameVersion" is refused with 400
//   GET  _admin/gates                 the switches
//   POST _admin/gates                 sets some: {"gdpr": true, "us": false, "validUser": false, "blockVpn": true}
// Failures and malformed replies come from the generic failure switches on these paths.

#include "tools/sandbox/RouteTable.h"

namespace sandbox {
namespace {

const char* const SwitchNames[] = {"gdpr", "us", "validUser", "blockVpn"};

bool Switch(Store& db, const std::string& name) {
    return db.QueryInt("SELECT value FROM gate_switches WHERE name = ?", {name}).value_or(0) != 0;
}

nlohmann::json Switches(Store& db) {
    nlohmann::json all = nlohmann::json::object();
    for (const char* name : SwitchNames) all[name] = Switch(db, name);
    return all;
}

} // namespace

void InstallGateRoutes(Routes& routes) {
    Store& db = routes.Db();
    db.Exec("CREATE TABLE IF NOT EXISTS gate_switches (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    // An ordinary player by default: no privacy region, valid, and a VPN makes the player invalid.
    for (auto [name, value] : {std::pair{"gdpr", 0}, {"us", 0}, {"validUser", 1}, {"blockVpn", 1}})
        db.Exec("INSERT OR IGNORE INTO gate_switches (name, value) VALUES (?, ?)",
                {std::string(name), std::int64_t{value}});

    routes.Get("orvanta/location/attributes", [&db](const Call&, httplib::Response& res) {
        ReplyJson(res, 200, {{"useGdpr", Switch(db, "gdpr")}, {"isUs", Switch(db, "us")}});
    });
    routes.Get("orvanta/location/gdprState", [&db](const Call&, httplib::Response& res) {
        ReplyJson(res, 200, {{"useGdpr", Switch(db, "gdpr")}});
    });
    routes.Get(
        "ip-handler",
        [&db](const Call&, httplib::Response& res) {
            ReplyJson(res, 200, {{"isCalifornia", Switch(db, "us")}});
        },
        Access::Open);
    routes.Get("get/sanityCheck", [&db](const Call& call, httplib::Response& res) {
        if (!call.Param("package") || !call.Param("gameVersion"))
            return ReplyError(res, 400, "needs \"package\" and \"gameVersion\"");
        const bool vpn = call.http.get_header_value("vd") == "true";
        const bool valid = Switch(db, "validUser") && !(vpn && Switch(db, "blockVpn"));
        ReplyJson(res, 200,
                  {{"isValidUser", valid}, {"isFromAllowedCountry", true}, {"isUsingVpn", vpn}, {"fraudScore", "0"}});
    });

    routes.Get("_admin/gates", [&db](const Call&, httplib::Response& res) { ReplyJson(res, 200, Switches(db)); });
    routes.Post("_admin/gates", [&db](const Call& call, httplib::Response& res) {
        const nlohmann::json j = nlohmann::json::parse(call.http.body, nullptr, false);
        if (!j.is_object()) return ReplyError(res, 400, "needs a JSON object of switches");
        for (const auto& [name, value] : j.items()) {
            bool known = false;
            for (const char* n : SwitchNames) known = known || name == n;
            if (!known || !value.is_boolean()) return ReplyError(res, 400, "unknown switch or not a boolean: " + name);
        }
        for (const auto& [name, value] : j.items())
            db.Exec("UPDATE gate_switches SET value = ? WHERE name = ?",
                    {std::int64_t{value.get<bool>() ? 1 : 0}, name});
        ReplyJson(res, 200, Switches(db));
    });
}

} // namespace sandbox

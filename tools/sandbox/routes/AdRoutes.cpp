// The ad stack's queries: the ad-unit ids for this player, the public fallback file of ids, and
// whether the player gets the early interstitial. Route switches: "ads-empty" answers {} and
// "ads-partial" answers only some fields; the generic "malformed" answers a body that is not JSON.

#include "tools/sandbox/RouteTable.h"

namespace sandbox {

namespace {

// The ids a development run serves; the mediation stand-in fills them all.
nlohmann::json AdUnitIds(Store& db) {
    nlohmann::json ids = nlohmann::json::object();
    if (auto rows = db.Query("SELECT field, value FROM ad_unit_ids ORDER BY field"))
        for (const auto& row : *rows)
            if (row.size() == 2 && std::holds_alternative<std::string>(row[0]) &&
                std::holds_alternative<std::string>(row[1]))
                ids[std::get<std::string>(row[0])] = std::get<std::string>(row[1]);
    return ids;
}

void ServeIds(Routes& routes, const std::string& path, Access access) {
    routes.Get(
        path,
        [&routes, path](const Call&, httplib::Response& res) {
            Faults& faults = routes.GetFaults();
            if (faults.Take(path, "ads-empty")) return ReplyJson(res, 200, nlohmann::json::object());
            nlohmann::json ids = AdUnitIds(routes.Db());
            if (faults.Take(path, "ads-partial")) {
                ids.erase("banner_ad_unit_id");
                ids["interstitial_high_ad_unit_id"] = "";
                ids.erase("rewarded_ad_unit_id");
            }
            ReplyJson(res, 200, ids);
        },
        access);
}

} // namespace

void InstallAdRoutes(Routes& routes) {
    Store& db = routes.Db();
    db.Exec("CREATE TABLE IF NOT EXISTS ad_unit_ids (field TEXT PRIMARY KEY, value TEXT NOT NULL)");
    for (const auto& [field, value] :
         std::vector<std::pair<std::string, std::string>>{{"banner_ad_unit_id", "sandbox-banner"},
                                                          {"interstitial_high_ad_unit_id", "sandbox-inter-high"},
                                                          {"interstitial_medium_ad_unit_id", "sandbox-inter-medium"},
                                                          {"interstitial_ad_unit_id", "sandbox-inter"},
                                                          {"rewarded_ad_unit_id", "sandbox-rewarded"}})
        db.Exec("INSERT OR IGNORE INTO ad_unit_ids (field, value) VALUES (?, ?)", {DbValue(field), DbValue(value)});
    db.Exec("CREATE TABLE IF NOT EXISTS early_interstitial (id INTEGER PRIMARY KEY CHECK (id = 1), show INTEGER)");
    db.Exec("INSERT OR IGNORE INTO early_interstitial (id, show) VALUES (1, 1)");

    ServeIds(routes, "get/adUnitIds", Access::Basic);
    // The public configuration file (no credentials), one per package id.
    routes.GetWithSegment(
        "public-orvanta/conf/",
        [&routes](const Call& call, httplib::Response& res) {
            if (call.segment.rfind("default_ad_unit_ids_", 0) != 0) return ReplyError(res, 404, "no such file");
            if (routes.GetFaults().Take("public-orvanta/conf/", "ads-empty"))
                return ReplyJson(res, 200, nlohmann::json::object());
            ReplyJson(res, 200, AdUnitIds(routes.Db()));
        },
        Access::Open);

    routes.Get("get/shouldShowEarlyInterstitial", [&routes](const Call&, httplib::Response& res) {
        if (routes.GetFaults().Take("get/shouldShowEarlyInterstitial", "ads-empty"))
            return ReplyJson(res, 200, nlohmann::json::object());
        bool show = routes.Db().QueryInt("SELECT show FROM early_interstitial WHERE id = 1").value_or(1) != 0;
        ReplyJson(res, 200, {{"show", show}});
    });
}

} // namespace sandbox

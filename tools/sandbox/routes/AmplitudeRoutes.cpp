// Amplitude's HTTP API as the analytics stand-in speaks it: a development run may point
// "amplitude_server_url" here, so the events land in the sandbox's store instead of the vendor's.
// The project key arrives with every upload; it must be present, but it is never stored.

#include "tools/sandbox/RouteTable.h"

namespace sandbox {

void InstallAmplitudeRoutes(Routes& routes) {
    routes.Db().Exec("CREATE TABLE IF NOT EXISTS amplitude_events (id INTEGER PRIMARY KEY, event_type TEXT, "
                     "user_id TEXT, device_id TEXT, event_properties TEXT, user_properties TEXT)");
    routes.Post(
        "2/httpapi",
        [&db = routes.Db()](const Call& call, httplib::Response& res) {
            auto body = nlohmann::json::parse(call.http.body, nullptr, false);
            if (body.is_discarded() || !body.is_object()) return ReplyError(res, 400, "invalid JSON");
            auto key = body.find("api_key");
            if (key == body.end() || !key->is_string() || key->get<std::string>().empty())
                return ReplyError(res, 400, "missing api_key");
            auto events = body.find("events");
            if (events == body.end() || !events->is_array()) return ReplyError(res, 400, "missing events");
            for (const auto& event : *events)
                if (!event.is_object() || !event.contains("event_type") || !event["event_type"].is_string())
                    return ReplyError(res, 400, "an event without event_type");
            for (const auto& event : *events) {
                auto text = [&](const char* name) -> DbValue {
                    auto it = event.find(name);
                    if (it == event.end()) return std::monostate{};
                    return it->is_string() ? it->get<std::string>() : it->dump();
                };
                db.Exec("INSERT INTO amplitude_events (event_type, user_id, device_id, event_properties, "
                        "user_properties) VALUES (?, ?, ?, ?, ?)",
                        {text("event_type"), text("user_id"), text("device_id"), text("event_properties"),
                         text("user_properties")});
            }
            ReplyJson(res, 200, {{"code", 200}, {"events_ingested", events->size()}});
        },
        Access::Open);
    // What arrived, oldest first, for the developer and the tests.
    routes.Get("_admin/amplitude/events", [&db = routes.Db()](const Call&, httplib::Response& res) {
        auto rows = db.Query("SELECT event_type, user_id, event_properties FROM amplitude_events ORDER BY id");
        nlohmann::json list = nlohmann::json::array();
        if (rows)
            for (const auto& row : *rows) {
                nlohmann::json item;
                const char* names[] = {"event_type", "user_id", "event_properties"};
                for (std::size_t i = 0; i < row.size() && i < 3; ++i)
                    if (const auto* s = std::get_if<std::string>(&row[i])) item[names[i]] = *s;
                list.push_back(item);
            }
        ReplyJson(res, 200, list);
    });
}

} // namespace sandbox

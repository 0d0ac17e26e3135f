// The admin endpoint: failure switches, read and set over HTTP by tests and developers. It needs
// the same credentials as the platform's routes and answers only on the loopback.
//   GET    _admin/faults   the switches as a JSON list
//   POST   _admin/faults   adds one: {"path": "android/status/v2", "kind": "status", "status": 503, "count": 2}
//   POST   _admin/faults/clear  removes every switch and releases hung replies

#include "tools/sandbox/RouteTable.h"

namespace sandbox {
namespace {

nlohmann::json ToJson(const Fault& f) {
    return {{"path", f.path}, {"kind", f.kind}, {"status", f.status}, {"count", f.count}};
}

} // namespace

void InstallAdminRoutes(Routes& routes) {
    Faults& faults = routes.GetFaults();
    routes.Get("_admin/faults", [&faults](const Call&, httplib::Response& res) {
        nlohmann::json list = nlohmann::json::array();
        for (const Fault& f : faults.List()) list.push_back(ToJson(f));
        ReplyJson(res, 200, list);
    });
    routes.Post("_admin/faults", [&faults](const Call& call, httplib::Response& res) {
        const nlohmann::json j = nlohmann::json::parse(call.http.body, nullptr, false);
        Fault f;
        if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string() ||
            !Faults::IsKnownKind(j["kind"].get<std::string>()))
            return ReplyError(res, 400, "needs a known \"kind\"");
        f.kind = j["kind"].get<std::string>();
        if (j.contains("path") && j["path"].is_string()) f.path = j["path"].get<std::string>();
        if (j.contains("status") && j["status"].is_number_integer()) f.status = j["status"].get<int>();
        if (j.contains("count") && j["count"].is_number_integer()) f.count = j["count"].get<int>();
        if (f.path.empty() || f.status < 100 || f.status > 599) return ReplyError(res, 400, "bad path or status");
        faults.Add(f);
        ReplyJson(res, 200, ToJson(f));
    });
    routes.Post("_admin/faults/clear", [&faults](const Call&, httplib::Response& res) {
        faults.Clear();
        ReplyJson(res, 200, nlohmann::json::object());
    });
}

} // namespace sandbox

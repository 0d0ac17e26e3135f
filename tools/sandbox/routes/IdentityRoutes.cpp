// The identity queries of the ad stack, each answered for the player of the request's "userId":
//   GET  unifiedid/status     {"shouldUseUnifiedId": the "uid2" switch}
//   GET  unifiedid/token      a fresh UID2 token {"advertisingToken", "identityExpires",
//   GET  unifiedid/refresh    "refreshExpires", "refreshFrom"}, time stamps in round-trip form
//                             (UTC): refreshFrom is now, identityExpires now + identitySeconds,
//                             refreshExpires now + refreshSeconds
//   GET  rampid/status        {"shouldUseRampId": the "rampid" switch}
//   GET  rampid/emailHash     {"SHA256", "SHA1", "MD5"} of the player's sandbox e-mail address
//   GET  _admin/identity      the switches
//   POST _admin/identity      sets some: {"uid2": true, "rampid": true, "identitySeconds": 3600,
//                             "refreshSeconds": 2592000, "highlyTrusted": true}
// By default neither UID2 nor RampID is used for a player, and no player is highly trusted (the
// status reply's is_ht, which app-open ads need). Every request needs "packageId". Route
// switches: "identity-empty" answers {} and "identity-bad-stamps" a token whose time stamps do not
// parse; the generic ones give failing, hung and malformed replies. Every token handed out is
// recorded in identity_tokens (kind "token" or "refresh", the user id).

#include "engine/crypto/Crypto.h"
#include "engine/device/WallClock.h"
#include "tools/sandbox/RouteTable.h"

#include <openssl/sha.h>

#include <chrono>

namespace sandbox {
namespace {

struct Setting {
    const char* name;
    const char* key; // in sandbox_settings
    bool isSwitch;
    std::int64_t fallback;
};

const Setting Settings[] = {
    {"uid2", "uid2_enabled", true, 0},
    {"rampid", "rampid_enabled", true, 0},
    {"highlyTrusted", "highly_trusted", true, 0},
    {"identitySeconds", "uid2_identity_seconds", false, 3600},
    {"refreshSeconds", "uid2_refresh_seconds", false, 30 * 86400},
};

std::int64_t Read(Store& db, const Setting& setting) {
    auto text = db.QueryText("SELECT value FROM sandbox_settings WHERE key = ?", {std::string(setting.key)});
    if (!text) return setting.fallback;
    try {
        return std::stoll(*text);
    } catch (...) {
        return setting.fallback;
    }
}

const Setting& Find(const char* name) {
    for (const Setting& setting : Settings)
        if (std::string(setting.name) == name) return setting;
    return Settings[0];
}

nlohmann::json All(Store& db) {
    nlohmann::json all = nlohmann::json::object();
    for (const Setting& setting : Settings)
        if (setting.isSwitch)
            all[setting.name] = Read(db, setting) != 0;
        else
            all[setting.name] = Read(db, setting);
    return all;
}

bool NeedsPackage(const Call& call, httplib::Response& res) {
    if (!call.Param("packageId").value_or("").empty()) return true;
    ReplyError(res, 400, "packageId missing");
    return false;
}

std::string Stamp(std::chrono::system_clock::time_point at) {
    return engine::WallClock::ToIso8601(at);
}

void Token(Routes& routes, const std::string& path, const std::string& kind) {
    routes.Get(path, [&routes, path, kind](const Call& call, httplib::Response& res) {
        if (!NeedsPackage(call, res)) return;
        Store& db = routes.Db();
        Faults& faults = routes.GetFaults();
        if (faults.Take(path, "identity-empty")) return ReplyJson(res, 200, nlohmann::json::object());
        const std::string token = "sandbox-" + engine::ToHex(engine::RandomBytes(16).value_or(engine::Bytes(16, 0)));
        db.Exec("INSERT INTO identity_tokens (kind, user_id, token) VALUES (?, ?, ?)",
                {kind, call.Param("userId").value_or(""), token});
        if (faults.Take(path, "identity-bad-stamps"))
            return ReplyJson(res, 200,
                             {{"advertisingToken", token},
                              {"identityExpires", "soon"},
                              {"refreshExpires", "later"},
                              {"refreshFrom", "now"}});
        const auto now = std::chrono::system_clock::now();
        ReplyJson(res, 200,
                  {{"advertisingToken", token},
                   {"identityExpires", Stamp(now + std::chrono::seconds(Read(db, Find("identitySeconds"))))},
                   {"refreshExpires", Stamp(now + std::chrono::seconds(Read(db, Find("refreshSeconds"))))},
                   {"refreshFrom", Stamp(now)}});
    });
}

void Status(Routes& routes, const std::string& path, const char* field, const char* setting) {
    routes.Get(path, [&routes, path, field, setting](const Call& call, httplib::Response& res) {
        if (!NeedsPackage(call, res)) return;
        if (routes.GetFaults().Take(path, "identity-empty")) return ReplyJson(res, 200, nlohmann::json::object());
        ReplyJson(res, 200, {{field, Read(routes.Db(), Find(setting)) != 0}});
    });
}

} // namespace

void InstallIdentityRoutes(Routes& routes) {
    Store& db = routes.Db();
    db.Exec("CREATE TABLE IF NOT EXISTS sandbox_settings (key TEXT PRIMARY KEY, value TEXT)");
    db.Exec("CREATE TABLE IF NOT EXISTS identity_tokens (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT, "
            "user_id TEXT, token TEXT)");

    Status(routes, "unifiedid/status", "shouldUseUnifiedId", "uid2");
    Token(routes, "unifiedid/token", "token");
    Token(routes, "unifiedid/refresh", "refresh");
    Status(routes, "rampid/status", "shouldUseRampId", "rampid");
    routes.Get("rampid/emailHash", [&routes](const Call& call, httplib::Response& res) {
        if (!NeedsPackage(call, res)) return;
        if (routes.GetFaults().Take("rampid/emailHash", "identity-empty"))
            return ReplyJson(res, 200, nlohmann::json::object());
        const std::string email = call.Param("userId").value_or("player") + "@sandbox.invalid";
        unsigned char sha1[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(email.data()), email.size(), sha1);
        ReplyJson(res, 200,
                  {{"SHA256", engine::ToHex(engine::Sha256(engine::AsBytes(email)))},
                   {"SHA1", engine::ToHex(std::span<const std::uint8_t>(sha1, sizeof sha1))},
                   {"MD5", engine::ToHex(engine::Md5(engine::AsBytes(email)))}});
    });

    routes.Get("_admin/identity", [&db](const Call&, httplib::Response& res) { ReplyJson(res, 200, All(db)); });
    routes.Post("_admin/identity", [&db](const Call& call, httplib::Response& res) {
        const nlohmann::json j = nlohmann::json::parse(call.http.body, nullptr, false);
        if (!j.is_object()) return ReplyError(res, 400, "needs a JSON object of settings");
        for (const auto& [name, value] : j.items()) {
            const Setting* found = nullptr;
            for (const Setting& setting : Settings)
                if (name == setting.name) found = &setting;
            const bool fits = found && (found->isSwitch ? value.is_boolean()
                                                        : value.is_number_integer() && value.get<std::int64_t>() > 0);
            if (!fits) return ReplyError(res, 400, "unknown setting or wrong value: " + name);
        }
        for (const auto& [name, value] : j.items()) {
            const Setting& setting = Find(name.c_str());
            const std::int64_t number = setting.isSwitch ? (value.get<bool>() ? 1 : 0) : value.get<std::int64_t>();
            db.Exec("INSERT OR REPLACE INTO sandbox_settings (key, value) VALUES (?, ?)",
                    {std::string(setting.key), std::to_string(number)});
        }
        ReplyJson(res, 200, All(db));
    });
}

} // namespace sandbox

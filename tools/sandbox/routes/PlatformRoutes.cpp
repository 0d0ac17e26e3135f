// The platform's game API as the client calls it: first launch, status, game events, the game-key
// handshake, signed scores (synchronous and with a command to poll), commands and the web-app
// requests. As strict as the real server: every score's signature is checked over the raw query
// exactly as it arrived, with the key registered for its (application id, user id, app-set id);
// unknown keys, bad signatures, stale timestamps and replays are refused. Accepted scores credit
// their amount to the player's coin balance.
//
// Tables: players (user_id, app_set_id, balance), first_launches, events (session_id, kind, body),
// game_keys, scores (accepted or not, with the reason), commands, game_variables (name, JSON
// value: sent with every status reply), sandbox_settings ("challenge_limit").

#include "engine/crypto/Crypto.h"
#include "platform/schema/Json.h"
#include "tools/sandbox/RouteTable.h"

#include "tavrix/gameapi/game-events.pb.h"
#include "tavrix/gameapi/game-status.pb.h"

#include <google/protobuf/util/json_util.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace sandbox {
namespace {

// The window reaches both ways: a timestamp up to and including 300 seconds behind or ahead of
// this clock passes, and 301 is refused.
constexpr std::int64_t kTimestampWindowSeconds = 300;
// The signature has to be the last parameter, since the text before this marker is what was signed
// and everything after it is taken as the signature. The leading "&" means that a query holding
// nothing but a signature counts as unsigned.
constexpr const char* kSignaturePair = "&signature=";

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The text is twice as long as the byte count: 8 bytes give 16 hex digits for a command id, 6 give
// 12 for a user id.
std::string RandomHex(std::size_t bytes) {
    return engine::ToHex(engine::RandomBytes(bytes).value_or(engine::Bytes(bytes, 0)));
}

// emplace keeps the first value of a repeated name, so "amount=5&amount=9" reads as 5. A query
// that does not parse gives an empty map, which CheckScore then refuses for its missing fields.
std::map<std::string, std::string> Params(const std::string& rawQuery) {
    std::map<std::string, std::string> out;
    if (auto pairs = ParseQuery(rawQuery))
        for (auto& [k, v] : *pairs) out.emplace(k, v);
    return out;
}

// An absent parameter and an empty one look the same to callers, so a single empty() test covers
// both.
std::string Get(const std::map<std::string, std::string>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

// A DER SubjectPublicKeyInfo of a 2048-bit RSA key.
bool IsRsa2048PublicKey(const engine::Bytes& der) {
    // d2i_PUBKEY moves p past the bytes it consumed, so comparing p with the end of the buffer
    // refuses a key followed by extra bytes. The returned key belongs to this function, and the
    // result has to be worked out before the key is freed.
    const unsigned char* p = der.data();
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
    if (!key) return false;
    const bool ok =
        EVP_PKEY_base_id(key) == EVP_PKEY_RSA && EVP_PKEY_get_bits(key) == 2048 && p == der.data() + der.size();
    EVP_PKEY_free(key);
    return ok;
}

// Can be called on every request: the insert leaves an existing player and its balance alone, and
// the update fills in an app-set id only while the stored one is empty. An id once recorded is
// therefore not replaced here.
void EnsurePlayer(Store& db, const std::string& userId, const std::string& appSetId) {
    db.Exec("INSERT OR IGNORE INTO players (user_id, app_set_id, balance) VALUES (?, ?, 0)", {userId, appSetId});
    if (!appSetId.empty())
        db.Exec("UPDATE players SET app_set_id = ? WHERE user_id = ? AND app_set_id = ''", {appSetId, userId});
}

// On failure the 400 reply is already written, so the caller must return at once without replying
// again.
template <typename Message>
bool ParseBody(const Call& call, httplib::Response& res, Message& message) {
    std::string error;
    if (platform::FromJson(call.http.body, message, &error)) return true;
    ReplyError(res, 400, "the body is not a valid message");
    return false;
}

// The standard query of the GET requests names at least the package.
bool NeedsPackage(const Call& call, httplib::Response& res) {
    if (!call.Param("packageId").value_or("").empty()) return true;
    ReplyError(res, 400, "packageId missing");
    return false;
}

std::string StatusReply(Store& db, const std::string& userId) {
    tavrix::gameapi::status::GameStatusResponse reply;
    reply.set_user_id(userId);
    reply.set_ad_variant("A");
    reply.set_lft("");
    // Highly trusted only when switched so (POST /_admin/identity {"highlyTrusted": true}).
    reply.set_is_ht(db.QueryText("SELECT value FROM sandbox_settings WHERE key = 'highly_trusted'").value_or("0") ==
                    "1");
    // The limit is put in the reply only when the setting exists, so a client can tell "no limit
    // configured" from a limit of 0. Text that is not a number becomes 0 through atoi.
    if (auto limit = db.QueryText("SELECT value FROM sandbox_settings WHERE key = 'challenge_limit'"))
        reply.mutable_progress_tracking()->mutable_limit()->set_value(std::atoi(limit->c_str()));
    // Each stored value is parsed as JSON, so 5 is sent as a number and "5" in quotes as a string.
    // A value that does not parse is left out, and the rest of the status still goes through.
    if (auto rows = db.Query("SELECT name, value FROM game_variables ORDER BY name"); rows && !rows->empty()) {
        auto* fields = reply.mutable_game_variables()->mutable_fields();
        for (const DbRow& row : *rows) {
            google::protobuf::Value value;
            if (google::protobuf::util::JsonStringToMessage(AsText(row[1]), &value).ok())
                (*fields)[AsText(row[0])] = value;
        }
    }
    auto json = platform::ToJson(reply);
    return json ? json.Value() : std::string("{}");
}

// The defaults mean accepted: CheckScore returns this object unchanged but for params when all
// checks pass, and each refusal returns its own status and reason. Refusals after parsing carry
// the params along so that Score can record what was sent.
struct ScoreCheck {
    int status = 200;
    std::string reason;
    std::map<std::string, std::string> params;
};

// Checks one score request: signed query, fresh timestamp, a registered key whose signature matches.
ScoreCheck CheckScore(Store& db, const std::string& rawQuery) {
    ScoreCheck check;
    // The search runs from the end, so an earlier "&signature=" stays part of the signed text. For
    // "game_id=g&timestamp=5&signature=AB" the signed part is "game_id=g&timestamp=5" and the
    // signature text "AB".
    const std::size_t at = rawQuery.rfind(kSignaturePair);
    if (at == std::string::npos) return {400, "unsigned", {}};
    const std::string signedPart = rawQuery.substr(0, at);
    const std::string signatureText = rawQuery.substr(at + std::string(kSignaturePair).size());
    // Only the signed part is parsed, so no value used later can come from outside the signature.
    // The raw text is kept for verification, because decoding and re-encoding it could change its
    // bytes.
    check.params = Params(signedPart);
    const auto& p = check.params;
    // Either a user id or an app-set id is enough to name the player.
    if (Get(p, "game_id").empty() || Get(p, "timestamp").empty() || Get(p, "apiLevel") != "2" ||
        (Get(p, "user_id").empty() && Get(p, "idfv").empty()))
        return {400, "missing fields", check.params};
    // strtoll leaves end at the first character it could not read, so "1700x" is refused instead
    // of being read as 1700. Empty text was already ruled out above.
    char* end = nullptr;
    const std::string ts = Get(p, "timestamp");
    const long long timestamp = std::strtoll(ts.c_str(), &end, 10);
    if (!end || *end != '\0' || std::llabs(NowSeconds() - timestamp) > kTimestampWindowSeconds)
        return {400, "stale timestamp", check.params};
    auto signature = engine::Base64Decode(signatureText);
    if (!signature) return {403, "bad signature", check.params};
    // Each handshake adds a row, so one combination of ids may have several keys. All are tried,
    // newest first, and an older key goes on working after a new one is registered. An id missing
    // from the query matches only keys stored with that id empty.
    auto keys = db.Query("SELECT public_key FROM game_keys WHERE application_id = ? AND user_id = ? AND "
                         "app_set_id = ? ORDER BY id DESC",
                         {Get(p, "game_id"), Get(p, "user_id"), Get(p, "idfv")});
    if (!keys || keys->empty()) return {403, "unknown key", check.params};
    for (const DbRow& row : *keys) {
        auto der = engine::Base64Decode(AsText(row[0]));
        if (der && engine::RsaVerifySha256(*der, engine::AsBytes(signedPart), *signature)) {
            // Replays are looked up only after the signature has verified, and only among accepted
            // scores. A request refused earlier, say for an unknown key, can thus be sent again
            // unchanged once its key is registered.
            if (db.QueryInt("SELECT COUNT(*) FROM scores WHERE accepted = 1 AND signature = ?", {signatureText})
                    .value_or(0) > 0)
                return {409, "replay", check.params};
            return check;
        }
    }
    return {403, "bad signature", check.params};
}

// Serves both score routes. Every attempt is written to scores, refused ones with their reason,
// and only an accepted one goes on to touch the balance; the async form also creates the command
// that the client polls.
void Score(Store& db, const Call& call, httplib::Response& res, bool async) {
    ScoreCheck check = CheckScore(db, call.rawQuery);
    const auto& p = check.params;
    const std::string signature =
        call.rawQuery.rfind(kSignaturePair) == std::string::npos
            ? std::string()
            : call.rawQuery.substr(call.rawQuery.rfind(kSignaturePair) + std::string(kSignaturePair).size());
    // An absent or empty parameter is stored as NULL, which keeps "not sent" apart from a real 0
    // in the scores table.
    auto number = [&](const char* key) -> DbValue {
        const std::string v = Get(p, key);
        if (v.empty()) return std::monostate{};
        return static_cast<std::int64_t>(std::atoll(v.c_str()));
    };
    const bool accepted = check.status == 200;
    std::string commandId;
    db.Transaction([&](Store& s) {
        if (!s.Exec("INSERT INTO scores (at_s, application_id, user_id, app_set_id, score, amount, milestone, "
                    "timestamp, signature, raw_query, accepted, reason, async) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?)",
                    {NowSeconds(), Get(p, "game_id"), Get(p, "user_id"), Get(p, "idfv"), number("score"),
                     number("amount"), number("milestone"), number("timestamp"), signature, call.rawQuery,
                     std::int64_t{accepted}, check.reason, std::int64_t{async}}))
            return false;
        if (!accepted) return true;
        // The player row must exist before the update below, which would otherwise match nothing
        // and lose the credit.
        EnsurePlayer(s, Get(p, "user_id"), Get(p, "idfv"));
        const DbValue amount = number("amount");
        s.Exec("UPDATE players SET balance = balance + ? WHERE user_id = ?",
               {std::int64_t{AsInt(amount, 0)}, Get(p, "user_id")});
        // This has to follow the balance update, because the insert copies the balance from
        // players. With 100 coins and an amount of 20 the command keeps 120, whatever later scores
        // add.
        if (async) {
            commandId = "cmd/" + RandomHex(8);
            // The command's result is the balance right after this score.
            s.Exec("INSERT INTO commands (id, user_id, polls, balance) SELECT ?, user_id, 0, balance FROM players "
                   "WHERE user_id = ?",
                   {commandId, Get(p, "user_id")});
        }
        return true;
    });
    if (!accepted) return ReplyError(res, check.status, check.reason);
    if (async) return ReplyJson(res, 200, {{"commandId", commandId}});
    ReplyJson(res, 200, nlohmann::json::object());
}

// Existing tables and their rows are kept, so a changed column list here has no effect on a
// database that already has the table.
void Tables(Store& db) {
    for (const char* sql : {
             "CREATE TABLE IF NOT EXISTS players (user_id TEXT PRIMARY KEY, app_set_id TEXT NOT NULL DEFAULT '', "
             "balance INTEGER NOT NULL DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS first_launches (id INTEGER PRIMARY KEY, at_s INTEGER, package_id TEXT, "
             "game_version TEXT, idfv TEXT, idfa TEXT, user_id TEXT)",
             "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, at_s INTEGER, session_id TEXT, "
             "user_id TEXT, kind TEXT, body TEXT)",
             "CREATE TABLE IF NOT EXISTS game_keys (id INTEGER PRIMARY KEY, at_s INTEGER, application_id TEXT, "
             "user_id TEXT, app_set_id TEXT, game_version TEXT, public_key TEXT)",
             "CREATE TABLE IF NOT EXISTS scores (id INTEGER PRIMARY KEY, at_s INTEGER, application_id TEXT, "
             "user_id TEXT, app_set_id TEXT, score INTEGER, amount INTEGER, milestone INTEGER, timestamp INTEGER, "
             "signature TEXT, raw_query TEXT, accepted INTEGER, reason TEXT, async INTEGER)",
             "CREATE TABLE IF NOT EXISTS commands (id TEXT PRIMARY KEY, user_id TEXT, polls INTEGER, balance INTEGER)",
             "CREATE TABLE IF NOT EXISTS game_variables (name TEXT PRIMARY KEY, value TEXT)",
             "CREATE TABLE IF NOT EXISTS sandbox_settings (key TEXT PRIMARY KEY, value TEXT)",
         })
        db.Exec(sql);
}

} // namespace

void InstallPlatformRoutes(Routes& routes) {
    Store& db = routes.Db();
    Faults& faults = routes.GetFaults();
    // The tables come first because the handlers below query them without checking that they
    // exist.
    Tables(db);

    routes.Post("android/first-launch", [&db](const Call& call, httplib::Response& res) {
        tavrix::gameapi::status::FirstLaunchRequest request;
        if (!ParseBody(call, res, request)) return;
        db.Exec("INSERT INTO first_launches (at_s, package_id, game_version, idfv, idfa, user_id) VALUES (?, ?, ?, ?, "
                "?, ?)",
                {NowSeconds(), request.package_id(), request.game_version(), request.user().idfv().value(),
                 request.user().idfa().value(), request.user().user_id().value()});
        ReplyJson(res, 200, nlohmann::json::object());
    });

    routes.Post("android/status/v2", [&db, &faults](const Call& call, httplib::Response& res) {
        tavrix::gameapi::status::GameStatusRequest request;
        if (!ParseBody(call, res, request)) return;
        const std::string appSetId = request.user().idfv().value();
        std::string userId = request.user().user_id().value();
        // The user id is settled in three steps: the one sent, else that of a player with the same
        // app-set id, else a new "tx-" id. A client that lost its user id thus gets its old one
        // back as long as it still sends the app-set id.
        if (userId.empty() && !appSetId.empty())
            userId = db.QueryText("SELECT user_id FROM players WHERE app_set_id = ? LIMIT 1", {appSetId}).value_or("");
        if (userId.empty()) userId = "tx-" + RandomHex(6);
        EnsurePlayer(db, userId, appSetId);
        // The fault is applied after EnsurePlayer, so the player is stored as usual and only the
        // reply lacks the id.
        if (faults.Take(call.path, "empty-user-id")) userId.clear();
        ReplyText(res, 200, StatusReply(db, userId), "application/json");
    });

    routes.Post("webhooks/games/track-event", [&db](const Call& call, httplib::Response& res) {
        tavrix::gameapi::events::GameEvent ev;
        if (!ParseBody(call, res, ev)) return;
        std::string kind;
        // The case value of a oneof equals the field number of the member that is set, so the
        // descriptor lookup yields that field's name as the kind. The unset case has no such
        // field, and the lookup would return null.
        if (ev.payload_case() != tavrix::gameapi::events::GameEvent::PAYLOAD_NOT_SET)
            kind = ev.GetDescriptor()->FindFieldByNumber(static_cast<int>(ev.payload_case()))->name();
        if (kind.empty()) return ReplyError(res, 400, "no payload");
        db.Exec("INSERT INTO events (at_s, session_id, user_id, kind, body) VALUES (?, ?, ?, ?, ?)",
                {NowSeconds(), ev.session_id(), ev.user().user_id().value(), kind, call.http.body});
        ReplyJson(res, 200, nlohmann::json::object());
    });

    routes.Get("post/game-key", [&db](const Call& call, httplib::Response& res) {
        const std::string applicationId = call.Param("applicationId").value_or("");
        const std::string appSetId = call.Param("idfv").value_or("");
        // The key travels escaped twice: once by the client ("+" as "%2B"), once as a URL value.
        auto key = PercentDecode(call.Param("publicKey").value_or(""));
        auto der = key ? engine::Base64Decode(*key) : std::nullopt;
        if (applicationId.empty() || appSetId.empty() || !der || !IsRsa2048PublicKey(*der))
            return ReplyError(res, 400, "needs applicationId, idfv and a 2048-bit RSA publicKey");
        const std::string userId = call.Param("userId").value_or("");
        // userId may be empty and is stored that way; CheckScore then finds this key only for
        // scores that name no user. The key is kept as Base64 text and decoded again for each
        // check.
        db.Exec("INSERT INTO game_keys (at_s, application_id, user_id, app_set_id, game_version, public_key) VALUES "
                "(?, ?, ?, ?, ?, ?)",
                {NowSeconds(), applicationId, userId, appSetId, call.Param("gameVersion").value_or(""), *key});
        ReplyJson(res, 200, nlohmann::json::object());
    });

    routes.Get("webhooks/game-score", [&db](const Call& call, httplib::Response& res) { Score(db, call, res, false); });
    routes.Get("webhooks/game-score/async",
               [&db](const Call& call, httplib::Response& res) { Score(db, call, res, true); });

    // The count is raised before it is read: the first poll makes it 1 and gets 425, the second
    // makes it 2 and gets the result. The balance comes from the command's own row, not from the
    // player's current one.
    routes.GetWithSegment("commands/", [&db](const Call& call, httplib::Response& res) {
        auto user = db.QueryText("SELECT user_id FROM commands WHERE id = ?", {call.segment});
        if (!user) return ReplyError(res, 404, "no such command");
        db.Exec("UPDATE commands SET polls = polls + 1 WHERE id = ?", {call.segment});
        // Pending at the first poll, done from then on.
        if (db.QueryInt("SELECT polls FROM commands WHERE id = ?", {call.segment}).value_or(0) <= 1)
            return ReplyJson(res, 425, {{"status", "pending"}});
        const auto balance = db.QueryInt("SELECT balance FROM commands WHERE id = ?", {call.segment}).value_or(0);
        ReplyJson(res, 200, {{"status", "done"}, {"balance", balance}});
    });

    routes.Get("webclient/get-userid", [&db](const Call& call, httplib::Response& res) {
        if (!NeedsPackage(call, res)) return;
        const std::string userId =
            db.QueryText("SELECT user_id FROM players WHERE app_set_id = ? LIMIT 1", {call.Param("idfv").value_or("")})
                .value_or("");
        ReplyJson(res, 200, {{"userId", userId}, {"market", "sandbox"}, {"platform", "ANDROID"}});
    });
    routes.Get("webclient/user-status", [](const Call& call, httplib::Response& res) {
        if (!NeedsPackage(call, res)) return;
        ReplyJson(res, 200,
                  {{"requiredDataFields", nlohmann::json::array({"FIREBASE_DEVICE_TOKEN"})},
                   {"verifications", nlohmann::json::array({"LOCATION"})}});
    });
    // One handler serves all three paths and stores nothing. Parsing with exceptions turned off
    // gives a discarded value for bad JSON, which is answered with 400. The two parameters only
    // have to be present here; unlike in NeedsPackage, an empty value passes.
    for (const char* path : {"webclient/register-user", "webclient/user-data", "webclient/gps-location"})
        routes.Post(path, [](const Call& call, httplib::Response& res) {
            const auto body = nlohmann::json::parse(call.http.body, nullptr, false);
            if (body.is_discarded() || !body.is_object() || !call.Param("packageId") || !call.Param("userId"))
                return ReplyError(res, 400, "needs packageId, userId and a JSON object");
            ReplyText(res, 200, "ok", "text/plain");
        });
}

} // namespace sandbox

/*
 * Registers handlers with the HTTP server so that requests pass through the same stages. Get, Post
 * and GetWithSegment turn a path into a pattern, and Wrap builds the closure that checks
 * authorization, decodes a path segment, applies a failure switch and then calls the handler. Each
 * of these ways out records the request with its final status in the database. The closures keep a
 * pointer to the Routes object, which therefore has to outlive the server's use of them.
 */
#include "tools/sandbox/Routes.h"

#include "engine/crypto/Crypto.h"

#include <chrono>

namespace sandbox {
namespace {

// The server reads route patterns as regular expressions, so "a.b" becomes "a\.b" and no longer
// matches "axb".
std::string EscapeRegex(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Compares without stopping at the first difference, so the time taken tells nothing of the secret.
bool SameText(const std::string& a, const std::string& b) {
    // A difference in length sets a bit that the loop can only add to, so a text never equals its
    // own prefix.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Gives no value for a cut or non-hex escape. A "+" stays a plus sign and does not become a space.
std::optional<std::string> PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits have to exist: "%4" stops here, while "%41" passes and gives 4 * 16 + 1 =
        // 65, the letter A.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// Keeps the order and any duplicates: "a=1&&b" gives a with "1" and b with an empty value. One bad
// escape fails the whole query.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseQuery(const std::string& rawQuery) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // After the last pair `start` is the size plus one, which ends the loop. A trailing "&" costs
    // one more round with an empty pair, which is skipped.
    while (start <= rawQuery.size() && !rawQuery.empty()) {
        std::size_t end = rawQuery.find('&', start);
        if (end == std::string::npos) end = rawQuery.size();
        const std::string pair = rawQuery.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // Only the first "=" splits, so "a=b=c" has the value "b=c". Without one, `eq` is npos
            // and the whole pair is the name.
            auto name = PercentDecode(pair.substr(0, eq));
            auto value = PercentDecode(eq == std::string::npos ? std::string() : pair.substr(eq + 1));
            if (!name || !value) return std::nullopt;
            pairs.emplace_back(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return pairs;
}

// Returns the first of several equal names. A query that does not parse looks the same to the
// caller as a missing parameter.
std::optional<std::string> Call::Param(const std::string& name) const {
    auto pairs = ParseQuery(rawQuery);
    if (!pairs) return std::nullopt;
    for (auto& [key, value] : *pairs)
        if (key == name) return value;
    return std::nullopt;
}

void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void ReplyText(httplib::Response& res, int status, const std::string& body, const std::string& contentType) {
    res.status = status;
    res.set_content(body, contentType.c_str());
}

void ReplyError(httplib::Response& res, int status, const std::string& message) {
    ReplyJson(res, status, {{"error", message}});
}

Routes::Routes(httplib::Server& server, Store& db, Faults& faults, Credentials credentials)
    : _server(server), _db(db), _faults(faults), _credentials(std::move(credentials)) {
    // Read from the member, since the parameter has been moved from. The header is built once and
    // compared as a whole: user "a" with password "b" gives "Basic YTpi".
    const std::string pair = _credentials.user + ":" + _credentials.password;
    _expectedAuthorization = "Basic " + engine::Base64Encode(engine::AsBytes(pair));
    _db.Exec("CREATE TABLE IF NOT EXISTS requests (id INTEGER PRIMARY KEY, at_ms INTEGER, method TEXT, path TEXT, "
             "raw_query TEXT, body TEXT, status INTEGER)");
}

// An empty user name closes the Basic routes to every request, whatever header it sends.
bool Routes::IsAuthorized(const httplib::Request& request) const {
    if (_credentials.user.empty() || !request.has_header("Authorization")) return false;
    return SameText(request.get_header_value("Authorization"), _expectedAuthorization);
}

// Stores the path and query as sent, still percent-encoded. The values are bound to placeholders,
// so request text never becomes part of the SQL.
void Routes::Record(const httplib::Request& request, const std::string& rawQuery, int status) {
    const std::string rawPath = request.target.substr(0, request.target.find('?'));
    _db.Exec("INSERT INTO requests (at_ms, method, path, raw_query, body, status) VALUES (?, ?, ?, ?, ?, ?)",
             {NowMillis(), request.method, rawPath, rawQuery, request.body, std::int64_t{status}});
}

// The order of the stages matters: a request refused for its authorization or its segment returns
// before TakeGeneric and so uses up no failure switch.
httplib::Server::Handler Routes::Wrap(std::string path, Handler handler, Access access, bool withSegment) {
    return [this, path = std::move(path), handler = std::move(handler), access,
            withSegment](const httplib::Request& req, httplib::Response& res) {
        const std::size_t q = req.target.find('?');
        Call call{
            req, path, req.target.substr(0, q), q == std::string::npos ? std::string() : req.target.substr(q + 1), {}};
        // Reads `res.status` when called, so it has to run after the reply is set.
        const auto finish = [&] { Record(req, call.rawQuery, res.status); };
        if (access == Access::Basic && !IsAuthorized(req)) {
            res.set_header("WWW-Authenticate", "Basic realm=\"sandbox\"");
            ReplyError(res, 401, "unauthorized");
            return finish();
        }
        if (withSegment) {
            // The segment as sent ("/" + path + "/" + segment): one percent-encoded path segment,
            // so no "/" of its own.
            const std::string raw = call.rawPath.substr(std::min(call.rawPath.size(), path.size() + 2));
            // With the path "users", "/users/a%2Fb" loses its first 7 characters and leaves
            // "a%2Fb", decoded to "a/b". The "/" test looks at the raw text, so an encoded slash
            // passes and a literal one gives 404.
            auto decoded = PercentDecode(raw);
            if (raw.empty() || raw.find('/') != std::string::npos || !decoded) {
                ReplyError(res, 404, "not found");
                return finish();
            }
            call.segment = *decoded;
        }
        // Looked up by the registered path, without the segment. A switch taken here replaces the
        // handler, so nothing the handler would do happens.
        if (auto fault = _faults.TakeGeneric(path)) {
            if (fault->kind == "status") {
                ReplyError(res, fault->status, "failure switch");
            } else if (fault->kind == "malformed") {
                ReplyText(res, 200, "{\"user_id\": \"", "application/json");
            } else {
                // The generic kind left is "hang". This blocks the request's thread, and the
                // request is recorded only once the wait ends.
                _faults.WaitWhileHung(path);
                ReplyError(res, 503, "released");
            }
            return finish();
        }
        handler(call, res);
        finish();
    };
}

void Routes::Get(const std::string& path, Handler handler, Access access) {
    _server.Get("/" + EscapeRegex(path), Wrap(path, std::move(handler), access, false));
}

void Routes::Post(const std::string& path, Handler handler, Access access) {
    _server.Post("/" + EscapeRegex(path), Wrap(path, std::move(handler), access, false));
}

// Trailing slashes are dropped because the wrapper counts exactly one between the path and the
// segment: "users/" and "users" register the same route.
void Routes::GetWithSegment(const std::string& prefix, Handler handler, Access access) {
    std::string base = prefix;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The decoded path may hold a "/" that was sent encoded, so match anything after the prefix
    // and check the raw segment in the wrapper.
    _server.Get("/" + EscapeRegex(base) + "/(.+)", Wrap(base, std::move(handler), access, true));
}

} // namespace sandbox

#pragma once

// How the sandbox's endpoints are added. Each group of endpoints lives in a file of its own under
// routes/ with one installer, `void Install<Name>Routes(Routes&)`, listed in RouteTable.cpp. An
// installer creates its tables (CREATE TABLE IF NOT EXISTS, through Db()) and registers handlers:
//
//     void InstallRegionRoutes(Routes& routes) {
//         routes.Db().Exec("CREATE TABLE IF NOT EXISTS regions (...)");
//         routes.Get("user/region", [&db = routes.Db()](const Call& call, httplib::Response& res) {
//             ReplyJson(res, 200, {{"country", "DE"}});
//         });
//     }
//
// Every handler runs after the common checks: Basic authentication against the deployment's
// credentials (unless the route is Access::Open), then the failure switches set for its path, and
// every request is recorded in the table "requests" (method, path, raw query, body, status).
// Handlers run on the server's threads; the store serialises its own calls.

#include "tools/sandbox/Faults.h"
#include "tools/sandbox/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sandbox {

enum class Access {
    Basic, // the platform API's Basic credentials are required
    Open,  // anyone on the loopback (connectivity probes)
};

// One request as a handler sees it.
struct Call {
    const httplib::Request& http;
    std::string path;     // the route path as registered, without the leading "/"
    std::string rawPath;  // the request's path exactly as it arrived (still percent-encoded)
    std::string rawQuery; // everything after "?" exactly as it arrived ("" when none)
    std::string segment;  // for a route with a segment: that segment, percent-decoded once

    // A query parameter, percent-decoded; no value when absent.
    std::optional<std::string> Param(const std::string& name) const;
};

using Handler = std::function<void(const Call&, httplib::Response&)>;

struct Credentials {
    std::string user;
    std::string password;
};

class Routes {
public:
    Routes(httplib::Server& server, Store& db, Faults& faults, Credentials credentials);

    // Paths are given without the leading "/", as the client writes them ("android/status/v2").
    // A GET route also answers HEAD (without the body).
    void Get(const std::string& path, Handler handler, Access access = Access::Basic);
    void Post(const std::string& path, Handler handler, Access access = Access::Basic);
    // A path made of a fixed prefix and one more segment ("commands/" + id): the handler gets the
    // segment in Call::segment. A request with a further "/" after the prefix does not match.
    void GetWithSegment(const std::string& prefix, Handler handler, Access access = Access::Basic);

    Store& Db() { return _db; }
    Faults& GetFaults() { return _faults; }
    const Credentials& GetCredentials() const { return _credentials; }

    // True when the request carries the expected "Authorization: Basic ..." header.
    bool IsAuthorized(const httplib::Request& request) const;

private:
    httplib::Server::Handler Wrap(std::string path, Handler handler, Access access, bool withSegment);
    void Record(const httplib::Request& request, const std::string& rawQuery, int status);

    httplib::Server& _server;
    Store& _db;
    Faults& _faults;
    Credentials _credentials;
    std::string _expectedAuthorization;
};

// Reply helpers.
void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body);
void ReplyText(httplib::Response& res, int status, const std::string& body, const std::string& contentType);
// A JSON error body {"error": message}.
void ReplyError(httplib::Response& res, int status, const std::string& message);

// Percent-decoding of a URL part ("%2B" to "+"; "+" stays "+"): no value for a broken escape.
std::optional<std::string> PercentDecode(const std::string& text);
// The query's pairs in order, names and values percent-decoded; no value for a broken escape.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseQuery(const std::string& rawQuery);

} // namespace sandbox

#pragma once

// Failure switches: ways the sandbox can be told to misbehave, so the client's handling of a
// failing server can be tested. A switch names the route path it applies to ("*" for every route
// but the admin ones), what to do and for how many requests:
//   status         answer with the given HTTP status (5xx, 425 pending, 404 ...) and a small body
//   hang           hold the reply until the switch is cleared or the sandbox stops
//   malformed      answer 200 with a body that is not JSON
//   empty-user-id  a route's own: the status reply carries an empty user id
//   ads-empty, ads-partial  the ad routes' own: an empty reply, a reply with some fields only
//   booster-empty  a route's own: the booster configuration has empty parameters
//   booster-zero   a route's own: the booster configuration reads "0,600" (popup time 0: off)
//   identity-empty, identity-bad-stamps  the identity routes' own: an empty reply, a token whose
//                  time stamps do not parse
// Switches are set with the admin endpoint or the --fail flag ("path:kind[:status][:count]").

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

struct Fault {
    std::string path = "*"; // route path without the leading "/", or "*"
    std::string kind;       // "status", "hang", "malformed" or a route's own kind
    int status = 500;       // for "status"
    int count = 1;          // requests it applies to; 0 or less: until cleared
};

class Faults {
public:
    // Parses "path:kind[:status][:count]"; no value for a malformed text or an unknown kind.
    static std::optional<Fault> Parse(const std::string& text);
    static bool IsKnownKind(const std::string& kind);

    void Add(Fault fault);
    void Clear();
    std::vector<Fault> List() const;

    // The first switch for this path (or "*") whose kind is one of the generic ones; it is used up
    // by one request. Route-specific kinds are left for Take.
    std::optional<Fault> TakeGeneric(const std::string& path);
    // Uses up one request of the first switch of this kind for the path (or "*"); true when there was one.
    bool Take(const std::string& path, const std::string& kind);

    // Blocks a hung reply until the switches are cleared or Release is called (the sandbox stops).
    void WaitWhileHung(const std::string& path);
    void Release();

private:
    bool HangsLocked(const std::string& path) const;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Fault> _faults;
    std::vector<std::string> _hung; // paths of the hang switches that have been taken and not cleared
    bool _released = false;
};

} // namespace sandbox

/*
 * Keeps a list of failure switches behind one mutex and lets requests use them up. Parse turns a
 * text into a Fault, Add appends it, and TakeGeneric or Take picks the first match in the order of
 * adding and lowers its count. Taking a hang also notes the path in a second list, and
 * WaitWhileHung blocks on that list, so it has to follow TakeGeneric. Clear ends the waits by
 * emptying both lists, Release by a flag that stays set.
 */
#include "tools/sandbox/Faults.h"

#include <algorithm>
#include <charconv>

namespace sandbox {
namespace {

bool IsGenericKind(const std::string& kind) {
    return kind == "status" || kind == "hang" || kind == "malformed";
}

// Keeps empty parts: "a::b" gives three, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The whole text has to be a number in the range of int: "-1" passes, while "", "+5" and "5x" give
// no value.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "*" leaves the admin routes alone, so a switch on every route can still be cleared.
bool Matches(const Fault& f, const std::string& path) {
    return f.path == path || (f.path == "*" && path.rfind("_admin/", 0) != 0);
}

} // namespace

bool Faults::IsKnownKind(const std::string& kind) {
    return IsGenericKind(kind) || kind == "empty-user-id" || kind == "ads-empty" || kind == "ads-partial" ||
           kind == "booster-empty" || kind == "booster-zero" || kind == "identity-empty" ||
           kind == "identity-bad-stamps";
}

std::optional<Fault> Faults::Parse(const std::string& text) {
    auto parts = Split(text, ':');
    if (parts.size() < 2 || parts.size() > 4 || parts[0].empty() || !IsKnownKind(parts[1])) return std::nullopt;
    Fault f;
    f.path = parts[0];
    f.kind = parts[1];
    // Index where the optional count would stand: 2 in "x:hang:2", but 3 in "x:status:503:2",
    // where the status comes first. Anything after the count is refused, as in "x:hang:1:2".
    std::size_t next = 2;
    if (f.kind == "status") {
        if (parts.size() < 3) return std::nullopt;
        auto status = ParseInt(parts[2]);
        if (!status || *status < 100 || *status > 599) return std::nullopt;
        f.status = *status;
        next = 3;
    }
    if (parts.size() > next + 1) return std::nullopt;
    if (parts.size() == next + 1) {
        auto count = ParseInt(parts[next]);
        if (!count) return std::nullopt;
        f.count = *count;
    }
    return f;
}

void Faults::Add(Fault fault) {
    std::lock_guard lock(_mutex);
    _faults.push_back(std::move(fault));
}

void Faults::Clear() {
    {
        // The inner scope frees the mutex before the notify, so a woken waiter can take it at
        // once.
        std::lock_guard lock(_mutex);
        _faults.clear();
        _hung.clear();
    }
    _changed.notify_all();
}

std::vector<Fault> Faults::List() const {
    std::lock_guard lock(_mutex);
    return _faults;
}

std::optional<Fault> Faults::TakeGeneric(const std::string& path) {
    std::lock_guard lock(_mutex);
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        if (!Matches(*it, path) || !IsGenericKind(it->kind)) continue;
        // Copied first, as the erase below destroys the element. The copy holds the count from
        // before this request.
        Fault taken = *it;
        // A count of 1 drops to 0 and removes the switch; one that starts at 0 or less is never
        // lowered and stays until cleared.
        if (it->count > 0 && --it->count == 0) _faults.erase(it);
        if (taken.kind == "hang") _hung.push_back(path);
        return taken;
    }
    return std::nullopt;
}

bool Faults::Take(const std::string& path, const std::string& kind) {
    std::lock_guard lock(_mutex);
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        if (!Matches(*it, path) || it->kind != kind) continue;
        if (it->count > 0 && --it->count == 0) _faults.erase(it);
        return true;
    }
    return false;
}

// The caller has to hold `_mutex`. Once released, no path hangs again.
bool Faults::HangsLocked(const std::string& path) const {
    return !_released && std::find(_hung.begin(), _hung.end(), path) != _hung.end();
}

void Faults::WaitWhileHung(const std::string& path) {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return !HangsLocked(path); });
}

void Faults::Release() {
    {
        std::lock_guard lock(_mutex);
        _released = true;
    }
    _changed.notify_all();
}

} // namespace sandbox

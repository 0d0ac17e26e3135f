#pragma once

// The answers a stand-in SDK owes, each due at a time of the clock it runs on: Run() calls the due
// ones in the order they were queued. An action may queue further actions; they wait for a later
// Run(). Header only, for the stand-ins of sdk/.

#include <functional>
#include <vector>

namespace sdk {

class DueActions {
public:
    void Add(double due, std::function<void()> action) { _pending.push_back(Pending{due, std::move(action)}); }
    void Clear() { _pending.clear(); }
    bool Empty() const { return _pending.empty(); }

    // Takes the due actions out before calling them, so an action may destroy their owner: Run
    // returns at once when `alive` (when given) turns false.
    template <typename Alive = bool (*)()>
    void Run(
        double now, Alive alive = [] { return true; }) {
        std::vector<Pending> due;
        for (auto it = _pending.begin(); it != _pending.end();) {
            if (it->due <= now) {
                due.push_back(std::move(*it));
                it = _pending.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& entry : due) {
            entry.action();
            if (!alive()) return;
        }
    }

private:
    struct Pending {
        double due;
        std::function<void()> action;
    };
    std::vector<Pending> _pending;
};

} // namespace sdk

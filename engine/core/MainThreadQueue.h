#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread: any thread may Post, the frame loop drains the queue at the start
// of every frame. Actions posted while draining run on the next frame, so an action that posts
// itself again cannot stall a frame. An action that throws is logged; the others still run.
class MainThreadQueue {
public:
    void Post(std::function<void()> action);
    std::size_t Drain(); // runs what was queued before the call; returns how many ran
    std::size_t Pending() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _actions;
};

} // namespace engine

/*
 * Collects actions under a mutex and runs them in posting order on the thread that calls Drain.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(_mutex);
    _actions.push_back(std::move(action));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        // The swap empties the queue in one step, and running the batch unlocked lets an action
        // call Post without deadlocking.
        batch.swap(_actions);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& error) {
            Log::Error(std::string("[MainThreadQueue] action failed: ") + error.what());
        } catch (...) {
            Log::Error("[MainThreadQueue] action failed");
        }
    }
    // Failed actions count too: a batch of three with one throwing returns 3.
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(_mutex);
    return _actions.size();
}

} // namespace engine

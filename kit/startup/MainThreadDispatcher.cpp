#include "kit/startup/MainThreadDispatcher.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

#include <exception>
#include <string>

namespace kit {

// The lock is re-entrant: an action that enqueues on the main thread during the drain gets its
// action run in the same drain, while other threads wait until the drain ends.
std::recursive_mutex& MainThreadDispatcher::Lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::deque<std::function<void()>>& MainThreadDispatcher::Queue() {
    static std::deque<std::function<void()>> queue;
    return queue;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    std::lock_guard lock(Lock());
    Queue().push_back(std::move(action));
}

std::size_t MainThreadDispatcher::Drain() {
    std::lock_guard lock(Lock());
    std::size_t ran = 0;
    auto& queue = Queue();
    while (!queue.empty()) {
        std::function<void()> action = std::move(queue.front());
        queue.pop_front();
        if (!action) continue;
        ++ran;
        try {
            action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[MainThreadDispatcher] an action failed: ") + e.what());
            break;
        } catch (...) {
            engine::Log::Error("[MainThreadDispatcher] an action failed");
            break;
        }
    }
    return ran;
}

std::size_t MainThreadDispatcher::Pending() {
    std::lock_guard lock(Lock());
    return Queue().size();
}

void MainThreadDispatcher::Flush() {
    // An action that throws stops a drain; keep going so later writes are not left behind.
    for (int guard = 0; guard < 1000 && Pending() > 0; ++guard) Drain();
    engine::PlayerPrefs::Save();
}

} // namespace kit

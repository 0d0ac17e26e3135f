#pragma once

// Runs actions handed to it from any thread on the main thread, in the order they came, at its
// per-frame drain. Before the app is paused, loses focus or quits it drains at once and saves the
// preferences store, so queued preference writes reach the disk.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "kit/startup/SingletonMonoless.h"

namespace kit {

class MainThreadDispatcher : public SingletonMonoless<MainThreadDispatcher> {
public:
    // Any thread.
    static void Enqueue(std::function<void()> action);

    // Main thread: runs every queued action, and those they queue, in order. An action that
    // throws ends this drain (logged); the rest run at the next one. Returns how many ran.
    static std::size_t Drain();
    static std::size_t Pending();

    // Main thread: drains and saves the preferences store.
    static void Flush();

    // The service's hooks: the per-frame drain, and a flush before the app goes away.
    void Tick() override { Drain(); }
    void OnPauseChanged(bool isPaused) override {
        if (isPaused) Flush();
    }
    void OnFocusChanged(bool hasFocus) override {
        if (!hasFocus) Flush();
    }
    void OnQuit() override { Flush(); }

private:
    static std::recursive_mutex& Lock();
    static std::deque<std::function<void()>>& Queue();
};

} // namespace kit

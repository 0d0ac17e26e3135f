#pragma once

// Routines of the kit, all hosted by the EngineEventHub (created on first use), on the main thread.
//
//   kit::Coroutines::StartRoutine(MyRoutine());        // first step runs inside the call
//   kit::Coroutines::ActionDelayed([] { ... }, 2.0);   // after 2 s of game time (paused clock: waits)
//   kit::Coroutines::ActionDelayed([] { ... });        // on the next frame, never inside the call
//   co_await kit::WaitUntilWithTimeout(pred, 5.0, onTimeout);   // real time

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace kit {

class Coroutines {
public:
    static engine::RoutineHandle StartRoutine(engine::Routine routine);
    static bool StopRoutine(engine::RoutineHandle handle);
    static engine::RoutineHandle ActionDelayed(std::function<void()> action, double delay = 0);
    // Waits `delay` seconds of game time (one frame when it is 0), then runs the action once.
    static engine::Routine Waiting(std::function<void()> action, double delay);
    // The hub's engine object.
    static engine::GameObject* Helper();

    // A routine that can be started and stopped as a unit, and knows whether it runs.
    class CoroutineExtended {
    public:
        explicit CoroutineExtended(engine::Routine routine, bool isRun = false);
        void Start();
        void Stop();
        bool isRunning() const { return _state->isRunning; }

    private:
        struct State {
            bool isRunning = false;
            engine::Routine enumerator;
            engine::RoutineHandle handle;
        };
        static engine::Routine Running(std::shared_ptr<State> state);
        std::shared_ptr<State> _state = std::make_shared<State>();
    };
};

// Waits until the predicate holds or `timeout` real seconds have passed since construction; on a
// timeout, onTimeout runs once. An empty predicate is a caller's error: it is logged and the wait
// ends at once without calling onTimeout.
class WaitUntilWithTimeout : public engine::WaitInstruction {
public:
    WaitUntilWithTimeout(std::function<bool()> predicate, double timeout, std::function<void()> onTimeout = {});
    void Begin(const engine::Clock& clock) override;
    bool KeepWaiting(const engine::Clock& clock) override;
    bool isTimedOut() const { return _isTimedOut; }

private:
    std::function<bool()> _predicate;
    double _timeout;
    double _startTime = -1;
    std::function<void()> _onTimeout;
    bool _isTimedOut = false;
};

// Waits for a task (a shared future) or `timeout` real seconds; then onComplete(success, result),
// with success only when the task delivered a value, and the default of T otherwise.
template <typename T>
class WaitForTaskWithTimeout : public engine::WaitInstruction {
public:
    WaitForTaskWithTimeout(std::shared_future<T> task, double timeout,
                           std::function<void(bool, const T&)> onComplete = {})
        : _task(std::move(task)), _timeout(timeout), _onComplete(std::move(onComplete)) {
        if (engine::Engine* engine = engine::Engine::Current()) _startTime = engine->RealTime();
    }
    void Begin(const engine::Clock& clock) override {
        if (_startTime < 0) _startTime = clock.RealTime();
    }
    bool KeepWaiting(const engine::Clock& clock) override {
        if (_isDone) return false;
        if (_task.valid() && _task.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            // Only the task's own failure counts as "no success"; an error of onComplete is its own.
            std::optional<T> result;
            try {
                result.emplace(_task.get());
            } catch (...) {}
            Finish(result.has_value(), result ? *result : T{});
            return false;
        }
        if (!_task.valid()) {
            Finish(false, T{});
            return false;
        }
        if (clock.RealTime() - _startTime >= _timeout) {
            Finish(false, T{});
            return false;
        }
        return true;
    }
    bool isDone() const { return _isDone; }

private:
    void Finish(bool success, const T& result) {
        _isDone = true;
        if (_onComplete) _onComplete(success, result);
    }
    std::shared_future<T> _task;
    double _timeout;
    double _startTime = -1;
    std::function<void(bool, const T&)> _onComplete;
    bool _isDone = false;
};

} // namespace kit

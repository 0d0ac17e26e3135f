/*
 * Starts, delays and stops routines on the shared hub, and supplies a wait with a real-time limit.
 * Delayed actions and CoroutineExtended both go through StartRoutine, so the hub hosts them.
 * CoroutineExtended shares its state with the routine it launches, which records there when it
 * begins and when it ends.
 */
#include "kit/startup/Coroutines.h"

#include <exception>

#include "kit/startup/EngineEventHub.h"

namespace kit {

engine::RoutineHandle Coroutines::StartRoutine(engine::Routine routine) {
    EngineEventHub* hub = EngineEventHub::Instance();
    if (!hub) {
        engine::Log::Error("[Coroutines] no hub to run the routine on");
        return {};
    }
    return hub->StartRoutine(std::move(routine));
}

bool Coroutines::StopRoutine(engine::RoutineHandle handle) {
    // Existing rather than Instance: a stop request must not create a hub, and without one the
    // answer is false.
    EngineEventHub* hub = EngineEventHub::Existing();
    return hub && hub->StopRoutine(handle);
}

engine::RoutineHandle Coroutines::ActionDelayed(std::function<void()> action, double delay) {
    return StartRoutine(Waiting(std::move(action), delay));
}

engine::Routine Coroutines::Waiting(std::function<void()> action, double delay) {
    if (delay != 0)
        co_await engine::WaitSeconds(delay);
    else
        co_await engine::NextFrame();
    if (action) action(); // an error ends this routine only and is logged by the engine
}

engine::GameObject* Coroutines::Helper() {
    EngineEventHub* hub = EngineEventHub::Instance();
    return hub ? &hub->GetGameObject() : nullptr;
}

Coroutines::CoroutineExtended::CoroutineExtended(engine::Routine routine, bool isRun) {
    _state->enumerator = std::move(routine);
    if (isRun) Start();
}

void Coroutines::CoroutineExtended::Start() {
    if (_state->isRunning) {
        engine::Log::Info("Coroutine is running now! Can't start!");
        return;
    }
    // Running sets isRunning in its first step, inside this call; without a hub the flag stays
    // false.
    _state->handle = StartRoutine(Running(_state));
}

void Coroutines::CoroutineExtended::Stop() {
    if (!_state->isRunning) {
        engine::Log::Info("Coroutine is not running! Can't stop!");
        return;
    }
    StopRoutine(_state->handle);
    // A stopped routine never reaches the reset at its end, so the flag is cleared here.
    _state->isRunning = false;
    engine::Log::Info("Coroutine stopped!");
}

engine::Routine Coroutines::CoroutineExtended::Running(std::shared_ptr<State> state) {
    if (state->isRunning) co_return;
    state->isRunning = true;
    co_await std::move(state->enumerator); // nested: stopping this stops it too
    state->isRunning = false;
}

WaitUntilWithTimeout::WaitUntilWithTimeout(std::function<bool()> predicate, double timeout,
                                           std::function<void()> onTimeout)
    : _predicate(std::move(predicate)), _timeout(timeout), _onTimeout(std::move(onTimeout)) {
    if (!_predicate) engine::Log::Error("[WaitUntilWithTimeout] the predicate is empty");
    if (engine::Engine* engine = engine::Engine::Current()) _startTime = engine->RealTime();
}

void WaitUntilWithTimeout::Begin(const engine::Clock& clock) {
    // Fills in the start time only when the constructor found no engine, which leaves it at -1.
    if (_startTime < 0) _startTime = clock.RealTime();
}

bool WaitUntilWithTimeout::KeepWaiting(const engine::Clock& clock) {
    if (!_predicate || _predicate()) return false;
    // The predicate was tested first, so success at the deadline wins. Started at 12 with a
    // timeout of 5, it still waits at 16.9 and times out at 17.
    if (!_isTimedOut && clock.RealTime() - _startTime >= _timeout) {
        _isTimedOut = true;
        if (_onTimeout) _onTimeout();
        return false;
    }
    return true;
}

} // namespace kit

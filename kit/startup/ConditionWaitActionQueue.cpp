/*
 * Runs actions at once or holds them until a condition is met. InvokeOnReady queues what cannot
 * run yet and starts the Waiting routine if none is active; that routine polls and lets Drain work
 * through the queue. All of them share one State object.
 */
#include "kit/startup/ConditionWaitActionQueue.h"

#include "engine/core/Log.h"
#include "kit/startup/Coroutines.h"

#include <exception>
#include <string>

namespace kit {

ConditionWaitActionQueue::ConditionWaitActionQueue(std::function<bool()> condition, float delaySeconds)
    : _state(std::make_shared<State>()) {
    _state->isConditionMet = std::move(condition);
    _state->delay = delaySeconds;
}

ConditionWaitActionQueue& ConditionWaitActionQueue::CheckConditionEverytime() {
    _state->isCheckEveryTime = true;
    return *this;
}

namespace {
// A missing condition counts as not met, so actions are held rather than run.
bool Holds(const std::function<bool()>& condition) {
    return condition && condition();
}

// Logs and rethrows, leaving the caller to decide: InvokeOnReady swallows the exception, Drain
// stops for this round.
void Invoke(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[ConditionWaitActionQueue] an action failed: ") + e.what());
        throw;
    }
}
} // namespace

void ConditionWaitActionQueue::InvokeOnReady(std::function<void()> action) {
    if (Holds(_state->isConditionMet)) {
        if (action) {
            try {
                Invoke(action);
            } catch (...) {}
        }
        return;
    }
    _state->queueRequests.push_back(std::move(action));
    if (!_state->isWaitQueue) Coroutines::StartRoutine(Waiting(_state));
}

void ConditionWaitActionQueue::Drain(State& state) {
    while (!state.queueRequests.empty()) {
        if (state.isCheckEveryTime && !Holds(state.isConditionMet)) return;
        // Taken off the queue before it runs, so the action may queue others itself, and one that
        // throws is not repeated.
        std::function<void()> action = std::move(state.queueRequests.front());
        state.queueRequests.pop_front();
        if (!action) continue;
        try {
            Invoke(action);
        } catch (...) {
            return; // the rest wait for the next poll
        }
    }
}

void ConditionWaitActionQueue::ExecuteQueue() {
    Drain(*_state);
}

engine::Routine ConditionWaitActionQueue::Waiting(std::shared_ptr<State> state) {
    state->isWaitQueue = true;
    for (;;) {
        if (Holds(state->isConditionMet)) {
            Drain(*state);
            // Drain can return early with actions left; only an empty queue ends the polling.
            if (state->queueRequests.empty()) break;
        }
        if (state->delay > 0)
            co_await engine::WaitSeconds(state->delay);
        else
            co_await engine::NextFrame();
    }
    // Cleared so that the next held action starts a new routine.
    state->isWaitQueue = false;
}

} // namespace kit

#pragma once

// A run-when-ready queue: an action runs at once when the condition holds, otherwise it waits
// in order until a routine, polling the condition, sees it hold. Main thread only.

#include "engine/core/Routine.h"

#include <deque>
#include <functional>
#include <memory>

namespace kit {

class ConditionWaitActionQueue {
public:
    // delaySeconds: poll interval in game time; 0 or less polls every frame.
    ConditionWaitActionQueue(std::function<bool()> condition, float delaySeconds);

    // Tests the condition again before each held action while draining (for chaining).
    ConditionWaitActionQueue& CheckConditionEverytime();

    void InvokeOnReady(std::function<void()> action);
    // Runs the held actions in order (stopping where the condition no longer holds, in
    // check-every-time mode); those left keep waiting.
    void ExecuteQueue();

    bool IsWaiting() const { return _state->isWaitQueue; }
    std::size_t Count() const { return _state->queueRequests.size(); }

private:
    struct State {
        std::function<bool()> isConditionMet;
        bool isCheckEveryTime = false;
        float delay = 0;
        bool isWaitQueue = false;
        std::deque<std::function<void()>> queueRequests;
    };
    static void Drain(State& state);
    static engine::Routine Waiting(std::shared_ptr<State> state);

    // Shared with the waiting routine, which may outlive the queue object.
    std::shared_ptr<State> _state;
};

} // namespace kit

/*
 * Runs delayed tasks as routines of a host component, so they can be stopped through that host.
 */
#include "game/ui/fx/Timer.h"

namespace gameui {

namespace {

// The task is taken by value so that the coroutine holds it through the wait.
engine::Routine Delayed(double seconds, Timer::Task task) {
    co_await engine::WaitSeconds(seconds);
    if (task) task();
}

} // namespace

void Timer::Schedule(double seconds, engine::Component& host, Task task) {
    if (!host.GetGameObject().ActiveInHierarchy()) return;
    host.StartRoutine(Delayed(seconds, std::move(task)));
}

void Timer::StopSchedule(engine::Component& host) {
    if (!host.GetGameObject().ActiveInHierarchy()) return;
    host.StopAllRoutines();
}

} // namespace gameui

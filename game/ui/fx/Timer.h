#pragma once

// An elapsed-time alarm (the score-time and hint timers of a game) and a delayed task scheduler
// over routines of a host component.

#include <functional>

#include "engine/core/Engine.h"

namespace gameui {

class Timer {
public:
    using Task = std::function<void()>;

    explicit Timer(double alarmTime) : _alarmTime(alarmTime) {}

    // Adds dt; once the sum exceeds the alarm, starts again from 0 and answers true.
    bool Tick(double dt) {
        _currentTime += dt;
        if (_currentTime > _alarmTime) {
            _currentTime = 0;
            return true;
        }
        return false;
    }
    void Clear() { _currentTime = 0; }
    double CurrentTime() const { return _currentTime; }
    double AlarmTime() const { return _alarmTime; }

    // Runs task after seconds of game time on a routine of host; nothing when the host's object is
    // inactive (the task then never runs).
    static void Schedule(double seconds, engine::Component& host, Task task);
    // Stops every routine of the host (its object must be active).
    static void StopSchedule(engine::Component& host);

private:
    double _alarmTime;
    double _currentTime = 0;
};

} // namespace gameui

/*
 * Turns the real time of a frame into scaled game time, and that into a number of whole fixed
 * steps, with the rest carried over in _fixedAccumulator. The caller brackets the steps it runs
 * with BeginFixedStep and EndFixedStep.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Clock::SetTimeScale(double scale) {
    _timeScale = std::isfinite(scale) ? std::max(0.0, scale) : 0.0;
}

void Clock::SetFixedDeltaTime(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) _fixedDeltaTime = seconds;
}

void Clock::SetMaxFixedStepsPerFrame(int steps) {
    _maxFixedSteps = std::max(1, steps);
}

int Clock::BeginFrame(double realDeltaSeconds) {
    double real = std::isfinite(realDeltaSeconds) ? std::max(0.0, realDeltaSeconds) : 0.0;
    ++_frameCount;
    _unscaledDeltaTime = real;
    _realTime += real;
    _deltaTime = real * _timeScale;
    _time += _deltaTime;

    // With steps of 0.02, a frame of 0.05 gives 2 steps and leaves 0.01 for the next.
    _fixedAccumulator += _deltaTime;
    // A small tolerance keeps e.g. five steps of 0.02 in 0.1 s from losing one to rounding.
    const double epsilon = _fixedDeltaTime * 1e-9;
    int steps = static_cast<int>(std::floor((_fixedAccumulator + epsilon) / _fixedDeltaTime));
    if (steps > _maxFixedSteps) {
        steps = _maxFixedSteps;
        _fixedAccumulator = 0;
    } else {
        // The tolerance can count a step that is a hair short, which would leave the remainder
        // below zero.
        _fixedAccumulator = std::max(0.0, _fixedAccumulator - steps * _fixedDeltaTime);
    }
    return steps;
}

void Clock::BeginFixedStep() {
    _inFixedStep = true;
    _fixedTime += _fixedDeltaTime;
}

void Clock::EndFixedStep() {
    _inFixedStep = false;
}

} // namespace engine

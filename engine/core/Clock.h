#pragma once

#include <cstdint>

namespace engine {

// The engine's clock. It never reads the system time itself: the frame loop advances it by the real
// time of each frame (the desktop program measures that with a steady clock, tests pass it by hand),
// so everything that waits can be tested without sleeping.
//
// Game time is scaled by TimeScale (0 pauses it); real ("unscaled") time is not. Fixed steps run on
// game time in steps of FixedDeltaTime, at most MaxFixedStepsPerFrame per frame.
class Clock {
public:
    // Scaled game time since start, in seconds, and its advance in this frame. Inside a fixed step,
    // DeltaTime is the fixed step.
    double Time() const { return _time; }
    double DeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }

    // Real time since start and its advance in this frame; not affected by TimeScale.
    double RealTime() const { return _realTime; }
    double UnscaledDeltaTime() const { return _unscaledDeltaTime; }

    double TimeScale() const { return _timeScale; }
    void SetTimeScale(double scale); // negative values count as 0

    // Frames begun so far: 0 before the first frame, 1 during the first.
    std::uint64_t FrameCount() const { return _frameCount; }

    double FixedDeltaTime() const { return _fixedDeltaTime; }
    void SetFixedDeltaTime(double seconds); // values <= 0 are ignored
    int MaxFixedStepsPerFrame() const { return _maxFixedSteps; }
    void SetMaxFixedStepsPerFrame(int steps); // at least 1
    double FixedTime() const { return _fixedTime; }
    bool InFixedStep() const { return _inFixedStep; }

    // Frame-loop side. BeginFrame advances the clock by realDeltaSeconds (negative counts as 0) and
    // returns the number of fixed steps due in this frame; game time beyond the cap is dropped so a
    // long stall does not snowball into ever longer frames.
    int BeginFrame(double realDeltaSeconds);
    void BeginFixedStep();
    void EndFixedStep();

private:
    double _time = 0;
    double _deltaTime = 0;
    double _realTime = 0;
    double _unscaledDeltaTime = 0;
    double _timeScale = 1;
    std::uint64_t _frameCount = 0;
    double _fixedDeltaTime = 0.02;
    int _maxFixedSteps = 8;
    double _fixedAccumulator = 0;
    double _fixedTime = 0;
    bool _inFixedStep = false;
};

} // namespace engine

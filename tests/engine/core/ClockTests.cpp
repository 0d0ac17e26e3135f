/*
 * Checks how the engine clock turns real frame deltas into scaled time, real time and a number of
 * fixed steps due. A table feeds whole frame sequences to a fresh clock per case, and a second
 * test looks at the delta reported inside and outside a fixed step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Clock.h"

namespace {

struct ClockCase {
    const char* name;
    double timeScale;
    std::vector<double> frames; // real delta of each frame
    double time;                // expected scaled time after the frames
    double realTime;
    std::vector<int> fixedSteps; // steps due in each frame
};

TEST(Clock, AdvancesScaledAndRealTimeAndFixedSteps) {
    // With the default step, 0.1 s gives 5 steps. At half speed each frame adds 0.05: 2 steps with
    // 0.01 left over, then 0.06 gives 3. After a stall the backlog beyond eight steps is dropped,
    // so the next 0.02 gives 1, though Time still counts the full second.
    const ClockCase cases[] = {
        {"normal speed", 1.0, {0.1, 0.05}, 0.15, 0.15, {5, 2}},
        {"half speed", 0.5, {0.1, 0.1}, 0.1, 0.2, {2, 3}},
        {"paused", 0.0, {0.5, 0.5}, 0.0, 1.0, {0, 0}},
        {"negative delta counts as zero", 1.0, {-1.0, 0.02}, 0.02, 0.02, {0, 1}},
        {"a stall is capped at eight steps", 1.0, {1.0, 0.02}, 1.02, 1.02, {8, 1}},
        {"negative scale counts as zero", -2.0, {0.1}, 0.0, 0.1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Clock clock;
        clock.SetTimeScale(c.timeScale);
        std::vector<int> steps;
        for (double dt : c.frames) steps.push_back(clock.BeginFrame(dt));
        EXPECT_NEAR(clock.Time(), c.time, 1e-9);
        EXPECT_NEAR(clock.RealTime(), c.realTime, 1e-9);
        EXPECT_EQ(steps, c.fixedSteps);
        EXPECT_EQ(clock.FrameCount(), c.frames.size());
    }
}

TEST(Clock, DeltaTimeInsideAFixedStepIsTheFixedStep) {
    engine::Clock clock;
    clock.SetFixedDeltaTime(0.01);
    clock.BeginFrame(0.05);
    EXPECT_NEAR(clock.DeltaTime(), 0.05, 1e-12);
    clock.BeginFixedStep();
    EXPECT_NEAR(clock.DeltaTime(), 0.01, 1e-12);
    EXPECT_NEAR(clock.FixedTime(), 0.01, 1e-12);
    clock.EndFixedStep();
    EXPECT_NEAR(clock.DeltaTime(), 0.05, 1e-12);
}

} // namespace

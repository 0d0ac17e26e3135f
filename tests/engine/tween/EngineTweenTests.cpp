#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

namespace {

// Tweens in the engine's frame loop: stepped by engine.Step, on the engine clock's scaled time
// (time scale 0 and 50) or its real time.
TEST(EngineTweens, RunOnTheEngineClockWithItsTimeScale) {
    engine::Engine engine;
    engine::TweenManager* tweens = engine::Tweens(&engine);
    ASSERT_NE(tweens, nullptr);
    EXPECT_EQ(engine::Tweens(&engine), tweens);
    float scaled = 0.0f, real = 0.0f;
    bool done = false;
    tweens->FromTo<float>([&](const float& v) { scaled = v; }, 0.0f, 10.0f, 10.0)->OnComplete([&] { done = true; });
    tweens->FromTo<float>([&](const float& v) { real = v; }, 0.0f, 1.0f, 1.0)->SetUnscaled(true);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60.0);
    EXPECT_NEAR(scaled, 0.5f, 1e-3);
    EXPECT_NEAR(real, 0.5f, 1e-3);

    engine.SetTimeScale(0.0);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60.0);
    EXPECT_NEAR(scaled, 0.5f, 1e-3);
    EXPECT_EQ(real, 1.0f);

    engine.SetTimeScale(50.0); // 9.5 s of game time are left: 12 frames of 0.83 s
    int frames = 0;
    while (!done && frames < 100) {
        engine.Step(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(scaled, 10.0f);
}

TEST(EngineTweens, ASecondEngineGetsItsOwnTweens) {
    float value = 0.0f;
    {
        engine::Engine first;
        engine::Tweens(&first)->FromTo<float>([&](const float& v) { value = v; }, 0.0f, 1.0f, 1.0);
        first.Step(0.5);
        EXPECT_NEAR(value, 0.5f, 1e-4);
    }
    engine::Engine second;
    engine::TweenManager* tweens = engine::Tweens();
    ASSERT_NE(tweens, nullptr);
    EXPECT_EQ(tweens->ActiveCount(), 0u);
    second.Step(0.5);
    EXPECT_NEAR(value, 0.5f, 1e-4); // the first engine's tween went with it
}

} // namespace

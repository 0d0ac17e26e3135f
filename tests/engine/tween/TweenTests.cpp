/*
 * Easing curves, SmoothDamp and the tween manager are checked here without an engine. Stepper
 * stands in for the frame loop: it calls TweenManager::Update with a scaled and a real step.
 * TweenFixture joins the manager, that clock and the x that MoveX tweens read and write. No time
 * passes between calls to the clock or to Update, so a test can change x, the time scale or an
 * owner there and know which step is the first to see it.
 */
#include "engine/core/Math.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Ease;
using engine::LoopType;

// A stepped clock: frames of a fixed real length at a time scale.
struct Stepper {
    engine::TweenManager& tweens;
    double timeScale = 1.0;
    void Frames(int count, double frame = 1.0 / 60.0) {
        // The first argument is the scaled step, the second the real one that unscaled tweens run
        // on. At time scale 0 the first is 0 while the second still advances.
        for (int i = 0; i < count; ++i) tweens.Update(frame * timeScale, frame);
    }
    // Counts whole frames only: 0.25 s at 1/60 is 15 frames, and a remainder shorter than a frame
    // is dropped.
    void Seconds(double seconds, double frame = 1.0 / 60.0) {
        // Real seconds; a rounding guard so that 1.0 s of 1/60 frames is 60 frames.
        Frames(int(seconds / frame + 1e-6), frame);
    }
};

struct TweenFixture : ::testing::Test {
    // Has to stand before clock, which binds a reference to it: members are built in this order
    // and destroyed in reverse.
    engine::TweenManager tweens;
    Stepper clock{tweens};
    float x = 0.0f;
    std::vector<std::string> log;

    // The start value comes from x through the getter, so a second MoveX in a sequence starts
    // where the first one ended.
    std::shared_ptr<engine::ValueTween<float>> MoveX(float to, double duration) {
        return tweens.To<float>([this] { return x; }, [this](const float& v) { x = v; }, to, duration);
    }
};

TEST(Easing, NamedCurvesAndClamping) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Halfway, InCubic gives 0.5³ = 0.125 and OutCubic 1 - 0.5³ = 0.875. The last two cases lie
    // outside 0..1 and must give the value of the nearer end.
    for (const Case& c :
         {Case{Ease::Linear, 0.25f, 0.25f}, Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::OutCubic, 0.5f, 0.875f},
          Case{Ease::InCubic, 1.0f, 1.0f}, Case{Ease::OutCubic, 0.0f, 0.0f}, Case{Ease::OutCubic, 1.5f, 1.0f},
          Case{Ease::InCubic, -1.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(engine::Evaluate(c.ease, c.t), c.expected) << int(c.ease) << " at " << c.t;
    }
}

TEST(Easing, CurveHoldsEndsAndPassesThroughKeys) {
    // The middle key peaks at 1.2, so the curve comes down to its end value 1 from above.
    engine::AnimationCurve curve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.2f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 1.0f);
    EXPECT_GT(curve.Evaluate(0.6f), 1.0f); // overshoot between keys
    auto line = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(line.Evaluate(0.3f), 0.3f, 1e-6);
}

TEST(Easing, SmoothDampFollowsWithoutOvershoot) {
    float position = 0.0f, velocity = 0.0f, previous = 0.0f;
    int frames = 0;
    // The follow slows down as it nears the target, so 0.5 away counts as arrived; 600 frames
    // bound a follow that never gets there.
    for (; frames < 600 && 100.0f - position > 0.5f; ++frames) {
        // velocity is read and written by the call, so the same variable has to be handed back in
        // every frame.
        position = engine::SmoothDamp(position, 100.0f, velocity, 0.1f, 0.0f, 1.0f / 60.0f);
        ASSERT_GE(position, previous);
        ASSERT_LE(position, 100.0f);
        previous = position;
    }
    EXPECT_LT(frames, 60); // within a second for a smoothing time of 0.1 s
}

TEST_F(TweenFixture, StartValueIsTakenWhenTheDelayHasPassed) {
    auto tween = MoveX(10.0f, 1.0);
    tween->SetDelay(0.5);
    clock.Seconds(0.25);
    EXPECT_EQ(x, 0.0f);
    x = 4.0f; // moved by someone else before the tween starts
    clock.Seconds(0.25 + 0.5);
    // 4 + (10 - 4) * 0.5 = 7. A start value taken when the tween was made, 0, would give 5 here.
    EXPECT_NEAR(x, 7.0f, 0.05f); // halfway from 4 to 10
    clock.Seconds(1.0);
    EXPECT_EQ(x, 10.0f);
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, TimeScaleZeroStopsScaledTweensOnly) {
    float real = 0.0f;
    MoveX(1.0f, 1.0);
    tweens.FromTo<float>([&](const float& v) { real = v; }, 0.0f, 1.0f, 1.0)->SetUnscaled(true);
    clock.timeScale = 0.0;
    clock.Seconds(0.5);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(real, 0.5f, 1e-4);
    clock.timeScale = 1.0;
    // The unscaled tween gets its second half second and ends, while the scaled one gets its first
    // and stands at half.
    clock.Seconds(0.5);
    EXPECT_NEAR(x, 0.5f, 1e-4);
    EXPECT_EQ(real, 1.0f);
}

// The same timeline driven by small frames, by frames at time scale 50 and by one huge step ends
// in the same state with the same callbacks in the same order, each once.
TEST_F(TweenFixture, TimeScaleFiftyGivesTheSameTimelineAsSmallSteps) {
    struct Case {
        double timeScale, frame;
        int maxFrames;
    };
    // At scale 50 a frame is 0.83 s of the timeline, so 20 frames cover 16.7 s; the last case
    // takes 100 s in a single frame. maxFrames makes a sequence that never ends fail instead of
    // hang.
    for (const Case& c : {Case{1.0, 1.0 / 60.0, 2000}, Case{50.0, 1.0 / 60.0, 20}, Case{1.0, 100.0, 1}}) {
        x = 0.0f;
        log.clear();
        float y = 0.0f;
        auto sequence = tweens.CreateSequence();
        // The callback logs x at the moment it runs: "a@10" shows that the move before it was
        // brought to its end first, even when one step covers both. InsertCallback takes an
        // absolute time, so "early" at 1.0 precedes callbacks that were appended before it.
        // OnComplete returns a reference, and shared_from_this turns it back into the pointer that
        // Append takes.
        sequence->Append(MoveX(10.0f, 2.0))
            .AppendCallback([&] { log.push_back("a@" + std::to_string(int(x))); })
            .Join(tweens.To<float>([&] { return y; }, [&](const float& v) { y = v; }, 5.0f, 4.0))
            .Append(MoveX(30.0f, 1.0)->OnComplete([&] { log.push_back("moved"); }).shared_from_this())
            .InsertCallback(1.0, [&] { log.push_back("early"); })
            .AppendInterval(3.0)
            .AppendCallback([&] { log.push_back("end"); });
        sequence->OnComplete([&] { log.push_back("done"); });
        clock.timeScale = c.timeScale;
        int frames = 0;
        while (sequence->IsActive() && frames < c.maxFrames) {
            clock.Frames(1, c.frame);
            ++frames;
        }
        EXPECT_TRUE(sequence->IsComplete()) << c.timeScale;
        EXPECT_EQ(x, 30.0f);
        EXPECT_EQ(y, 5.0f);
        EXPECT_EQ(log, (std::vector<std::string>{"early", "a@10", "moved", "end", "done"})) << c.timeScale;
    }
}

TEST_F(TweenFixture, YoyoAndRestartLoops) {
    auto yoyo = tweens.FromTo<float>([&](const float& v) { x = v; }, 0.0f, 100.0f, 1.0);
    yoyo->SetLoops(-1, LoopType::Yoyo);
    struct Probe {
        double at;
        float x;
    };
    double now = 0.0;
    // Odd passes run forwards, even ones backwards: 1.25 s is a quarter into the second pass, so
    // 100 - 25 = 75, and 2.25 s is a quarter into the third, so 25 again.
    for (const Probe& p : {Probe{0.25, 25.0f}, Probe{1.25, 75.0f}, Probe{2.25, 25.0f}, Probe{3.5, 50.0f}}) {
        clock.Seconds(p.at - now, 0.05);
        now = p.at;
        EXPECT_NEAR(x, p.x, 1e-3) << p.at;
    }
    EXPECT_TRUE(yoyo->IsActive());

    int completions = 0;
    float y = 0.0f;
    auto restart = tweens.FromTo<float>([&](const float& v) { y = v; }, 0.0f, 100.0f, 1.0);
    restart->SetLoops(3).OnComplete([&] { ++completions; });
    // Halfway through the third round. OnComplete belongs to the whole tween and not to a round,
    // so it must not have run yet.
    clock.Seconds(2.5, 0.05);
    EXPECT_NEAR(y, 50.0f, 1e-3);
    EXPECT_EQ(completions, 0);
    clock.Seconds(1.0, 0.05);
    EXPECT_EQ(y, 100.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, SequenceLoopsRunEveryLoopsCallbacksEvenInOneStep) {
    int ticks = 0;
    auto sequence = tweens.CreateSequence();
    sequence->AppendInterval(0.5).AppendCallback([&] { ++ticks; }).Append(MoveX(1.0f, 0.5));
    sequence->SetLoops(4, LoopType::Restart);
    // A round lasts 0.5 + 0.5 = 1 s, so this one step passes all four rounds.
    tweens.Update(10.0, 10.0);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(x, 1.0f);
    EXPECT_TRUE(sequence->IsComplete());
}

TEST_F(TweenFixture, KillStopsAndKillWithCompleteJumpsToTheEnd) {
    int completions = 0;
    auto quiet = MoveX(10.0f, 1.0);
    quiet->OnComplete([&] { ++completions; });
    clock.Seconds(0.5);
    quiet->Kill();
    clock.Seconds(1.0);
    EXPECT_NEAR(x, 5.0f, 1e-3);
    EXPECT_EQ(completions, 0);

    float y = 0.0f;
    int marker = 0;
    auto jump = tweens.FromTo<float>([&](const float& v) { y = v; }, 0.0f, 8.0f, 1.0);
    // Only the address of marker matters: it is the key by which IsTweening and Kill find the
    // tween.
    jump->SetTarget(&marker).OnComplete([&] { ++completions; });
    EXPECT_TRUE(tweens.IsTweening(&marker));
    // No Update has reached this tween yet, so completing it has to write the end value 8 itself.
    // The result is the number of tweens killed.
    EXPECT_EQ(tweens.Kill(&marker, true), 1); // before it ever ran
    EXPECT_EQ(y, 8.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsTweening(&marker));
    jump->Kill(true); // a second kill does nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, KillFromACallbackStopsTheRestOfTheSequence) {
    auto sequence = tweens.CreateSequence();
    sequence->AppendCallback([&] { log.push_back("first"); })
        .AppendInterval(1.0)
        .AppendCallback([&] {
            log.push_back("second");
            sequence->Kill();
        })
        .AppendInterval(1.0)
        .AppendCallback([&] { log.push_back("third"); });
    sequence->OnComplete([&] { log.push_back("done"); });
    // The callbacks at 0, 1 and 2 s all fall due in this one step. The kill at 1 s must hold back
    // the third as well as OnComplete, while the sequence is still being stepped.
    tweens.Update(5.0, 5.0);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(sequence->IsKilled());
}

TEST_F(TweenFixture, LinkedTweenDiesQuietlyWithItsOwner) {
    auto owner = std::make_shared<int>(0);
    int completions = 0;
    auto tween = MoveX(10.0f, 1.0);
    tween->SetLink(owner).OnComplete([&] { ++completions; });
    clock.Seconds(0.5);
    // Drops the last reference halfway. x must still be 5 a second later, so nothing may be
    // written once the owner is gone.
    owner.reset();
    clock.Seconds(1.0);
    EXPECT_TRUE(tween->IsKilled());
    EXPECT_NEAR(x, 5.0f, 1e-3);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenFixture, TweenMadeInACallbackStartsOnTheNextFrame) {
    std::shared_ptr<engine::ValueTween<float>> second;
    // With duration 0 this ends in its first frame, and its callback adds a tween while Update is
    // running. The new one must sit out that frame: x stays 1, and half of the way from 1 to 2
    // follows in the next.
    MoveX(1.0f, 0.0)->OnComplete([&] { second = MoveX(2.0f, 1.0); });
    clock.Frames(1, 0.5);
    ASSERT_TRUE(second);
    EXPECT_EQ(x, 1.0f);
    clock.Frames(1, 0.5);
    EXPECT_NEAR(x, 1.5f, 1e-4);
}

TEST_F(TweenFixture, CustomCurveIsNotClampedAndDelayedCallUsesGameTime) {
    auto tween = tweens.FromTo<float>([&](const float& v) { x = v; }, 0.0f, 100.0f, 1.0);
    tween->SetEase(
        engine::AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.2f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}));
    // The key at 0.5 holds 1.2, which gives 120 on a range of 0 to 100; clamped progress would
    // stop at 100.
    clock.Seconds(0.5, 0.05);
    EXPECT_NEAR(x, 120.0f, 1e-3);

    int calls = 0;
    tweens.DelayedCall(1.0, [&] { ++calls; });
    clock.timeScale = 0.0;
    clock.Seconds(2.0);
    EXPECT_EQ(calls, 0);
    clock.timeScale = 50.0;
    // Two frames at scale 50 are 1.67 s of game time, past the 1 s of the call. On real time it
    // would have run during the 2 s above.
    clock.Frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenFixture, YoyoSequenceRunsBackwardsAndRearmsCallbacks) {
    int passes = 0;
    auto sequence = tweens.CreateSequence();
    sequence->Append(MoveX(10.0f, 1.0)).InsertCallback(0.5, [&] { ++passes; });
    // Forwards, back, forwards: x ends at 10, and the callback at 0.5 s counts on the first and
    // third pass.
    sequence->SetLoops(3, LoopType::Yoyo);
    clock.Seconds(1.5, 0.05);
    EXPECT_NEAR(x, 5.0f, 1e-3); // halfway back
    EXPECT_EQ(passes, 1);       // not run backwards
    clock.Seconds(1.5, 0.05);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(sequence->IsComplete());
}

} // namespace

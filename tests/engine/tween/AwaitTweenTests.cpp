/*
 * Routines that co_await a tween are driven by engine.Step, and the tests check in which frame
 * they resume and whether the wait counts as completed. AwaitNamed keeps its WaitForTween so that
 * it can ask Completed() afterwards, AwaitPointer awaits the shared pointer itself, and
 * FadeThenMove awaits two tweens in a row. They write into locals of the test by reference, so
 * those must live through all the steps. A frame runs routines before tweens, which is why a wait
 * ends one step after its tween does.
 */
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// A chain of setters stays the type it began on, so a sequence can go on appending after them.
static_assert(std::is_same_v<decltype(std::declval<engine::ValueTween<float>&>().SetEase(engine::Ease::InCubic)),
                             engine::ValueTween<float>&>);
static_assert(std::is_same_v<decltype(std::declval<engine::Sequence&>().SetLoops(2).SetDelay(0.5)), engine::Sequence&>);

// All fields keep their defaults while the routine is suspended. AwaitPointer does not set
// completed, so it stays false there even after a finished tween.
struct Await {
    std::uint64_t resumedFrame = 0;
    bool resumed = false;
    bool completed = false;
};

// The tween comes by value, so the coroutine holds a reference count on it while suspended; engine
// and result are only referenced.
engine::Routine AwaitNamed(std::shared_ptr<engine::Tween> tween, engine::Engine& engine, Await& result) {
    engine::WaitForTween wait(*tween);
    co_await wait;
    result.completed = wait.Completed();
    result.resumed = true;
    result.resumedFrame = engine.FrameCount();
}

engine::Routine AwaitPointer(std::shared_ptr<engine::ValueTween<float>> tween, engine::Engine& engine, Await& result) {
    co_await tween;
    result.resumed = true;
    result.resumedFrame = engine.FrameCount();
}

// A fade, then a move that starts where the routine left off: what a card flight and a popup do.
engine::Routine FadeThenMove(engine::TweenManager& tweens, float& alpha, float& x, std::vector<float>& alphaAtMove) {
    auto fade = tweens.FromTo<float>([&alpha](const float& v) { alpha = v; }, 1.0f, 0.0f, 0.5);
    co_await fade->SetEase(engine::Ease::OutCubic);
    // Read straight after the resume: the fade's last write must already be in alpha, so the test
    // expects exactly 0.
    alphaAtMove.push_back(alpha);
    auto move = tweens.To<float>([&x] { return x; }, [&x](const float& v) { x = v; }, 100.0f, 0.25);
    co_await move;
}

TEST(AwaitTween, ResumesInTheFrameAfterItsEnd) {
    engine::Engine engine;
    engine::TweenManager& tweens = *engine::Tweens(&engine);
    float value = 0.0f;
    auto tween = tweens.FromTo<float>([&value](const float& v) { value = v; }, 0.0f, 1.0f, 0.5);
    Await result;
    engine.StartRoutine(AwaitPointer(tween, engine, result));
    int frames = 0;
    // 0.5 s in steps of 0.1 takes about five rounds. Counting them keeps the check below
    // independent of how the sum of the steps rounds.
    while (!tween->IsComplete() && frames < 100) {
        engine.Step(0.1);
        ++frames;
        if (!tween->IsComplete()) {
            EXPECT_FALSE(result.resumed);
        }
    }
    EXPECT_FALSE(result.resumed); // tweens run after the routines of a frame
    engine.Step(0.1);
    EXPECT_TRUE(result.resumed);
    EXPECT_EQ(result.resumedFrame, std::uint64_t(frames + 1));
    EXPECT_EQ(value, 1.0f);
}

TEST(AwaitTween, AKilledTweenOrALoopingSequenceEndsTheWaitWhenItStops) {
    engine::Engine engine;
    engine::TweenManager& tweens = *engine::Tweens(&engine);
    float value = 0.0f;
    // 10 s is more than all the steps of this test together, so only Kill can end this wait.
    auto killed = tweens.FromTo<float>([&value](const float& v) { value = v; }, 0.0f, 1.0f, 10.0);
    auto sequence = tweens.CreateSequence();
    int rounds = 0;
    sequence->SetLoops(3).AppendInterval(0.2).AppendCallback([&rounds] { ++rounds; });
    Await killedWait, sequenceWait;
    engine.StartRoutine(AwaitNamed(killed, engine, killedWait));
    engine.StartRoutine(AwaitNamed(sequence, engine, sequenceWait));
    engine.Step(0.1);
    killed->Kill();
    engine.Step(0.1);
    EXPECT_TRUE(killedWait.resumed);
    EXPECT_FALSE(killedWait.completed);
    for (int i = 0; i < 4 && !sequence->IsComplete(); ++i) {
        EXPECT_FALSE(sequenceWait.resumed);
        engine.Step(0.1);
    }
    // Spare steps: the routine resumes a step after the sequence has ended.
    for (int i = 0; i < 3; ++i) engine.Step(0.1);
    EXPECT_EQ(rounds, 3);
    EXPECT_TRUE(sequenceWait.resumed);
    EXPECT_TRUE(sequenceWait.completed);
}

TEST(AwaitTween, ARoutineChainsTweensOneAfterTheOther) {
    engine::Engine engine;
    float alpha = 1.0f, x = 0.0f;
    std::vector<float> alphaAtMove;
    engine.StartRoutine(FadeThenMove(*engine::Tweens(&engine), alpha, x, alphaAtMove));
    // These steps give the fade its 0.5 s at most and no further frame for the routine to resume
    // in, so the move has not been made yet.
    for (int i = 0; i < 5; ++i) engine.Step(0.1);
    EXPECT_TRUE(alphaAtMove.empty());
    EXPECT_EQ(x, 0.0f);
    for (int i = 0; i < 10; ++i) engine.Step(0.1);
    EXPECT_EQ(alphaAtMove, std::vector<float>{0.0f});
    EXPECT_EQ(x, 100.0f);
}

TEST(AwaitTween, ATweenDroppedWithItsLinkOrNeverSharedDoesNotHoldTheRoutine) {
    engine::Engine engine;
    auto owner = std::make_shared<int>(0);
    auto linked = engine::Tweens(&engine)->FromTo<float>([](const float&) {}, 0.0f, 1.0f, 10.0);
    // The link may only watch the owner. If it shared ownership, owner.reset() below would not end
    // the tween.
    linked->SetLink(owner);
    Await result;
    engine.StartRoutine(AwaitNamed(linked, engine, result));
    engine.Step(0.1);
    EXPECT_FALSE(result.resumed);
    owner.reset();
    // One step for the manager to find the owner gone, one for the routine to see that the tween
    // has ended.
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_TRUE(result.resumed);
    EXPECT_FALSE(result.completed);

    // A tween on the stack has no shared_ptr that the wait could hold, and no manager steps it;
    // the wait has to be over at once or it would last forever.
    engine::ValueTween<float> unshared([](const float&) {}, 0.0f, 1.0f, 1.0);
    engine::WaitForTween wait(unshared);
    EXPECT_FALSE(wait.KeepWaiting(engine.GetClock()));
}

} // namespace

/*
 * Checks two gates: a queue that holds callbacks until a condition function returns true, and a
 * checker that passes only when its whole list of conditions does. The queue tests step the
 * fixture's engine by hand, so a held action gets its chance when a frame polls the condition.
 * Handing in an action while the condition is already true runs that action alone, before the call
 * returns, and leaves earlier ones held until the next poll. Each lambda appends to a shared list,
 * and the order of that list is what gets compared.
 */
#include "KitTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "kit/startup/ConditionChecker.h"
#include "kit/startup/ConditionWaitActionQueue.h"

namespace {

using kit::ConditionWaitActionQueue;

class RunWhenReadyTest : public ::testing::Test {
protected:
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) _engine.Step(dt);
    }
    engine::Engine _engine;
    bool _ready = false;
    std::vector<std::string> _ran;
    ConditionWaitActionQueue* _queueForNested = nullptr;
};

TEST_F(RunWhenReadyTest, ReadyConditionRunsTheActionBeforeReturning) {
    _ready = true;
    ConditionWaitActionQueue queue([this] { return _ready; }, 0);
    queue.InvokeOnReady([this] { _ran.push_back("now"); });
    EXPECT_EQ(_ran, (std::vector<std::string>{"now"}));
    EXPECT_FALSE(queue.IsWaiting());
}

TEST_F(RunWhenReadyTest, HeldActionsRunInOrderOnceTheConditionHolds) {
    ConditionWaitActionQueue queue([this] { return _ready; }, 0);
    queue.InvokeOnReady([this] { _ran.push_back("A"); });
    queue.InvokeOnReady([this] {
        _ran.push_back("B");
        // Handed in while draining, with the condition true: runs at once, before C.
        _queueForNested->InvokeOnReady([this] { _ran.push_back("nested"); });
    });
    queue.InvokeOnReady([this] { _ran.push_back("C"); });
    // The pointer is null while B is handed in. That works because B is only held at that point;
    // it must be set before the first frame that finds the condition true.
    _queueForNested = &queue;
    EXPECT_TRUE(queue.IsWaiting());
    Frames(3);
    EXPECT_TRUE(_ran.empty());
    _ready = true;
    // Overtakes A, B and C: the condition is true at the hand-in, while the three held actions
    // still need the frame below.
    queue.InvokeOnReady([this] { _ran.push_back("late, condition true"); });
    Frames(1);
    EXPECT_EQ(_ran, (std::vector<std::string>{"late, condition true", "A", "B", "nested", "C"}));
    EXPECT_FALSE(queue.IsWaiting());
    EXPECT_EQ(queue.Count(), 0u);
}

TEST_F(RunWhenReadyTest, PollIntervalDelaysTheRunToTheNextPoll) {
    ConditionWaitActionQueue queue([this] { return _ready; }, 5.0f);
    double ranAt = -1;
    queue.InvokeOnReady([&] { ranAt = _engine.Time(); });
    Frames(10); // 1 s
    _ready = true;
    // 10 + 38 frames of 0.1 s make 4.8 s, short of the 5 s poll although the condition has been
    // true since 1 s. Three more reach 5.1 s, and the tolerance of 0.11 allows for rounding that
    // moves the poll by one frame.
    Frames(38);
    EXPECT_LT(ranAt, 0) << "not before the poll 5 s after the first test";
    Frames(3);
    EXPECT_NEAR(ranAt, 5.0, 0.11);
}

TEST_F(RunWhenReadyTest, CheckEveryTimeHoldsTheRestWhenTheConditionTurnsFalse) {
    auto queue = ConditionWaitActionQueue([this] { return _ready; }, 0);
    // With this set, the condition is tested again between actions, so "1" turning it false keeps
    // "2" and "3" held for a later frame.
    queue.CheckConditionEverytime();
    queue.InvokeOnReady([this] {
        _ran.push_back("1");
        _ready = false;
    });
    queue.InvokeOnReady([this] { _ran.push_back("2"); });
    queue.InvokeOnReady([this] { _ran.push_back("3"); });
    _ready = true;
    Frames(3);
    EXPECT_EQ(_ran, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(queue.IsWaiting());
    _ready = true;
    Frames(1);
    EXPECT_EQ(_ran, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(queue.IsWaiting());
}

TEST_F(RunWhenReadyTest, OneWaitingRoutineServesEveryHeldAction) {
    int tests = 0;
    ConditionWaitActionQueue queue(
        [&] {
            ++tests;
            return _ready;
        },
        0);
    for (int i = 0; i < 5; ++i) queue.InvokeOnReady([] {});
    // Counted after the hand-ins, because those may test the condition too. Four frames must then
    // add 4 tests; one per held action would add 20.
    int afterHolding = tests;
    Frames(4);
    EXPECT_EQ(tests - afterHolding, 4) << "one test per frame, not one per held action";
}

TEST(ConditionCheckerTest, AllConditionsAreTestedInOrderUntilOneFails) {
    kit::ConditionChecker checker("AppOpen");
    EXPECT_TRUE(checker.AreAllConditionsMet());
    std::vector<int> asked;
    checker.AddCondition([&] {
        asked.push_back(1);
        return true;
    });
    auto second = checker.AddCondition([&] {
        asked.push_back(2);
        return false;
    });
    checker.AddCondition([&] {
        asked.push_back(3);
        return true;
    });
    EXPECT_FALSE(checker.AreAllConditionsMet());
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_TRUE(checker.RemoveCondition(second));
    EXPECT_FALSE(checker.RemoveCondition(engine::CallbackId{}));
    EXPECT_TRUE(checker.AreAllConditionsMet());
    EXPECT_EQ(checker.Count(), 2u);

    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    // An empty function is refused with an empty id and one error tagged with the checker's name,
    // and the count stays at 2.
    EXPECT_TRUE(checker.AddCondition(kit::ConditionChecker::Condition{}).IsEmpty());
    EXPECT_EQ(checker.Count(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[AppOpen] ", 0), 0u);
    EXPECT_NE(errors[0].find("condition"), std::string::npos);
}

} // namespace

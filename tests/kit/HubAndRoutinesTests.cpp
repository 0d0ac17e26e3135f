/*
 * Pins down in which frame delayed actions, hub events and waiting routines run. The tests drive
 * the fixture's engine frame by frame and record frame numbers, counters or a trace of strings,
 * which are then compared with exact values. Handlers and routines write into locals of the test
 * by reference, so those locals have to live as long as the frames that run them. Cases that count
 * frames build a new engine each, and the timeout cases stop game time to show that real time is
 * measured.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"
#include "SpineTestSupport.h"

namespace {

using kittest::SpineTest;

struct DelayCase {
    const char* name;
    double delay;
    double timeScale;
    std::uint64_t ranInFrame; // 0: not within ten frames
};

TEST_F(SpineTest, ActionDelayedRunsOnALaterFrameInGameTime) {
    // Frames are 0.5 s long here. Two seconds at normal speed take 4 frames (4 * 0.5), at double
    // speed 2 (2 * 0.5 * 2), and at speed 0 no game time passes, so the action is not reached.
    // Without a delay the action needs a frame but no time, hence frame 1 even while paused.
    const DelayCase cases[] = {
        {"no delay: the next frame", 0, 1, 1},
        {"no delay while paused: still the next frame", 0, 0, 1},
        {"two seconds", 2, 1, 4},
        {"two seconds at double speed", 2, 2, 2},
        {"two seconds while paused: never", 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        // A new engine per case starts the frame count anew, which ranInFrame relies on.
        engine = std::make_unique<engine::Engine>();
        engine->SetTimeScale(c.timeScale);
        std::uint64_t ranIn = 0;
        kit::Coroutines::ActionDelayed([&] { ranIn = engine->FrameCount(); }, c.delay);
        EXPECT_EQ(ranIn, 0u) << "never inside the call";
        Frames(10, 0.5);
        EXPECT_EQ(ranIn, c.ranInFrame);
    }
}

TEST_F(SpineTest, HubRaisesStartOnceThenFrameFocusPauseAndQuit) {
    std::vector<std::string> trace;
    // Handlers can be added before the hub object exists: the events are static, and CheckInstance
    // comes only after all of them are in place.
    kit::EngineEventHub::OnStartEvent.Add([&] { trace.push_back("start"); });
    kit::EngineEventHub::OnFrameEvent.Add([&] { trace.push_back("frame"); });
    kit::EngineEventHub::OnFixedStepEvent.Add([&] { trace.push_back("fixed"); });
    kit::EngineEventHub::OnFocusEvent.Add([&](bool f) { trace.push_back(f ? "focus" : "blur"); });
    kit::EngineEventHub::OnPauseEvent.Add([&](bool p) { trace.push_back(p ? "pause" : "resume"); });
    // Tells whether the hub already counts as quitting when its quit handlers run; the expected
    // trace demands that it does.
    kit::EngineEventHub::OnQuitEvent.Add(
        [&] { trace.push_back(kit::EngineEventHub::Existing()->IsQuitting() ? "quit after marking" : "quit"); });
    kit::EngineEventHub::CheckInstance();
    EXPECT_FALSE(kit::EngineEventHub::IsStartedAlready());
    engine->GetClock().SetFixedDeltaTime(0.1);
    Frames(2);
    EXPECT_TRUE(kit::EngineEventHub::IsStartedAlready());
    // Focus, pause and quit reach the handlers without a further frame, so no Frames call follows.
    engine->SetFocus(false);
    engine->SetPaused(true);
    engine->Quit();
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "fixed", "frame", "fixed", "frame", "blur", "pause",
                                               "quit after marking"}));
}

TEST_F(SpineTest, AThrowingHandlerDoesNotStopTheOthersOfThatEvent) {
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    int later = 0;
    // The throwing handler is added first, so the counter moves only if the exception is caught
    // per handler. Reaching 3 also shows that the event goes on working in later frames.
    kit::EngineEventHub::OnFrameEvent.Add([] { throw std::runtime_error("handler broke"); });
    kit::EngineEventHub::OnFrameEvent.Add([&] { ++later; });
    kit::EngineEventHub::CheckInstance();
    Frames(3);
    EXPECT_EQ(later, 3);
}

TEST_F(SpineTest, HubIsOneObjectThatSurvivesSceneLoads) {
    engine->AddScene("Splash", nullptr);
    engine->AddScene("Stage", nullptr);
    auto* hub = kit::EngineEventHub::Instance();
    ASSERT_NE(hub, nullptr);
    engine->LoadScene(0);
    engine->LoadScene("Stage");
    EXPECT_EQ(kit::EngineEventHub::Instance(), hub);
    EXPECT_EQ(kit::Coroutines::Helper(), &hub->GetGameObject());
    // Two hubs would raise each event twice, so neither the loads nor the repeated Instance calls
    // may leave a second one.
    EXPECT_EQ(engine->FindObjectsOfType<kit::EngineEventHub>().size(), 1u);
}

// One row for the wait with a timeout. A resumedInFrame of 0 means that the routine went on inside
// StartRoutine, before any frame.
struct TimeoutCase {
    const char* name;
    bool holds;         // whether the predicate ever holds
    int holdsFromFrame; // from this frame on
    int expectedTimeouts;
    int resumedInFrame;
};

TEST_F(SpineTest, WaitUntilWithTimeoutMeasuresRealTime) {
    const TimeoutCase cases[] = {
        {"predicate already true: no timeout", true, 0, 0, 0},
        {"predicate holds in time", true, 2, 0, 2},
        {"times out once, even with the game clock paused", false, 0, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        engine = std::make_unique<engine::Engine>();
        engine->SetTimeScale(0); // real time only
        int timeouts = 0;
        // Starts at -1 so that a routine that never resumed is not mistaken for one that resumed
        // in frame 0.
        int resumedIn = -1;
        // The closure has a name because the coroutine reaches its captures through it after each
        // suspension; a temporary lambda would be gone by then.
        auto body = [&]() -> engine::Routine {
            // With the game clock stopped, the 0.25 s can only run out in real time. The last case
            // expects that in frame 3: two default frames stay below the limit and the third
            // passes it.
            co_await kit::WaitUntilWithTimeout(
                [&] { return c.holds && static_cast<int>(engine->FrameCount()) >= c.holdsFromFrame; }, 0.25,
                [&] { ++timeouts; });
            resumedIn = static_cast<int>(engine->FrameCount());
        };
        kit::Coroutines::StartRoutine(body());
        Frames(6);
        EXPECT_EQ(timeouts, c.expectedTimeouts);
        EXPECT_EQ(resumedIn, c.resumedInFrame);
    }
}

TEST_F(SpineTest, WaitUntilWithTimeoutWithoutAPredicateEndsAtOnceWithAnError) {
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    int timeouts = 0;
    bool resumed = false;
    auto body = [&]() -> engine::Routine {
        // The timeout of 0 would be due at once as well, yet a missing predicate ends the wait
        // with an error and without the timeout callback.
        co_await kit::WaitUntilWithTimeout({}, 0, [&] { ++timeouts; });
        resumed = true;
    };
    kit::Coroutines::StartRoutine(body());
    EXPECT_TRUE(resumed) << "no wait at all";
    Frames(2);
    EXPECT_EQ(timeouts, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("predicate"), std::string::npos);
}

TEST_F(SpineTest, WaitForTaskWithTimeoutReportsSuccessOrDefault) {
    std::promise<int> promise;
    std::vector<std::pair<bool, int>> results;
    // Task and timeout are taken by value, so the coroutine keeps its own copies across
    // suspensions.
    auto body = [&](std::shared_future<int> task, double timeout) -> engine::Routine {
        co_await kit::WaitForTaskWithTimeout<int>(task, timeout,
                                                  [&](bool ok, const int& value) { results.emplace_back(ok, value); });
    };
    kit::Coroutines::StartRoutine(body(promise.get_future().share(), 5));
    // Has to live until the end of the test: a promise destroyed without a value makes its future
    // ready with a broken_promise error, and the wait would then end without timing out.
    std::promise<int> never;
    kit::Coroutines::StartRoutine(body(never.get_future().share(), 0.25));
    std::promise<int> failing;
    failing.set_exception(std::make_exception_ptr(std::runtime_error("x")));
    kit::Coroutines::StartRoutine(body(failing.get_future().share(), 5));
    Frames(1);
    promise.set_value(42);
    Frames(3);
    // The failed task reports first, as it is ready from the start. The value 42 is set after
    // frame 1 and comes next, and the 0.25 s limit runs out last. Both failures carry the default
    // int, 0.
    EXPECT_EQ(results, (std::vector<std::pair<bool, int>>{{false, 0}, {true, 42}, {false, 0}}));
}

TEST_F(SpineTest, WaitForTaskWithTimeoutCallsAThrowingCallbackOnce) {
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    std::promise<int> promise;
    promise.set_value(42);
    std::vector<std::pair<bool, int>> calls;
    bool resumed = false;
    auto body = [&](std::shared_future<int> task) -> engine::Routine {
        co_await kit::WaitForTaskWithTimeout<int>(task, 5, [&](bool ok, const int& value) {
            calls.emplace_back(ok, value);
            // Must not be taken for a failure of the task, which would call the callback again
            // with false. The exception ends the routine instead, so resumed stays false, and it
            // is logged once.
            throw std::runtime_error("callback broke");
        });
        resumed = true;
    };
    kit::Coroutines::StartRoutine(body(promise.get_future().share()));
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 42}}));
    EXPECT_FALSE(resumed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("callback broke"), std::string::npos);
}

TEST_F(SpineTest, CoroutineExtendedRunsOnceAtATime) {
    std::vector<std::string> lines;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    int steps = 0;
    auto body = [&]() -> engine::Routine {
        for (int i = 0; i < 3; ++i) {
            ++steps;
            co_await engine::NextFrame();
        }
    };
    kit::Coroutines::CoroutineExtended routine(body());
    routine.Start();
    routine.Start();
    EXPECT_TRUE(routine.isRunning());
    Frames(1);
    // The first pass of the loop ran before any frame and the second in this one. A third would
    // follow in the next frame if Stop had no effect.
    EXPECT_EQ(steps, 2);
    routine.Stop();
    routine.Stop();
    Frames(3);
    EXPECT_EQ(steps, 2);
    // The first Start logs nothing. The refused Start, the real Stop and the needless Stop log one
    // line each.
    EXPECT_EQ(lines, (std::vector<std::string>{"Coroutine is running now! Can't start!", "Coroutine stopped!",
                                               "Coroutine is not running! Can't stop!"}));
}

} // namespace

/*
 * Checks coroutines that the engine drives frame by frame. A routine runs to its first wait inside
 * StartRoutine; after that, each Step asks the pending wait whether to keep waiting and resumes
 * the routine once it says no. The tests cover ready-made and custom waits, nested routines, and
 * the ways a routine ends: by finishing, being stopped, losing its host or throwing. The routines
 * work on flags and counters of the test body through references, so these must outlive the last
 * resume.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

// Waits on one instruction, then records the frame in which it resumed.
template <typename Wait>
engine::Routine WaitOnce(engine::Engine& engine, Wait wait, std::uint64_t& resumedFrame) {
    // The frame number is stored only after the wait, so resumedFrame keeps the caller's value as
    // long as the routine is suspended.
    co_await std::move(wait);
    resumedFrame = engine.FrameCount();
}

struct WaitCase {
    const char* name;
    double timeScale;
    std::function<engine::Routine(engine::Engine&, std::uint64_t&)> start;
    std::uint64_t resumedFrame;
};
constexpr std::uint64_t kNever = ~std::uint64_t{0}; // still waiting after ten frames

TEST(Routines, WaitsResumeInTheExpectedFrame) {
    bool flag = false;
    // Each Step lasts 0.125 s. A scaled wait of 0.25 s so takes two frames at speed 1 and four at
    // speed 0.5, where a frame counts as 0.0625 s; at speed 0 it does not end, while the real-time
    // wait still takes two. These values are exact in binary, so rounding cannot shift a frame. An
    // expected 0 means the routine went on inside StartRoutine, before any Step.
    const WaitCase cases[] = {
        {"next frame", 1, [](auto& e, auto& f) { return WaitOnce(e, engine::NextFrame(), f); }, 1},
        {"scaled seconds", 1, [](auto& e, auto& f) { return WaitOnce(e, engine::WaitSeconds(0.25), f); }, 2},
        {"scaled seconds at half speed", 0.5,
         [](auto& e, auto& f) { return WaitOnce(e, engine::WaitSeconds(0.25), f); }, 4},
        {"scaled seconds while paused", 0, [](auto& e, auto& f) { return WaitOnce(e, engine::WaitSeconds(0.25), f); },
         kNever},
        {"zero seconds lasts one frame", 1, [](auto& e, auto& f) { return WaitOnce(e, engine::WaitSeconds(0), f); }, 1},
        {"real seconds while paused", 0, [](auto& e, auto& f) { return WaitOnce(e, engine::WaitRealSeconds(0.25), f); },
         2},
        {"until a predicate holds", 1,
         [&](auto& e, auto& f) {
             flag = false;
             // Raises the flag in the Update phase of frame 4. Since 4 is also the expected
             // result, the predicate must be asked after this hook in the same frame.
             e.AddHook(engine::FramePhase::Update, [&e, &flag] { flag = e.FrameCount() >= 4; });
             return WaitOnce(e, engine::WaitUntil([&flag] { return flag; }), f);
         },
         4},
        {"until a predicate that already holds", 1,
         [](auto& e, auto& f) { return WaitOnce(e, engine::WaitUntil([] { return true; }), f); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine.SetTimeScale(c.timeScale);
        // A routine that does not resume leaves this value in place. Zero would look like a wait
        // that ended at once.
        std::uint64_t resumed = kNever;
        engine.StartRoutine(c.start(engine, resumed));
        for (int i = 0; i < 10; ++i) engine.Step(0.125);
        EXPECT_EQ(resumed, c.resumedFrame);
    }
}

TEST(Routines, FirstStepRunsInsideStartAndStopEndsIt) {
    engine::Engine engine;
    int steps = 0;
    // Kept in a named local because a lambda's captures live in the closure, not in the coroutine
    // frame. Calling a temporary lambda would leave the routine with dangling captures at its next
    // resume. The other capturing bodies in these tests follow the same rule.
    auto body = [&]() -> engine::Routine {
        for (;;) {
            ++steps;
            co_await engine::NextFrame();
        }
    };
    auto handle = engine.StartRoutine(body());
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(engine.IsRoutineRunning(handle));
    engine.Step(0.1);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(engine.StopRoutine(handle));
    EXPECT_FALSE(engine.StopRoutine(handle));
    engine.Step(0.1);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(engine.IsRoutineRunning(handle));
}

TEST(Routines, StopWithTheirHost) {
    struct Host : engine::Component {};
    struct Case {
        const char* name;
        std::function<void(engine::GameObject*)> end;
    };
    const Case cases[] = {
        {"host destroyed", [](engine::GameObject* o) { engine::Destroy(o); }},
        {"host object deactivated", [](engine::GameObject* o) { o->SetActive(false); }},
        {"host component destroyed", [](engine::GameObject* o) { engine::Destroy(o->GetComponent<Host>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        auto* object = engine.CreateObject("host");
        auto* host = object->AddComponent<Host>();
        int steps = 0;
        auto body = [&]() -> engine::Routine {
            for (;;) {
                co_await engine::NextFrame();
                ++steps;
            }
        };
        // Started through the component instead of the engine, which ties the routine to that
        // host.
        auto handle = host->StartRoutine(body());
        engine.Step(0.1);
        c.end(object);
        engine.Step(0.1);
        engine.Step(0.1);
        // One count comes from the frame before the end and at most one more after it, since a
        // destroyed host lasts until its frame is over. A count of 3 would mean the routine
        // outlived its host.
        EXPECT_LE(steps, 2);
        EXPECT_FALSE(engine.IsRoutineRunning(handle));
    }
}

TEST(Routines, NestedRoutineRunsToItsEndAndStopsWithItsCaller) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto child = [&](int frames) -> engine::Routine {
        for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
        trace.push_back("child done");
    };
    auto parent = [&](int frames) -> engine::Routine {
        co_await child(frames);
        trace.push_back("parent done");
    };
    engine.StartRoutine(parent(0)); // a child that never suspends continues the caller at once
    EXPECT_EQ(trace, (std::vector<std::string>{"child done", "parent done"}));

    trace.clear();
    engine.StartRoutine(parent(2));
    for (int i = 0; i < 4; ++i) engine.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"child done", "parent done"}));

    trace.clear();
    // Stopped while the child still has two frames to wait. A child left running would record
    // "child done" within the five further steps.
    auto handle = engine.StartRoutine(parent(3));
    engine.Step(0.1);
    engine.StopRoutine(handle);
    for (int i = 0; i < 5; ++i) engine.Step(0.1);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

// A wait of our own, as kit code writes them: predicate or real-time timeout.
class WaitWithTimeout : public engine::WaitInstruction {
public:
    WaitWithTimeout(std::function<bool()> predicate, double timeout, bool& timedOut)
        : _predicate(std::move(predicate)), _timeout(timeout), _timedOut(timedOut) {}
    int checks = 0;
    // Takes real time, so the timeout also runs out while the time scale is 0.
    void Begin(const engine::Clock& clock) override { _start = clock.RealTime(); }
    bool KeepWaiting(const engine::Clock& clock) override {
        ++checks;
        // Asked before the clock, so a predicate that comes true in the frame where the timeout
        // ends still counts as success and leaves _timedOut alone.
        if (_predicate()) return false;
        if (clock.RealTime() - _start >= _timeout) {
            _timedOut = true;
            return false;
        }
        return true;
    }

private:
    std::function<bool()> _predicate;
    double _timeout;
    double _start = 0;
    bool& _timedOut;
};

TEST(Routines, CustomWaitInstructions) {
    engine::Engine engine;
    engine.SetTimeScale(0);
    bool timedOut = false;
    bool done = false;
    auto body = [&]() -> engine::Routine {
        co_await WaitWithTimeout([] { return false; }, 0.3, timedOut);
        done = true;
    };
    engine.StartRoutine(body());
    // Two steps bring 0.2 of the 0.3 real seconds, so the wait goes on; the third reaches the
    // limit.
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_FALSE(done);
    engine.Step(0.1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(timedOut);
}

TEST(Routines, ANamedWaitIsUsedInPlace) {
    engine::Engine engine;
    bool timedOut = false;
    // The counter cannot give -1, so that value would show that the routine did not resume. Had a
    // copy been awaited, the named object's count would still be 0.
    int checksSeen = -1;
    auto body = [&]() -> engine::Routine {
        WaitWithTimeout wait([] { return false; }, 0.1, timedOut);
        co_await wait;
        checksSeen = wait.checks; // the named object itself was asked
    };
    engine.StartRoutine(body());
    // The check at the co_await sees no time passed and keeps waiting; this step of 0.2 s exceeds
    // the timeout of 0.1 s and ends it.
    engine.Step(0.2);
    EXPECT_EQ(checksSeen, 2); // once at the co_await, once in the frame
    EXPECT_TRUE(timedOut);
}

TEST(Routines, AnErrorEndsOnlyThatRoutine) {
    engine::Engine engine;
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { errors.emplace_back(line); });
    int other = 0;
    auto failing = [&]() -> engine::Routine {
        co_await engine::NextFrame();
        throw std::runtime_error("routine broke");
    };
    auto counting = [&]() -> engine::Routine {
        for (;;) {
            co_await engine::NextFrame();
            ++other;
        }
    };
    // Started ahead of the counting routine, so its exception must not keep the later one from
    // running in the same frame.
    auto bad = engine.StartRoutine(failing());
    engine.StartRoutine(counting());
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_FALSE(engine.IsRoutineRunning(bad));
    EXPECT_EQ(other, 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("routine broke"), std::string::npos);
}

TEST(Routines, ARoutineMayStopItself) {
    engine::Engine engine;
    engine::RoutineHandle self;
    int steps = 0;
    auto body = [&]() -> engine::Routine {
        for (;;) {
            co_await engine::NextFrame();
            // Stops the routine from within its own body. self is assigned when StartRoutine
            // returns, which is after the first co_await has suspended, so it is filled before
            // this line can run. The loop then reaches its next co_await and is not resumed.
            if (++steps == 2) engine.StopRoutine(self);
        }
    };
    self = engine.StartRoutine(body());
    for (int i = 0; i < 5; ++i) engine.Step(0.1);
    EXPECT_EQ(steps, 2);
}

} // namespace

namespace {

// Waits written inline in the co_await with reference captures (the form routines use): what the
// predicate refers to must stay intact, however large the closure.
engine::Routine WaitOnFlags(const bool& first, const bool& second, const bool& third, int& resumed) {
    co_await engine::WaitUntil([&first, &second, &third] { return first && second && third; });
    // The same condition, negated for WaitWhile. The flags stay true, so nothing is left to wait
    // for once the first wait has ended.
    co_await engine::WaitWhile([&first, &second, &third] { return !(first && second && third); });
    ++resumed;
}

} // namespace

TEST(Routines, InlineWaitsWithReferenceCapturesResumeOnce) {
    engine::Engine engine;
    bool a = true, b = true, c = false;
    int resumed = 0;
    // a and b are true already, so c alone holds the routine back.
    engine.Routines().Start(WaitOnFlags(a, b, c, resumed));
    engine.Step(0.02);
    EXPECT_EQ(resumed, 0);
    c = true;
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

namespace {

// The named form for predicates that capture by value: the capture is released exactly once.
engine::Routine WaitOnShared(std::shared_ptr<bool> done, int& resumed) {
    engine::WaitUntil wait([done] { return *done; });
    co_await std::move(wait);
    ++resumed;
}

} // namespace

TEST(Routines, NamedWaitsReleaseTheirCapturesOnce) {
    engine::Engine engine;
    auto done = std::make_shared<bool>(false);
    int resumed = 0;
    engine.Routines().Start(WaitOnShared(done, resumed));
    engine.Step(0.02);
    EXPECT_EQ(done.use_count(), 3); // ours, the routine's argument and the waiting predicate's
    *done = true;
    engine.Step(0.02);
    EXPECT_EQ(resumed, 1);
    // The finished routine has given up its argument and the predicate's capture. A leaked capture
    // would leave the count above 1, and one released twice would take away the test's own share.
    EXPECT_EQ(done.use_count(), 1);
}

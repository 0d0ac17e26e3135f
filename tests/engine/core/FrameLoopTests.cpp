/*
 * Checks the order of phases within one engine frame, and how headless runs, quitting, throwing
 * hooks and removal behave. Components, backends, a routine, hooks and a posted action write to
 * one shared trace, which is then compared with the expected sequence. Frames are driven by Step
 * or Run with explicit deltas, so the results do not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using Trace = std::vector<std::string>;

class Recorder : public engine::Component {
public:
    explicit Recorder(Trace& trace) : _trace(trace) {}

protected:
    void Start() override { _trace.push_back("start"); }
    void FixedUpdate() override { _trace.push_back("fixed"); }
    void Update() override { _trace.push_back("update"); }
    void LateUpdate() override { _trace.push_back("late"); }

private:
    Trace& _trace;
};

struct Input : engine::InputBackend {
    Trace& trace;
    explicit Input(Trace& t) : trace(t) {}
    void PollInput(engine::Engine&) override { trace.push_back("input"); }
};

struct Renderer : engine::RenderBackend {
    Trace& trace;
    explicit Renderer(Trace& t) : trace(t) {}
    void Render(engine::Engine&) override { trace.push_back("render"); }
};

engine::Routine EveryFrame(Trace& trace) {
    for (;;) {
        // Waiting comes first, so starting the routine records nothing and each frame adds one
        // entry.
        co_await engine::NextFrame();
        trace.push_back("routine");
    }
}

TEST(FrameLoop, RunsThePhasesInTheFixedOrder) {
    engine::Engine engine;
    Trace trace;
    Input input(trace);
    Renderer render(trace);
    engine.AddInputBackend(&input);
    engine.AddRenderBackend(&render);
    engine.CreateObject("recorder")->AddComponent<Recorder>(trace);
    engine.StartRoutine(EveryFrame(trace));
    // The hooks are added out of phase order on purpose of the check: the phase, not the order of
    // adding, decides when each one runs.
    engine.AddHook(engine::FramePhase::AfterRoutines, [&] { trace.push_back("tweens"); });
    engine.AddHook(engine::FramePhase::LateUpdate, [&] { trace.push_back("late hook"); });
    engine.AddHook(engine::FramePhase::Update, [&] { trace.push_back("update hook"); });
    // A step of 0.01 makes the 0.02 frame below due for exactly two fixed updates.
    engine.GetClock().SetFixedDeltaTime(0.01);

    engine.Post([&] { trace.push_back("queue"); });
    engine.Step(0.02);
    const Trace expected{"queue",       "input",   "start",  "fixed", "fixed",     "update",
                         "update hook", "routine", "tweens", "late",  "late hook", "render"};
    EXPECT_EQ(trace, expected);

    trace.clear();
    // A frame of zero length has no fixed step due, yet the other phases still run. Start and the
    // posted action do not come again, as both happen once.
    engine.Step(0.0);
    const Trace second{"input", "update", "update hook", "routine", "tweens", "late", "late hook", "render"};
    EXPECT_EQ(trace, second);
}

TEST(FrameLoop, HeadlessRunStepsTheGivenFramesAndStopsOnQuit) {
    engine::Engine engine;
    EXPECT_EQ(engine.Run({.maxFrames = 5, .fixedDelta = 0.1}), 5);
    EXPECT_NEAR(engine.Time(), 0.5, 1e-9);

    engine.AddHook(engine::FramePhase::Update, [&] {
        // The count carries on from the first run's 5 frames, so the second run steps frames 6, 7
        // and 8. The frame that calls Quit is included, which gives 3.
        if (engine.FrameCount() == 8) engine.Quit();
    });
    EXPECT_EQ(engine.Run({.maxFrames = 100, .fixedDelta = 0.1}), 3);
}

TEST(FrameLoop, AHookThatThrowsDoesNotStopTheOthers) {
    engine::Engine engine;
    std::vector<std::string> errors;
    // Keeps only error lines, so the size check below proves the exception was logged once.
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    int after = 0;
    engine.AddHook(engine::FramePhase::Update, [] { throw std::runtime_error("boom"); });
    engine.AddHook(engine::FramePhase::Update, [&] { ++after; });
    engine.Step(0.1);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(FrameLoop, RemovedHookAndBackendNoLongerRun) {
    engine::Engine engine;
    Trace trace;
    Renderer render(trace);
    engine.AddRenderBackend(&render);
    int calls = 0;
    auto id = engine.AddHook(engine::FramePhase::LateUpdate, [&] { ++calls; });
    engine.Step(0.1);
    // Removal needs the phase as well as the id. The hook and the renderer each ran in the first
    // frame, so both counts must stay at 1 after the second.
    EXPECT_TRUE(engine.RemoveHook(engine::FramePhase::LateUpdate, id));
    engine.RemoveRenderBackend(&render);
    engine.Step(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(trace.size(), 1u);
}

} // namespace

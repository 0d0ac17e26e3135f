/*
 * Exercises the queue that puts native popups on screen one at a time. A request opens at once, or
 * waits for the open dialog to be answered, for a gap after the last close, or for a scene load to
 * end. NativeDialogs stands for the device side: tests read the open dialog from it and press or
 * dismiss it by id. Waiting is measured in game time, so tests step frames instead of sleeping.
 */
#include "kit/popups/NativePopupsController.h"

#include "SpineTestSupport.h"
#include "engine/device/NativeDialogs.h"

#include <optional>

using engine::NativeDialogs;
using kit::NativePopupsController;

namespace {

class NativePopupsTest : public kittest::SpineTest {
protected:
    NativePopupsTest() {
        // The dialogs are static state, so they are cleared before the service starts and again in
        // the destructor.
        NativeDialogs::Reset();
        engine->AddScene("Splash", {});
        engine->AddScene("Stage", {});
        NativePopupsController::InitializeService();
        popups = NativePopupsController::Instance();
        Frames(1);
    }
    ~NativePopupsTest() override { NativeDialogs::Reset(); }

    // Because tests look at dialogs mostly through this helper, the limit of one open dialog is
    // checked again at each look, not just in the test about it.
    std::optional<engine::NativeDialogView> Open() {
        auto open = NativeDialogs::Open();
        EXPECT_LE(open.size(), 1u) << "two native dialogs at once";
        if (open.empty()) return std::nullopt;
        return open.front();
    }
    // Steps the game clock until a dialog opens; returns the game time that took.
    double StepUntilOpen(double dt = 0.02, double limit = 5) {
        // Returns 0 when a dialog is already open. Running into the limit is not reported here, so
        // callers assert Open() afterwards.
        const double start = engine->Time();
        while (!Open() && engine->Time() - start < limit) engine->Step(dt);
        return engine->Time() - start;
    }

    NativePopupsController* popups = nullptr;
};

TEST_F(NativePopupsTest, OneAtATimeWithTheGapAfterEachClose) {
    std::vector<std::string> calls;
    popups->ShowMessage("A", "first", "OK", [&] { calls.push_back("ok A"); }, {});
    popups->ShowMessage("B", "second", "OK", {}, [&] { calls.push_back("dismiss B"); });
    // No frame has passed since the request: with nothing showing and no recent close, the dialog
    // opens inside ShowMessage.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "A");
    EXPECT_TRUE(NativePopupsController::isShowingNow);
    Frames(10); // nothing else opens while A is unanswered
    EXPECT_EQ(Open()->title, "A");

    // The button's callback runs inside Press, so its effect is checked before any frame is
    // stepped.
    ASSERT_TRUE(NativeDialogs::Press(Open()->id, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"ok A"});
    const double waited = StepUntilOpen();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "B");
    // The small tolerance absorbs the rounding of many added 0.02 s steps.
    EXPECT_GE(waited, kit::NativePopupsController::TIME_DELAY - 1e-9);
    EXPECT_LE(waited, 0.3 + 0.4 + 0.05); // the gap plus at most one re-check

    ASSERT_TRUE(NativeDialogs::Dismiss(Open()->id));
    EXPECT_EQ(calls, (std::vector<std::string>{"ok A", "dismiss B"}));
    // Ten frames are 1 s, longer than the gap, so the showing flag has had time to clear with
    // nothing left to open.
    Frames(10);
    EXPECT_FALSE(NativePopupsController::isShowingNow);
    EXPECT_EQ(popups->QueuedCount(), 0u);
}

TEST_F(NativePopupsTest, ARequestSoonAfterACloseWaitsForTheGap) {
    popups->ShowMessage("A", "first", "OK", {}, {});
    NativeDialogs::Press(Open()->id, 0);
    engine->Step(0.1);
    popups->ShowMessage("B", "second", "OK", {}, {});
    EXPECT_FALSE(Open());
    EXPECT_EQ(popups->QueuedCount(), 1u);
    // The gap counts from the close and not from the request: B was asked for at 0.1 s, is still
    // held at 0.25 s and may open from 0.3 s on.
    engine->Step(0.15); // 0.25 s after the close
    EXPECT_FALSE(Open());
    const double waited = StepUntilOpen();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "B");
    EXPECT_GE(0.25 + waited, 0.3 - 1e-9);

    // Once the gap has passed with nothing queued, a request opens at once.
    NativeDialogs::Press(Open()->id, 0);
    Frames(10);
    popups->ShowMessage("C", "third", "OK", {}, {});
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "C");
}

// Loads the scene from inside a frame, as a loader does: the load runs at the end of that frame.
struct SceneLoader : engine::Component {
    // Work to run once, in the same Update that asks for the load and so before the load takes
    // place.
    std::function<void()> during;
    void Update() override {
        if (!during) return;
        engine::Engine::Current()->LoadScene("Stage");
        // Moved out and then cleared explicitly, since a moved-from std::function is not
        // guaranteed to be empty. Without the reset the next frame could load the scene again.
        auto f = std::move(during);
        during = nullptr;
        f();
    }
};

TEST_F(NativePopupsTest, RequestsDuringASceneLoadWaitForItsEnd) {
    auto* loader = engine->CreateObject("loader")->AddComponent<SceneLoader>();
    // Keeps the loader alive across the load, which would otherwise destroy it with the scene it
    // belongs to.
    engine->DontDestroyOnLoad(&loader->GetGameObject());
    bool loadedSeen = false;
    engine->SceneLoaded.Add([&](const std::string&, int) { loadedSeen = true; });
    // Optional so that a handler that never ran differs from one that saw no dialog; an unset
    // value fails the comparison with false below.
    std::optional<bool> openWhenLoaded;
    engine->SceneLoaded.Add([&](const std::string&, int) { openWhenLoaded = NativeDialogs::Open().size() > 0; });

    loader->during = [&] {
        EXPECT_FALSE(popups->IsSceneNotLoading());
        popups->ShowMessage("Held", "during the load", "OK", {}, {});
        popups->ShowDialog("Held 2", "also", "Yes", "No", {}, {}, {});
        EXPECT_FALSE(Open());
    };
    engine->Step(0.02); // the load happens at the end of this frame
    ASSERT_TRUE(loadedSeen);
    EXPECT_EQ(openWhenLoaded, false); // not before the scene-loaded signal
    EXPECT_TRUE(popups->IsSceneNotLoading());
    StepUntilOpen();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "Held");
    NativeDialogs::Press(Open()->id, 0);
    StepUntilOpen();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->buttonLabels, (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(NativePopupsTest, TheLoadingFlagClearsAlsoWhenTheSceneBuilderFails) {
    // Swallows the log output of the builder that throws on purpose.
    engine::ScopedLogSink quiet([](engine::LogLevel, std::string_view) {});
    engine->AddScene("Broken", [](engine::Engine&) { throw std::runtime_error("broken scene"); });
    // Called outside a frame, the load is over when this returns, and it returns true although the
    // builder threw. A flag left set would hold back later popups for good.
    ASSERT_TRUE(engine->LoadScene("Broken"));
    EXPECT_TRUE(popups->IsSceneNotLoading());
    popups->ShowMessage("After", "a failed build", "OK", {}, {});
    EXPECT_TRUE(Open());
}

TEST_F(NativePopupsTest, TheRateDialogSkipsTheLoadWaitAndItsDismissalReleasesTheQueue) {
    auto* loader = engine->CreateObject("loader")->AddComponent<SceneLoader>();
    engine->DontDestroyOnLoad(&loader->GetGameObject());
    std::vector<std::string> calls;
    loader->during = [&] {
        popups->ShowRate("Rate", "Like it?", "Rate", "No", "Later", [&] { calls.push_back("rate"); }, {}, {});
        EXPECT_TRUE(Open()); // at once, while the scene loads
        // This one has to wait behind the rate dialog, so it shows whether a dismissal lets the
        // queue go on.
        popups->ShowMessage("Next", "after the rate dialog", "OK", {}, {});
    };
    engine->Step(0.02);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Open()->isRate);
    EXPECT_EQ(Open()->storeLink, NativePopupsController::appLink());
    ASSERT_TRUE(NativeDialogs::Dismiss(Open()->id));
    // Dismissing is not an answer, so the rate action must not run.
    EXPECT_TRUE(calls.empty());
    StepUntilOpen();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "Next");
}

TEST_F(NativePopupsTest, CustomButtonsInOrderEachRunningItsAction) {
    std::vector<std::string> calls;
    // Presses the first and the last button in turn. The second round asks right after a close, so
    // its dialog opens only after the gap, hence the stepping.
    for (std::size_t pressed : {0u, 2u}) {
        popups->ShowCustom("Pick", "one",
                           {{"a", [&] { calls.push_back("a"); }}, {"b", {}}, {"c", [&] { calls.push_back("c"); }}},
                           [&] { calls.push_back("dismiss"); });
        StepUntilOpen();
        ASSERT_TRUE(Open());
        EXPECT_EQ(Open()->buttonLabels, (std::vector<std::string>{"a", "b", "c"}));
        NativeDialogs::Press(Open()->id, pressed);
    }
    // No "dismiss" is recorded: pressing a button runs that button's action and not the dismissal
    // callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST_F(NativePopupsTest, TheMobileNameReachesTheSameQueue) {
    popups->ShowMessage("First", "one", "OK", {}, {});
    int actions = 0;
    kit::MobileNativePopupsController::ShowMessage("Second", "two", "OK", [&] { ++actions; }, {});
    EXPECT_EQ(Open()->title, "First");
    // The count covers waiting requests only; the open dialog is not part of it.
    EXPECT_EQ(popups->QueuedCount(), 1u);
    NativeDialogs::Press(Open()->id, 0);
    StepUntilOpen();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Open()->title, "Second");
    NativeDialogs::Press(Open()->id, 0);
    EXPECT_EQ(actions, 1);
}

TEST_F(NativePopupsTest, PreloaderHidesAfterThreeSeconds) {
    bool shown = false;
    popups->_Show([&] { shown = true; });
    EXPECT_TRUE(shown);
    ASSERT_TRUE(NativeDialogs::Preloader());
    EXPECT_EQ(NativeDialogs::Preloader()->title, "Title");
    Frames(29); // 2.9 s
    EXPECT_TRUE(NativeDialogs::Preloader());
    // Two more frames reach 3.1 s, clearly past the limit, so rounding at exactly 3 s cannot
    // decide the result.
    Frames(2);
    EXPECT_FALSE(NativeDialogs::Preloader());
}

} // namespace

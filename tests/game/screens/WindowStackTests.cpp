// The window stack, its slides and the back key; the dialog, result and win windows.

#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "game/screens/PopUpManager.h"
#include "game/screens/Widgets.h"

namespace screens {
namespace {

using namespace engine;

// Answers inside the call: with pass set the callback runs before DoCheck returns, otherwise it is
// dropped. A test can therefore read the effect of a click right after raising it, with no frame
// in between.
struct Check : session::IHumanCheck {
    bool pass = true;
    void DoCheck(std::function<void()> onPassed) override {
        if (pass && onPassed) onPassed();
    }
};

class WindowStack : public ::testing::Test {
protected:
    // Build has to come before the Window calls, because each window is parented to the manager's
    // Holder. The screen starts wider than high, which the landscape test relies on for its first
    // case.
    void SetUp() override {
        UiSystem::Of(engine).GetInput().PushResize(1000, 800);
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        manager = engine.CreateObject("Windows", canvas)->AddComponent<PopUpManager>();
        manager->Build(canvas, &check);
        manager->SetQuitAction([this] { ++quits; });
        settings = Window("Settings");
        stats = Window("Stats");
        calendar = Window("Calendar");
        Frame();
    }
    // Windows start hidden, so a later ActiveSelf() of true shows that the manager activated them.
    GameObject* Window(const std::string& name) {
        GameObject* w = FillNode(engine, name, manager->Holder());
        w->SetActive(false);
        return w;
    }
    // Steps are a fixed 1/60 s, so frame counts are times: Frame(30) is 0.5 s, enough for a whole
    // 0.4 s slide to finish.
    void Frame(int frames = 1) {
        for (int k = 0; k < frames; ++k) engine.Step(1.0 / 60);
    }
    // Down and up go into separate frames, so the press is processed before the release, and the
    // release lets the next Back() count as a new press. One call moves time on by 2/60 s.
    void Back() {
        UiSystem::Of(engine).GetInput().PushKeyDown(KeyCode::Escape);
        Frame();
        UiSystem::Of(engine).GetInput().PushKeyUp(KeyCode::Escape);
        Frame();
    }
    Vector2 At(GameObject* w) { return RectTransform::Ensure(*w).AnchoredPosition(); }
    int Count() { return manager->Animator().WindowsCount(); }

    Engine engine;
    Check check;
    GameObject* canvas = nullptr;
    PopUpManager* manager = nullptr;
    GameObject *settings = nullptr, *stats = nullptr, *calendar = nullptr;
    int quits = 0;
};

// The same window is reused for all four directions, so each pass has to end hidden and with an
// empty stack before the next Show.
TEST_F(WindowStack, SlidesInFromEachSideOverFourTenthsOfASecondAndOutTheSameWay) {
    struct Case {
        Direction direction;
        Vector2 start;
    };
    for (Case c : {Case{Direction::FromLeft, {-2000, 0}}, Case{Direction::FromRight, {2000, 0}},
                   Case{Direction::FromDown, {0, -2000}}, Case{Direction::FromUp, {0, 2000}}}) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        manager->Show(settings, c.direction);
        EXPECT_EQ(At(settings), c.start);
        EXPECT_TRUE(settings->ActiveSelf());
        Frame(12); // 0.2 s: half way
        // A slide of 2000 units in 24 frames covers about 83 per frame at even speed, so a
        // tolerance of 60 is less than one frame of travel. The axis that does not move is held to
        // within 60 of zero.
        EXPECT_NEAR(At(settings).x, c.start.x / 2, 60);
        EXPECT_NEAR(At(settings).y, c.start.y / 2, 60);
        // 12 + 13 = 25 frames, one more than the 24 that make 0.4 s, so rounding in the summed
        // time cannot leave the slide just short of its end.
        Frame(13);
        EXPECT_EQ(At(settings), Vector2(0, 0));
        manager->Close();
        // Half way out the window must still be active: it is hidden when the slide ends, not when
        // Close is called.
        Frame(12);
        EXPECT_TRUE(settings->ActiveSelf());
        Frame(13);
        EXPECT_FALSE(settings->ActiveSelf());
        EXPECT_EQ(Count(), 0);
    }
}

// No frame is stepped here, so both the showing and the closing have to be finished when the calls
// return.
TEST_F(WindowStack, ACentralWindowShowsInPlaceAndClosesAtOnce) {
    manager->Show(calendar, Direction::Central);
    EXPECT_FALSE(manager->Animator().IsAnimating());
    EXPECT_EQ(At(calendar), Vector2(0, 0));
    manager->Close();
    EXPECT_FALSE(calendar->ActiveSelf());
    EXPECT_EQ(Count(), 0);
}

// The first Close starts the top window sliding out. The second finds it still moving, hides it at
// once and starts the window below. The checks after the two calls run before any frame, so this
// happens inside Close itself.
TEST_F(WindowStack, TwoQuickClosesHideTheTopAndStartTheOneBelow) {
    manager->Show(settings, Direction::FromLeft);
    Frame(30);
    manager->Show(stats, Direction::FromDown);
    Frame(30);
    manager->Close();
    manager->Close();
    EXPECT_FALSE(stats->ActiveSelf());
    EXPECT_TRUE(settings->ActiveSelf());
    EXPECT_TRUE(manager->Animator().IsAnimating());
    Frame(30);
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_EQ(Count(), 0);
}

TEST_F(WindowStack, AnOpeningDuringASlideHidesTheSlidingWindow) {
    manager->Show(settings, Direction::FromLeft);
    // Five frames are about 0.08 s of the 0.4 s slide, so the first window is still on its way in
    // when the second opens. It is then hidden and leaves the stack, which is why the count is 1
    // and not 2.
    Frame(5);
    manager->Show(stats, Direction::FromDown);
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_EQ(Count(), 1);
}

TEST_F(WindowStack, BackKeyClosesOnlyWindowsReallyOpenAndQuitsOnlyWithNoneOpen) {
    // The same window twice is one window: one back press closes it, the next quits.
    manager->Show(settings, Direction::FromLeft);
    manager->Show(settings, Direction::FromLeft);
    Frame(30);
    EXPECT_EQ(Count(), 1);
    Back();
    Frame(30);
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_EQ(quits, 0);
    Back();
    EXPECT_EQ(quits, 1);
}

// For these windows the key is swallowed: it neither closes the window nor reaches the quit
// action, while Close() called from code still works.
TEST_F(WindowStack, BackKeyLeavesWindowsThatBackMayNotCloseAndDoesNotQuitUnderThem) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    std::vector<Case> cases = {
        {"dialog",
         [this] {
             manager->ShowDialog("txt_header_newgame", "txt_info_newgame", {{"txt_newgame", 1, {}}});
         }},
        {"result", [this] { manager->ShowResult({}); }},
        {"win", [this] { manager->ShowWin({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Frame(30);
        Back();
        // With the 30 frames before the key and the 2 inside Back(), 62 frames have passed, about
        // 1.03 s. That is well short of the four seconds after which the win window closes by
        // itself.
        Frame(30);
        EXPECT_EQ(Count(), 1);
        EXPECT_EQ(quits, 0);
        manager->Close();
        Frame(30);
        EXPECT_EQ(Count(), 0);
    }
}

// The top window alone decides what the key does: the settings window may be closed, so it goes,
// and the dialog under it stays.
TEST_F(WindowStack, BackKeyClosesASettingsWindowOpenedOverADialog) {
    manager->ShowDialog("h", "i", {});
    Frame(30);
    manager->Show(settings, Direction::FromLeft);
    Frame(30);
    Back();
    Frame(30);
    EXPECT_FALSE(settings->ActiveSelf());
    EXPECT_TRUE(manager->DialogWindow()->ActiveSelf());
    EXPECT_EQ(quits, 0);
}

TEST_F(WindowStack, AWindowOpenedLaterLiesOverTheOnesBelowIt) {
    // The dialog is made before the caller's windows; opened over one of them it still lies on top.
    manager->Show(stats, Direction::Central);
    manager->ShowDialog("h", "i", {});
    // The dialog exists before the test's windows are made, so its sibling index would be the
    // lower one unless opening a window moved it to the end.
    EXPECT_GT(manager->DialogWindow()->SiblingIndex(), stats->SiblingIndex());
}

// The dialog and the result window share this layout, a Buttons row inside a Panel, so one helper
// serves both.
GameObject* ButtonsOf(GameObject* window) {
    return window->FindChild("Panel")->FindChild("Buttons");
}

// Leaves out children that are hidden or marked destroyed, so the tests count the buttons on show
// however the row gets rid of its old ones.
std::vector<GameObject*> Live(GameObject* row) {
    std::vector<GameObject*> out;
    for (GameObject* c : row->Children())
        if (c->ActiveSelf() && !c->IsDestroyed()) out.push_back(c);
    return out;
}

TEST_F(WindowStack, ADialogOpenedTwiceShowsOnlyTheSecondButtons) {
    manager->ShowDialog("a", "b", {{"One", 1, {}}, {"Two", 2, {}}});
    Frame();
    manager->Close();
    Frame(30);
    manager->ShowDialog("c", "d", {{"Three", 1, {}}});
    Frame();
    auto buttons = Live(ButtonsOf(manager->DialogWindow()));
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(ButtonLabel(buttons[0]), "Three");
    // The number in a button's description picks its colour: the 1 given with "Three" must come
    // out as ButtonColor(1).
    EXPECT_EQ(buttons[0]->GetComponent<Image>()->GetColor(), ButtonColor(1));
}

TEST_F(WindowStack, AWindowButtonRunsItsActionOnlyWhenTheHumanCheckPasses) {
    for (bool pass : {true, false}) {
        SCOPED_TRACE(pass);
        // The manager was given a pointer to this same object in SetUp, so the change takes effect
        // without building it again.
        check.pass = pass;
        int pressed = 0;
        manager->ShowResult({"",
                             true,
                             {{"10", "20"}, {"00:30", "00:20"}, {"40", "50"}},
                             {{"txt_newgame", 2, [&pressed] { ++pressed; }}}});
        Frame();
        auto buttons = Live(ButtonsOf(manager->ResultWindow()));
        ASSERT_EQ(buttons.size(), 1u);
        buttons[0]->GetComponent<Button>()->onClick.Raise();
        EXPECT_EQ(pressed, pass ? 1 : 0);
        manager->Close();
        Frame(30);
    }
}

TEST_F(WindowStack, TheResultWindowShowsCurrentAndBestValues) {
    // The pairs are score, time and moves, each with the current value first. All six texts
    // differ, so two swapped fields would fail the test.
    manager->ShowResult({"", true, {{"120", "300"}, {"01:05", "00:58"}, {"87", "80"}}, {}});
    GameObject* panel = manager->ResultWindow()->FindChild("Panel");
    auto text = [panel](const char* name) { return panel->FindChild(name)->GetComponent<Text>()->GetText(); };
    EXPECT_EQ(text("CurrentScore"), "120");
    EXPECT_EQ(text("BestScore"), "300");
    EXPECT_EQ(text("CurrentTime"), "01:05");
    EXPECT_EQ(text("BestTime"), "00:58");
    EXPECT_EQ(text("CurrentMoves"), "87");
    EXPECT_EQ(text("BestMoves"), "80");
}

TEST_F(WindowStack, TheResultWindowIsSmallerInLandscape) {
    manager->ShowResult({});
    struct Case {
        int width, height;
        float scale;
    };
    // The landscape case comes twice so that the way back from portrait is covered too, not just
    // the first switch.
    for (Case c : {Case{1000, 800, 0.7f}, Case{800, 1000, 1.0f}, Case{1000, 800, 0.7f}}) {
        UiSystem::Of(engine).GetInput().PushResize(c.width, c.height);
        Frame(2);
        EXPECT_EQ(RectTransform::Ensure(*manager->ResultWindow()->FindChild("Panel")).LocalScale(),
                  Vector2(c.scale, c.scale));
    }
}

TEST_F(WindowStack, TheWinEffectClosesAfterFourSecondsAndRunsItsAction) {
    int closed = 0;
    manager->ShowWin([&closed] { ++closed; });
    // 180 frames are 3 s, so the window must still be up. The next 70 bring the total to 250
    // frames, about 4.17 s, just past the four seconds.
    Frame(60 * 3);
    EXPECT_TRUE(manager->WinWindow()->ActiveSelf());
    EXPECT_EQ(closed, 0);
    Frame(70);
    EXPECT_FALSE(manager->WinWindow()->ActiveSelf());
    EXPECT_EQ(closed, 1);
    // Five more seconds show that the action runs once and is not repeated by a timer left
    // running.
    Frame(300);
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace screens

/*
 * Pointer gestures are played against overlapping boxes, and the order in which handlers receive
 * them is compared as a list of strings. Recorder components write entries such as "down:Over"
 * into one shared log, so a single comparison covers who was called, in what order, and who was
 * not called. Raycasts are checked first, since they decide the target; then come taps, drags,
 * several pointers, destroyed targets and throwing handlers. The last test runs without the
 * fixture and follows the UI system across scene loads.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

using Log = std::vector<std::string>;

class EventTest : public UiFixture {
public:
    void SetUp() override {
        UiFixture::SetUp();
        // Two overlapping boxes: "Under" first, "Over" later in draw order, so on top.
        under = Box("Under", nullptr, 100, 100, 200, 200);
        // "Under" spans 100 to 300 and "Over" 150 to 350 on both axes, so the probe point (200,
        // 200) lies in both.
        over = Box("Over", nullptr, 150, 150, 200, 200);
        under->AddComponent<Recorder>(&log);
        over->AddComponent<Recorder>(&log);
    }
    // Screen point in the overlap, in window coordinates.
    static constexpr float X = 200, Y = 200; // screen coordinates

    // Hits come topmost first, so the front one names the target; an empty result reads as "none".
    std::string TopAt(float x, float yScreen) {
        const auto hits = ui->RaycastAll({x, yScreen});
        return hits.empty() ? "none" : hits.front().gameObject->Name();
    }

    Log log;
    GameObject* under = nullptr;
    GameObject* over = nullptr;
};

// Each case changes one thing about the two boxes and then asks which is hit at the probe point.
// "Under" as the answer means that "Over" was skipped or outranked, not that the ray stopped at
// it.
TEST_F(EventTest, RaycastFindsTheTopmostTarget) {
    struct Case {
        const char* name;
        std::function<void(EventTest&)> setup;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"later sibling is on top", [](EventTest&) {}, "Over"},
        {"inactive node is skipped", [](EventTest& t) { t.over->SetActive(false); }, "Under"},
        {"inactive parent hides the child",
         [](EventTest& t) {
             // The holder has its anchor and pivot at the canvas corner and no offset, so "Over"
             // still covers the probe point inside it. Only the holder's state can then change the
             // result.
             GameObject* holder = t.Node("Holder").Anchor({0, 0}).Pivot({0, 0}).Size({1000, 800});
             RectTransform::Of(t.over)->SetParent(RectTransform::Of(holder), true);
             holder->SetActive(false);
         },
         "Under"},
        {"group that does not block raycasts lets touches through",
         [](EventTest& t) { t.over->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Under"},
        {"group on a parent counts for the children",
         [](EventTest& t) {
             GameObject* holder = t.Node("Holder").Anchor({0, 0}).Pivot({0, 0}).Size({1000, 800});
             RectTransform::Of(t.over)->SetParent(RectTransform::Of(holder), true);
             holder->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         "Under"},
        {"ignoreParentGroups restores blocking",
         [](EventTest& t) {
             GameObject* holder = t.Node("Holder").Anchor({0, 0}).Pivot({0, 0}).Size({1000, 800});
             RectTransform::Of(t.over)->SetParent(RectTransform::Of(holder), true);
             holder->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             // The nearer group cuts off the holder's blocksRaycasts = false and blocks by its own
             // default.
             t.over->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
         },
         "Over"},
        {"transparent but blocking group is still hit",
         [](EventTest& t) {
             // Neither alpha nor interactable takes part in the hit test; of the group's settings
             // tried here, only blocksRaycasts lets a touch through.
             auto* g = t.over->AddComponent<CanvasGroup>();
             g->alpha = 0;
             g->interactable = false;
         },
         "Over"},
        {"not a raycast target", [](EventTest& t) { t.over->GetComponent<Image>()->raycastTarget = false; }, "Under"},
        {"disabled graphic", [](EventTest& t) { t.over->GetComponent<Image>()->SetEnabled(false); }, "Under"},
        {"moved first in sibling order", [](EventTest& t) { RectTransform::Of(t.over)->SetAsFirstSibling(); }, "Under"},
        {"higher canvas sorting order wins",
         [](EventTest& t) {
             GameObject* top = t.engine.CreateObject("TopCanvas");
             top->AddComponent<Canvas>()->sortingOrder = 5;
             // This 50 × 50 box at (100, 100) stops short of the probe point, so the hit has to
             // come from "Under" itself, which moves to the higher canvas below.
             GameObject* u = t.Box("UnderOnTop", top, 100, 100, 50, 50);
             (void)u;
             RectTransform::Of(t.under)->SetParent(RectTransform::Of(top), true);
         },
         "Under"},
        {"masked outside its viewport",
         [](EventTest& t) {
             // The viewport covers 300 to 500 on both axes, so the probe point at 200 is outside
             // the mask even though the box under it reaches there.
             GameObject* viewport =
                 t.Node("Viewport").Anchor({0, 0}).Pivot({0, 0}).Position({300, 300}).Size({200, 200});
             viewport->AddComponent<RectMask2D>();
             RectTransform::Of(t.over)->SetParent(RectTransform::Of(viewport), true);
         },
         "Under"},
    };
    for (const Case& c : cases) {
        // Fresh boxes for every case.
        log.clear();
        Rebuild();
        c.setup(*this);
        // The changes are made between frames, so one frame runs before the ray is cast.
        Frame();
        EXPECT_EQ(TopAt(X, 200), c.expected) << c.name;
    }
    // Both boxes start at 100 or beyond, so (10, 10) hits neither.
    EXPECT_EQ(TopAt(10, 10), "none");
}

TEST_F(EventTest, TapIsDownUpClickOnTheTopmostTarget) {
    Down(X, Y);
    Up(X, Y);
    EXPECT_EQ(log, (Log{"down:Over", "up:Over", "click:Over"}));
}

// The pressed object still gets its up wherever the pointer is released, but a click needs the
// release to be over it.
TEST_F(EventTest, ReleaseElsewhereIsNoClick) {
    ui->GetEventSystem().pixelDragThreshold = 100000; // keep it a press, not a drag
    Down(X, Y);
    Move(900, 100);
    Up(900, 100);
    EXPECT_EQ(log, (Log{"down:Over", "up:Over"}));
}

TEST_F(EventTest, SmallMovesStayATapAndLargerOnesDrag) {
    ui->GetEventSystem().pixelDragThreshold = 10;
    Down(X, Y);
    Move(X + 6, Y + 6); // 8.5 pixels: below the threshold
    Up(X + 6, Y + 6);
    EXPECT_EQ(log, (Log{"down:Over", "up:Over", "click:Over"}));

    log.clear();
    Down(X, Y);
    // Reaching the threshold is enough: a move of exactly 10 sends begin and the first drag
    // together. The move to X + 30 sends the second drag.
    Move(X + 10, Y); // exactly the threshold
    Move(X + 30, Y);
    Up(X + 30, Y);
    // The same object takes press and drag: it gets its up and (released over it) the engine's click
    // as well; what a drag means is the handler's business.
    EXPECT_EQ(log, (Log{"down:Over", "begin:Over", "drag:Over", "drag:Over", "up:Over", "click:Over", "end:Over"}));
    EXPECT_EQ(over->GetComponent<Recorder>()->lastDragPosition, (Vector2{X + 30, Y}));
}

TEST_F(EventTest, DragThresholdFollowsTheDensity) {
    ui->GetInput().SetDpi(480);
    auto& es = ui->GetEventSystem();
    // The scaled value replaces the one it was computed from, so this must be done once: 10
    // becomes 30 at 480 dpi, and a second pass would scale the 30 again.
    es.pixelDragThreshold = DragThresholdForDpi(es.pixelDragThreshold, ui->GetInput().Dpi());
    EXPECT_EQ(es.pixelDragThreshold, 30);
    Down(X, Y);
    Move(X + 20, Y); // would be a drag at 160 dpi
    EXPECT_EQ(log, (Log{"down:Over"}));
    // 31 pixels from the press is past the threshold of 30. Distance counts from the press point,
    // not from the last move, which was only 11 pixels away.
    Move(X + 31, Y);
    EXPECT_EQ(log, (Log{"down:Over", "begin:Over", "drag:Over"}));
    Up(X + 31, Y);
}

// A button inside a scroll view: the press goes to the button, the drag to the view.
class PressOnly : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    // The log is borrowed and must outlive the component's last event.
    explicit PressOnly(Log* log) : _log(log) {}
    void OnPointerDown(PointerEventData&) override { _log->push_back("down:button"); }
    void OnPointerUp(PointerEventData&) override { _log->push_back("up:button"); }
    void OnPointerClick(PointerEventData&) override { _log->push_back("click:button"); }

private:
    Log* _log;
};

// The button covers x 550 to 650 and y 150 to 200, so the press at (600, 175) lands on it and
// stops there: the view logs no down. It has no drag handler, so the first move of 20 pixels
// starts a drag on the view. The button gets its up at that moment, between begin and the first
// drag, and nothing at the real release, so no click follows.
TEST_F(EventTest, DragByAnotherObjectCancelsTheClick) {
    GameObject* view = Box("View", nullptr, 500, 100, 400, 400);
    view->AddComponent<Recorder>(&log);
    GameObject* button = Box("Button", view, 50, 50, 100, 50);
    button->AddComponent<PressOnly>(&log);
    Down(600, 175);
    Move(600, 195);
    Move(600, 215);
    Up(600, 215);
    EXPECT_EQ(log, (Log{"down:button", "begin:View", "up:button", "drag:View", "drag:View", "end:View"}));

    // The same press without a move ends in a click, so the cancelled gesture left nothing behind.
    log.clear();
    Down(600, 175);
    Up(600, 175);
    EXPECT_EQ(log, (Log{"down:button", "up:button", "click:button"}));
}

TEST_F(EventTest, HandlersAreFoundUpTheHierarchy) {
    // The picture is a child; the handler sits on the card object above it.
    GameObject* card = Node("Card").Anchor({0, 0}).Pivot({0, 0}).Position({600, 500}).Size({100, 150});
    card->AddComponent<Recorder>(&log);
    Box("Face", card, 0, 0, 100, 150);
    Down(650, 550);
    Up(650, 550);
    EXPECT_EQ(log, (Log{"down:Card", "up:Card", "click:Card"}));
}

// Pointer 2 goes down at (700, 700), where there is no box, so it raises the touch count but adds
// nothing to the log. Pointer 1 still completes its own tap.
TEST_F(EventTest, TouchesAreCountedAndEachPointerIsTrackedAlone) {
    Down(X, Y, 1);
    Down(700, 700, 2);
    EXPECT_EQ(ui->GetInput().TouchCount(), 2);
    Up(X, Y, 1);
    Up(700, 700, 2);
    EXPECT_EQ(ui->GetInput().TouchCount(), 0);
    EXPECT_EQ(log, (Log{"down:Over", "up:Over", "click:Over"}));
}

TEST_F(EventTest, ADestroyedTargetDuringTheGestureIsSafe) {
    Down(X, Y);
    engine.Destroy(over);
    Frame();
    // The pointer is now at (240, 200), still above "Under", which gets no events either: a
    // gesture is not handed to another object midway.
    Move(X + 40, Y);
    Up(X + 40, Y);
    EXPECT_EQ(log, (Log{"down:Over"}));
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

// Fails on each press, standing next to the Recorder on the same object.
class Throwing : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
};

// The exception ends up as exactly one log line carrying its message. The gesture goes on after
// it, with up and click still delivered.
TEST_F(EventTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    // Declared before the sink, so the vector outlives the callback that writes to it.
    std::vector<std::string> lines;
    ScopedLogSink sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    over->AddComponent<Throwing>();
    Down(X, Y);
    Up(X, Y);
    EXPECT_EQ(log, (Log{"down:Over", "up:Over", "click:Over"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(UiSystemScenes, SurvivesSceneLoadsWhileSceneCanvasesGo) {
    Engine engine;
    engine.AddScene("A", [](Engine& e) { e.CreateObject("CanvasA")->AddComponent<Canvas>(); });
    engine.AddScene("B", [](Engine& e) { e.CreateObject("CanvasB")->AddComponent<Canvas>(); });
    // Fetched before a scene is loaded and kept as a reference, which is only valid if scene loads
    // leave the UI system in place. The address comparison after the second load checks this.
    UiSystem& ui = UiSystem::Of(engine);
    engine.LoadScene("A");
    engine.Step(1.0 / 60);
    ASSERT_EQ(ui.RootCanvases().size(), 1u);
    EXPECT_EQ(ui.RootCanvases()[0]->GetGameObject().Name(), "CanvasA");
    // Loading B takes CanvasA away, so after a step the list holds CanvasB alone, with no entry
    // left for the old canvas.
    engine.LoadScene("B");
    engine.Step(1.0 / 60);
    EXPECT_EQ(&UiSystem::Of(engine), &ui);
    ASSERT_EQ(ui.RootCanvases().size(), 1u);
    EXPECT_EQ(ui.RootCanvases()[0]->GetGameObject().Name(), "CanvasB");
    EXPECT_EQ(EventSystem::Current(engine), &ui.GetEventSystem());
}

} // namespace
} // namespace uitest

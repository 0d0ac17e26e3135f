#include "UiFixture.h"

#include <functional>

namespace uitest {
namespace {

// Runs a function in Update (the game's own changes during a frame).
class OnUpdate : public Component {
public:
    explicit OnUpdate(std::function<void()> f) : _f(std::move(f)) {}
    void Update() override {
        if (_f) _f();
    }

private:
    std::function<void()> _f;
};

// Notes what a function sees when the frame is drawn.
class AtRender : public RenderBackend {
public:
    explicit AtRender(std::function<void()> f) : _f(std::move(f)) {}
    void Render(Engine&) override { _f(); }

private:
    std::function<void()> _f;
};

// A layout element of the game's own whose sizes the fingerprint cannot see.
class CustomElement : public Component, public ILayoutElement {
public:
    float width = 50;
    float PreferredWidth() const override { return width; }
};

// A row (horizontal group, children sized by their preferred widths) of two children.
class LayoutRebuildTest : public UiFixture {
public:
    void SetUp() override {
        UiFixture::SetUp();
        row = Node("Row").Anchor({0, 0}).Pivot({0, 0}).Size({400, 40});
        group = row->AddComponent<HorizontalLayoutGroup>();
        group->childForceExpandWidth = false;
        first = Box("First", row, 0, 0, 1, 1);
        element = first->AddComponent<LayoutElement>();
        element->preferredWidth = 100;
        second = Box("Second", row, 0, 0, 1, 1);
        second->AddComponent<LayoutElement>()->preferredWidth = 100;
        Frame();
    }

    // The second child's left edge in the row.
    float SecondLeft() const { return RectTransform::Of(second)->GetWorldCorners()[0].x; }
    std::uint64_t Rebuilds() const { return ui->Layouts().RebuildCount(); }

    GameObject* row = nullptr;
    HorizontalLayoutGroup* group = nullptr;
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    LayoutElement* element = nullptr;
};

// A change made during Update is laid out before that frame is drawn, once.
TEST_F(LayoutRebuildTest, ChangesInsideALayoutAreLaidOutBeforeTheFrameIsDrawn) {
    struct Case {
        const char* name;
        std::function<void(LayoutRebuildTest&)> change;
        float secondLeft;
    };
    const Case cases[] = {
        {"preferred width of a child", [](LayoutRebuildTest& t) { t.element->preferredWidth = 150; }, 150},
        {"group spacing", [](LayoutRebuildTest& t) { t.group->spacing = 30; }, 130},
        {"group padding",
         [](LayoutRebuildTest& t) {
             t.group->padding = {20, 0, 0, 0};
         },
         120},
        {"child deactivated", [](LayoutRebuildTest& t) { t.first->SetActive(false); }, 0},
        {"element disabled", [](LayoutRebuildTest& t) { t.element->SetEnabled(false); }, 0},
        {"text of a child",
         [](LayoutRebuildTest& t) {
             t.element->SetEnabled(false);
             auto* text = t.first->AddComponent<Text>();
             text->SetFontSize(20);
             text->SetText("Hello");
         },
         0}, // not checked: the fixed metrics decide the width (see below)
        {"child added",
         [](LayoutRebuildTest& t) {
             GameObject* extra = t.Box("Extra", t.row, 0, 0, 1, 1);
             extra->AddComponent<LayoutElement>()->preferredWidth = 60;
             RectTransform::Of(extra)->SetAsFirstSibling();
         },
         160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        SetUp();
        const float before = SecondLeft();
        ASSERT_FLOAT_EQ(before, 100);
        float seen = -1;
        // On an object of its own: a component added to a layout node is a change of its layout.
        engine.CreateObject("Game")->AddComponent<OnUpdate>([&, done = false]() mutable {
            if (!done) c.change(*this);
            done = true;
        });
        AtRender render([&] { seen = SecondLeft(); });
        engine.AddRenderBackend(&render);
        const std::uint64_t rebuilds = Rebuilds();
        Frame();
        engine.RemoveRenderBackend(&render);
        if (std::string(c.name) == "text of a child") {
            const float expected = LayoutUtility::GetPreferredSize(*RectTransform::Of(first), 0);
            EXPECT_GT(expected, 0);
            EXPECT_FLOAT_EQ(seen, expected);
        } else {
            EXPECT_FLOAT_EQ(seen, c.secondLeft);
        }
        EXPECT_EQ(Rebuilds(), rebuilds + 1);
        // Nothing changes afterwards: no more layout work.
        Frame();
        EXPECT_EQ(Rebuilds(), rebuilds + 1);
    }
}

TEST_F(LayoutRebuildTest, MovingNodesOutsideALayoutCostsNoLayoutWork) {
    GameObject* card = Box("Card", nullptr, 0, 0, 120, 170);
    float x = 0;
    card->AddComponent<OnUpdate>([&] {
        x += 7;
        auto& rt = *RectTransform::Of(card);
        rt.SetAnchoredPosition({x, x});
        rt.SetLocalRotation(x);
        rt.SetSizeDelta({120 + x, 170}); // even a size change: the card takes part in no layout
    });
    const std::uint64_t rebuilds = Rebuilds();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Rebuilds(), rebuilds);
    EXPECT_FLOAT_EQ(RectTransform::Of(card)->AnchoredPosition().x, 35);
}

// An animation moving a child of a group keeps it where it put it (the layout does not run for a
// change of position), until the layout itself changes.
TEST_F(LayoutRebuildTest, AnimatedChildOfAGroupIsNotPulledBack) {
    float y = 0;
    auto* animation = engine.CreateObject("Animation")->AddComponent<OnUpdate>([&] {
        y -= 5;
        RectTransform::Of(second)->SetAnchoredPosition({100 + y, y});
    });
    const std::uint64_t rebuilds = Rebuilds();
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FLOAT_EQ(RectTransform::Of(second)->AnchoredPosition().y, -20);
    EXPECT_FLOAT_EQ(RectTransform::Of(second)->AnchoredPosition().x, 80);
    EXPECT_EQ(Rebuilds(), rebuilds);
    // The first child grows: the group places the second child again.
    animation->SetEnabled(false);
    element->preferredWidth = 120;
    Frame();
    EXPECT_FLOAT_EQ(SecondLeft(), 120);
}

TEST_F(LayoutRebuildTest, ResizeLaysOutEveryRoot) {
    // A second root of fixed size, whose rectangle the resize does not change.
    GameObject* column = Node("Column").Anchor({0, 0}).Pivot({0, 0}).Position({500, 0}).Size({100, 300});
    column->AddComponent<VerticalLayoutGroup>();
    Box("Cell", column, 0, 0, 1, 1);
    Frame();
    const std::uint64_t rebuilds = Rebuilds();
    Frame();
    EXPECT_EQ(Rebuilds(), rebuilds);
    ui->GetInput().PushResize(800, 1000);
    Frame();
    EXPECT_EQ(Rebuilds(), rebuilds + 2);
    // A scale change of the canvas also counts as a resize.
    canvasObject->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    canvasObject->GetComponent<CanvasScaler>()->scaleFactor = 2;
    Frame();
    EXPECT_EQ(Rebuilds(), rebuilds + 4);
    Frame();
    EXPECT_EQ(Rebuilds(), rebuilds + 4);
}

TEST_F(LayoutRebuildTest, MarkedLayoutIsRebuiltForChangesItCannotSee) {
    auto* custom = first->AddComponent<CustomElement>();
    custom->width = 100;
    element->SetEnabled(false);
    Frame();
    ASSERT_FLOAT_EQ(SecondLeft(), 100);
    custom->width = 140;
    Frame();
    EXPECT_FLOAT_EQ(SecondLeft(), 100); // unseen until marked
    MarkLayoutForRebuild(*first);
    Frame();
    EXPECT_FLOAT_EQ(SecondLeft(), 140);
}

} // namespace
} // namespace uitest

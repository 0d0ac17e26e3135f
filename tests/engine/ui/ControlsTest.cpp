#include "UiFixture.h"

namespace uitest {
namespace {

using ControlsTest = UiFixture;

TEST_F(ControlsTest, ButtonClicksOnlyWhileInteractable) {
    GameObject* panel = Node("Panel").Anchor({0, 0}).Pivot({0, 0}).Size({1000, 800});
    GameObject* b = Box("Button", panel, 100, 100, 200, 80);
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    auto tap = [&] {
        Down(150, 150);
        Up(150, 150);
    };

    tap();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    tap();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false; // still hit, but the button ignores it
    tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui->RaycastAll({150, 150}).front().gameObject, b);
    group->interactable = true;
    tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, PressTintIsSeparateFromTheColour) {
    GameObject* b = Box("Button", nullptr, 100, 100, 200, 80);
    auto* image = b->GetComponent<Image>();
    image->SetColor({1, 0, 0, 1});
    b->AddComponent<Button>();
    Down(150, 150);
    EXPECT_EQ(image->TransitionTint(), (ColorBlock{}.pressedColor));
    EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 1}));
    Up(150, 150);
    EXPECT_EQ(image->TransitionTint(), Color::White());
}

TEST_F(ControlsTest, ToggleFlipsAndShowsItsMark) {
    GameObject* t = Box("Toggle", nullptr, 100, 100, 50, 50);
    GameObject* mark = Box("Mark", t, 10, 10, 30, 30);
    auto* toggle = t->AddComponent<Toggle>();
    toggle->SetTargetGraphic(t->GetComponent<Image>());
    toggle->SetGraphic(mark->GetComponent<Image>());
    std::vector<bool> seen;
    toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(mark->ActiveSelf());
    Down(110, 110);
    Up(110, 110);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(mark->ActiveSelf());
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_EQ(seen, (std::vector<bool>{true}));
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
    GameObject* holder = Node("Group").Anchor({0, 0}).Pivot({0, 0}).Size({1000, 800});
    auto* group = holder->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        GameObject* t = Box("T" + std::to_string(i), holder, 100.0f + 100 * static_cast<float>(i), 100, 50, 50);
        toggles.push_back(t->AddComponent<Toggle>());
        toggles.back()->SetGroup(group);
    }
    toggles[0]->SetIsOn(true);
    Down(210, 110);
    Up(210, 110);
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());
    Down(210, 110); // tapping the one that is on keeps it on
    Up(210, 110);
    EXPECT_TRUE(toggles[1]->IsOn());
}

TEST_F(ControlsTest, InputFieldTakesTextWhileFocused) {
    GameObject* f = Box("Field", nullptr, 100, 100, 300, 60);
    GameObject* label = Node("Label", f).Anchors({0, 0}, {1, 1}).Size({0, 0});
    auto* text = label->AddComponent<Text>();
    GameObject* hint = Node("Hint", f).Anchors({0, 0}, {1, 1}).Size({0, 0});
    auto* placeholder = hint->AddComponent<Text>();
    auto* field = f->AddComponent<InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    field->characterLimit = 5;
    std::vector<std::string> ended;
    field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });

    ui->GetInput().PushText("ignored"); // not focused yet
    Frame();
    EXPECT_EQ(field->GetText(), "");
    Down(150, 120);
    Up(150, 120);
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(ui->GetEventSystem().WantsTextInput());
    ui->GetInput().PushText("Zo\xC3\xA9"); // UTF-8
    Frame();
    EXPECT_EQ(text->GetText(), "Zo\xC3\xA9");
    EXPECT_FALSE(hint->ActiveSelf());
    // The caret stands after the third code point (7 units each at the default size 14) and blinks.
    GameObject* caret = label->FindChild("Caret");
    ASSERT_NE(caret, nullptr);
    EXPECT_TRUE(caret->ActiveSelf());
    EXPECT_NEAR(RectTransform::Of(caret)->AnchoredPosition().x, 21, 1e-3);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(caret->ActiveSelf());
    ui->GetInput().PushText("abcdef");
    Frame();
    EXPECT_EQ(field->GetText(), "Zo\xC3\xA9"
                                "ab"); // five code points
    ui->GetInput().PushKeyDown(KeyCode::Backspace);
    Frame();
    EXPECT_EQ(field->GetText(), "Zo\xC3\xA9"
                                "a");
    // A press elsewhere ends the edit.
    Down(900, 700);
    Up(900, 700);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(ui->GetEventSystem().WantsTextInput());
    EXPECT_FALSE(caret->ActiveSelf());
    EXPECT_EQ(ended, (std::vector<std::string>{"Zo\xC3\xA9"
                                               "a"}));
    field->SetText("");
    EXPECT_TRUE(hint->ActiveSelf());
}

class ScrollTest : public UiFixture {
public:
    void SetUp() override {
        UiFixture::SetUp();
        view = Box("View", nullptr, 100, 100, 200, 300);
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->inertia = false;
        content = Node("Content", view).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size({0, 1000});
        scroll->SetContent(RectTransform::Of(content));
        button = Box("Item", content, 10, 900, 180, 80); // near the top of the content
        button->AddComponent<Button>()->onClick.Add([this] { ++clicks; });
        Frame();
    }
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    GameObject* button = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;
};

TEST_F(ScrollTest, DragMovesTheContentWithinRange) {
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-3); // at the top
    Down(200, 250);
    Move(200, 280);
    Move(200, 350);
    Up(200, 350);
    // The drag counts from where it began (past the threshold, at 280), not from the press.
    EXPECT_NEAR(RectTransform::Of(content)->AnchoredPosition().y, 70, 1e-3);
    EXPECT_EQ(clicks, 0);
    // Dragging down past the top stops at the top.
    Down(200, 250);
    Move(200, 200);
    Move(200, 0);
    Up(200, 0);
    EXPECT_NEAR(RectTransform::Of(content)->AnchoredPosition().y, 0, 1e-3);
    // And up past the bottom stops at the bottom (content 1000, view 300).
    Down(200, 110);
    Move(200, 150);
    Move(200, 1500);
    Up(200, 1500);
    EXPECT_NEAR(RectTransform::Of(content)->AnchoredPosition().y, 700, 1e-3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-3);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(RectTransform::Of(content)->AnchoredPosition().y, 350, 1e-3);
}

TEST_F(ScrollTest, ItemsAreClippedAndTappable) {
    // The content's top is the view's top (screen 400), so the item lies at screen 320..400.
    Down(150, 350);
    Up(150, 350);
    EXPECT_EQ(clicks, 1);
    // Scrolled out of the view it can no longer be hit, even where it still lies on screen.
    RectTransform::Of(content)->SetAnchoredPosition({0, 200});
    Frame();
    const auto corners = RectTransform::Of(button)->GetWorldCorners();
    EXPECT_GT(corners[1].y, 400); // partly above the view
    Down(150, 560);
    Up(150, 560);
    EXPECT_EQ(clicks, 1);
    // Its drawing is clipped to the view.
    bool found = false;
    for (const UiDrawItem& item : ui->BuildDrawList()) {
        if (item.node != button) continue;
        found = true;
        ASSERT_TRUE(item.clipped);
        EXPECT_EQ(item.clipRect, (Rect{100, 800 - 400, 200, 300}));
    }
    EXPECT_TRUE(found);
}

TEST_F(ScrollTest, WheelScrollsDown) {
    scroll->scrollSensitivity = 40;
    ui->GetInput().PushPointerMove(0, 200, 800 - 250);
    ui->GetInput().PushScroll(0, -1); // wheel towards the user: see what lies below
    Frame();
    EXPECT_NEAR(RectTransform::Of(content)->AnchoredPosition().y, 40, 1e-3);
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

TEST_F(ScrollTest, ElasticPullResistsAndSpringsBack) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Down(200, 250);
    Move(200, 200); // the drag begins here
    Move(200, 100); // pulled down by 100 past the top
    const float pulled = RectTransform::Of(content)->AnchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100); // it follows with resistance
    Up(200, 100);
    for (int i = 0; i < 60; ++i) Frame(); // one second
    EXPECT_NEAR(RectTransform::Of(content)->AnchoredPosition().y, 0, 0.5);
}

TEST_F(ScrollTest, InertiaCarriesOnAndStopsAtTheEdge) {
    scroll->inertia = true;
    Down(200, 110);
    for (int y = 130; y <= 330; y += 20) Move(200, static_cast<float>(y)); // a quick upward flick
    const float released = RectTransform::Of(content)->AnchoredPosition().y;
    Up(200, 330);
    Frame();
    Frame();
    EXPECT_GT(RectTransform::Of(content)->AnchoredPosition().y, released);
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_LE(RectTransform::Of(content)->AnchoredPosition().y, 700.001f);
    EXPECT_EQ(scroll->Velocity(), Vector2{});
}

} // namespace
} // namespace uitest

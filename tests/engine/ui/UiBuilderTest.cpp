#include "UiFixture.h"

namespace uitest {
namespace {

using UiBuilderTest = UiFixture;

// A node's rectangle on the screen: lower-left corner and size.
Rect ScreenRect(GameObject* o) {
    const auto corners = RectTransform::Of(o)->GetWorldCorners();
    return Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
}

void ExpectRect(GameObject* o, Rect expected) {
    const Rect r = ScreenRect(o);
    EXPECT_NEAR(r.x, expected.x, 1e-3) << o->Name();
    EXPECT_NEAR(r.y, expected.y, 1e-3) << o->Name();
    EXPECT_NEAR(r.width, expected.width, 1e-3) << o->Name();
    EXPECT_NEAR(r.height, expected.height, 1e-3) << o->Name();
}

// Each named setter lands on its own field: an anchored bar, an inset fill and a centred node.
TEST_F(UiBuilderTest, PlacesNodesByAnchorsPivotPositionAndSize) {
    GameObject* bar = Node("Bar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Position({0, -40}).Size({-100, 90});
    GameObject* inset = Node("Inset", bar).Fill().Size({-20, -10});
    GameObject* badge = Node("Badge").Anchor({1, 0}).Pivot({1, 0}).Position({-30, 20}).Size({64, 48});
    GameObject* centred = Node("Centred").Size({200, 100});
    Frame();
    ExpectRect(bar, {50, 670, 900, 90});
    ExpectRect(inset, {60, 675, 880, 80});
    ExpectRect(badge, {906, 20, 64, 48});
    ExpectRect(centred, {400, 350, 200, 100});
    EXPECT_EQ(RectTransform::Of(inset)->Parent(), RectTransform::Of(bar));
    EXPECT_EQ(bar->Parent(), canvasObject);
}

// Row and Column keep the children's preferred sizes unless they are told to expand them.
TEST_F(UiBuilderTest, RowsAndColumnsLayOutTheirChildren) {
    NodeBuilder row = Node("Row").Anchor({0, 0}).Pivot({0, 0}).Size({500, 60}).Row(10).Padding({20, 20, 5, 5});
    GameObject* a = row.Child("A").Preferred(100, 30);
    GameObject* b = row.Child("B").Preferred(150, 30);
    NodeBuilder column = Node("Column").Anchor({0, 0}).Pivot({0, 0}).Position({0, 200}).Size({300, 400});
    column.Column(8).ExpandChildren(true, false);
    GameObject* first = column.Child("First").Preferred(100, 50);
    GameObject* second = column.Child("Second").Preferred(100, 70);
    NodeBuilder shared = Node("Shared").Anchor({0, 0}).Pivot({0, 0}).Position({0, 700}).Size({420, 100});
    shared.Row(20).ExpandChildren(true, true);
    GameObject* left = shared.Child("Left").Preferred(0, 40);
    GameObject* right = shared.Child("Right").Preferred(0, 40);
    Frame();
    ExpectRect(a, {20, 25, 100, 30}); // top-left, under the top padding
    ExpectRect(b, {130, 25, 150, 30});
    ExpectRect(first, {0, 550, 300, 50});
    ExpectRect(second, {0, 472, 300, 70});
    ExpectRect(left, {0, 700, 200, 100});
    ExpectRect(right, {220, 700, 200, 100});
}

// Content: an image the button tints, a label that lets taps through to the button under it.
TEST_F(UiBuilderTest, AButtonWithALabelAnswersATapOnTheLabel) {
    int clicks = 0;
    NodeBuilder button = Node("Ok").Size({200, 80}).Image(nullptr, Color(0.2f, 0.4f, 0.8f)).Button([&] { ++clicks; });
    Text* label =
        button.Child("Label").Fill().Text("OK", 40, Color::Black()).Align(TextAnchor::MiddleLeft).Wrap().Get<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "OK");
    EXPECT_EQ(label->FontSize(), 40);
    EXPECT_EQ(label->Alignment(), TextAnchor::MiddleLeft);
    EXPECT_FALSE(label->raycastTarget);
    EXPECT_EQ(button.Get<Button>()->TargetGraphic(), button.Get<Image>());
    Down(500, 400);
    Up(500, 400);
    EXPECT_EQ(clicks, 1);
    button.NoRaycast();
    Down(500, 400);
    Up(500, 400);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace uitest

/*
 * Small node trees are given layout components, a frame is run, and the rectangles the layout
 * wrote are measured. Each test follows the same path: build the tree, set the wishes of the
 * children, call Frame, read positions and sizes, then often change something and run another
 * frame. Nothing is placed until that frame, so the sizes passed to the boxes are only
 * placeholders on the axes a group controls.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

using LayoutGroupTest = UiFixture;

// Left edge and width of a node in its parent's rectangle, measured from the parent's left edge.
struct Span {
    float left, width;
};
// Needs a node with a parent, and a frame run beforehand. Corners 0 and 2 are the lower-left and
// upper-right ones.
Span XSpan(GameObject* o) {
    auto& rt = *RectTransform::Of(o);
    const auto corners = rt.GetWorldCorners();
    const auto parent = rt.Parent()->GetWorldCorners();
    return {corners[0].x - parent[0].x, corners[2].x - corners[0].x};
}

// A negative value stands for no wish and does not reduce a total: flexible widths of -1, 1 and -1
// make the group report 1.
LayoutElement* Element(GameObject* o, float minW, float prefW, float flexW) {
    auto* e = o->AddComponent<LayoutElement>();
    e->minWidth = minW;
    e->preferredWidth = prefW;
    e->flexibleWidth = flexW;
    return e;
}

TEST_F(LayoutGroupTest, HorizontalGroupSharesMinPreferredAndFlexible) {
    GameObject* row = Node("Row").Anchor({0, 0}).Pivot({0, 0}).Size({300, 40});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 0, 0};
    group->spacing = 5;
    // With force-expand on, A and C would count as flexible too and share the surplus that the
    // second half expects B to take alone.
    group->childForceExpandWidth = false;
    GameObject* a = Box("A", row, 0, 0, 1, 1);
    GameObject* b = Box("B", row, 0, 0, 1, 1);
    GameObject* c = Box("C", row, 0, 0, 1, 1);
    Element(a, 50, 100, -1);
    // Each child gets 50 + 0.8 × 50 = 90, so the left edges are 10, 10 + 90 + 5 = 105 and 200.
    Element(b, 50, 100, 1);
    Element(c, 50, 100, -1);
    Frame();
    // min 180, preferred 330 with padding and spacing: 300 is 80 % of the way.
    for (auto [o, left] : {std::pair{a, 10.0f}, {b, 105.0f}, {c, 200.0f}}) {
        EXPECT_NEAR(XSpan(o).left, left, 1e-3) << o->Name();
        EXPECT_NEAR(XSpan(o).width, 90, 1e-3) << o->Name();
    }
    // Wider than preferred: the flexible child takes the surplus.
    RectTransform::Of(row)->SetSizeDelta({400, 40});
    Frame();
    EXPECT_NEAR(XSpan(a).width, 100, 1e-3);
    // 400 - 330 leaves 70, so B is 100 + 70 = 170 wide and C starts at 10 + 100 + 5 + 170 + 5 =
    // 290.
    EXPECT_NEAR(XSpan(b).width, 170, 1e-3);
    EXPECT_NEAR(XSpan(c).left, 290, 1e-3);
    // The group reports its own sizes to the layout above it.
    EXPECT_NEAR(group->MinWidth(), 180, 1e-3);
    EXPECT_NEAR(group->PreferredWidth(), 330, 1e-3);
    EXPECT_NEAR(group->FlexibleWidth(), 1, 1e-3);
}

TEST_F(LayoutGroupTest, InactiveAndIgnoredChildrenTakeNoSpace) {
    GameObject* row = Node("Row").Anchor({0, 0}).Pivot({0, 0}).Size({300, 40});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = false;
    GameObject* a = Box("A", row, 0, 0, 1, 1);
    GameObject* hidden = Box("Hidden", row, 0, 0, 1, 1);
    GameObject* ignored = Box("Ignored", row, 0, 0, 1, 1);
    GameObject* b = Box("B", row, 0, 0, 1, 1);
    for (GameObject* o : {a, hidden, ignored, b}) Element(o, 0, 100, -1);
    hidden->SetActive(false);
    ignored->GetComponent<LayoutElement>()->ignoreLayout = true;
    Frame();
    // B follows directly after A's 100. Had all four counted, they would want 400 of the 300, get
    // 75 each, and B would start at 225.
    EXPECT_NEAR(XSpan(b).left, 100, 1e-3);
}

TEST_F(LayoutGroupTest, WrappedTextHeightFollowsTheWidthTheGroupGave) {
    GameObject* column = Node("Column").Anchor({0, 0}).Pivot({0, 0}).Size({60, 300});
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    // Otherwise the label would be stretched to the column's full 300 and its height would say
    // nothing about the wrapping.
    group->childForceExpandHeight = false;
    GameObject* label = Node("Label", column).Anchor({0, 0}).Pivot({0, 0}).Size({1, 1});
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(10); // fixed metrics: 5 per code point, 12.5 per line
    // 15 characters are 75 wide and do not fit in 60; "hello world" is 55 and does, so "foo"
    // wraps. The height can only be right if the width is settled first.
    text->SetText("hello world foo");
    Frame();
    EXPECT_NEAR(RectTransform::Of(label)->GetRect().width, 60, 1e-3);
    EXPECT_NEAR(RectTransform::Of(label)->GetRect().height, 25, 1e-3); // two lines
    RectTransform::Of(column)->SetSizeDelta({200, 300});
    Frame();
    EXPECT_NEAR(RectTransform::Of(label)->GetRect().height, 12.5f, 1e-3); // one line
    // The text's top sits at the column's top edge.
    EXPECT_NEAR(RectTransform::Of(label)->GetWorldCorners()[1].y, 300, 1e-3);
}

TEST_F(LayoutGroupTest, LayoutElementOutranksTheImagesOwnSize) {
    GameObject* column = Node("Column").Anchor({0, 0}).Pivot({0, 0}).Size({100, 500});
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    GameObject* pic = Box("Pic", column, 0, 0, 1, 1);
    auto sprite = std::make_shared<Sprite>();
    sprite->region = {0, 0, 64, 32};
    pic->GetComponent<Image>()->SetSprite(sprite);
    Frame();
    EXPECT_NEAR(RectTransform::Of(pic)->GetRect().height, 32, 1e-3); // the sprite's native height
    // Sliced, it asks only for its borders: the centre stretches.
    sprite->border = {4, 4, 6, 5};
    sprite->pixelsPerUnit = 2;
    pic->GetComponent<Image>()->SetType(ImageType::Sliced);
    Frame();
    EXPECT_NEAR(RectTransform::Of(pic)->GetRect().height, 5.5f, 1e-3);
    auto* e = pic->AddComponent<LayoutElement>();
    // A minimum above the image's preferred 5.5 raises the result to 450, which still fits in the
    // column's 500.
    e->minHeight = 450; // what the settings screen does for its scoring block
    Frame();
    EXPECT_NEAR(RectTransform::Of(pic)->GetRect().height, 450, 1e-3);
}

TEST_F(LayoutGroupTest, GridFillsRowsFromTheStartCorner) {
    GameObject* grid = Node("Grid").Anchor({0, 0}).Pivot({0, 0}).Size({300, 300});
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 10};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Box("Cell" + std::to_string(i), grid, 0, 0, 1, 1));
    Frame();
    auto topLeft = [&](GameObject* o) { return RectTransform::Of(o)->GetWorldCorners()[1]; };
    EXPECT_EQ(topLeft(cells[0]), (Vector2{0, 300}));
    EXPECT_EQ(topLeft(cells[1]), (Vector2{110, 300}));
    // Cell 4 opens the third row, two steps of 50 + 10 below the top.
    EXPECT_EQ(topLeft(cells[4]), (Vector2{0, 300 - 120}));
    EXPECT_NEAR(RectTransform::Of(cells[3])->GetRect().width, 100, 1e-3);
    // 3 × 50 + 2 × 10 = 170.
    EXPECT_NEAR(g->MinHeight(), 170, 1e-3); // three rows
    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    Frame();
    // The order is mirrored within the block of two columns, which is 210 wide and stays at the
    // left. Cell 0 therefore starts at 110, not at 200 against the grid's right edge.
    EXPECT_EQ(topLeft(cells[0]), (Vector2{110, 300}));
}

// Moving a child does not by itself cause a new layout, so animations can shift it freely. A new
// size for the group, or a child joining it, places the children again.
TEST_F(LayoutGroupTest, AMovedChildStaysUntilTheLayoutChanges) {
    GameObject* row = Node("Row").Anchor({0, 0}).Pivot({0, 0}).Size({300, 40});
    row->AddComponent<HorizontalLayoutGroup>();
    GameObject* a = Box("A", row, 0, 0, 1, 1);
    Box("B", row, 0, 0, 1, 1);
    Frame();
    auto& rt = *RectTransform::Of(a);
    const Vector2 placed = rt.AnchoredPosition();
    rt.SetAnchoredPosition(placed + Vector2{0, 30}); // an animation moves it
    Frame();
    EXPECT_EQ(rt.AnchoredPosition(), (placed + Vector2{0, 30}));
    RectTransform::Of(row)->SetSizeDelta({300, 60}); // the layout changes
    Frame();
    EXPECT_NEAR(rt.AnchoredPosition().y, -60, 1e-3); // placed again: pivot at the bottom of a 60 high cell

    // A child that leaves the group and comes back is placed again.
    rt.SetParent(static_cast<GameObject*>(nullptr), true);
    Frame();
    rt.SetAnchoredPosition({500, 500});
    // The position of (500, 500) must not survive this. A rejoins as the last child, so it takes
    // the second of two cells 150 wide.
    rt.SetParent(row, false);
    Frame();
    EXPECT_NEAR(rt.AnchoredPosition().y, -60, 1e-3);
    EXPECT_NEAR(rt.AnchoredPosition().x, 150, 1e-3); // now after B
}

TEST_F(LayoutGroupTest, ContentSizeFitterTakesThePreferredSize) {
    // Both vertical anchors are at the top, so the height comes from the size alone and starts at
    // 10.
    GameObject* content = Node("Content").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size({0, 10});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childForceExpandHeight = false;
    // The group only reports a preferred height; the fitter is what writes it to the node itself.
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) {
        GameObject* line = Box("Line" + std::to_string(i), content, 0, 0, 1, 1);
        line->AddComponent<LayoutElement>()->preferredHeight = 100;
    }
    Frame();
    // Four lines of 100 and three gaps of 10.
    EXPECT_NEAR(RectTransform::Of(content)->GetRect().height, 430, 1e-3);
}

} // namespace
} // namespace uitest

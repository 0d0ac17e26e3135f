/*
 * Checks how anchors, pivot, position, size, scale and rotation combine into a node's local
 * rectangle and its world corners. A table of cases covers the basic model under one fixed parent;
 * the remaining tests cover canvas scaling, offsets, reparenting and edge insets. Nodes are built
 * on the fixture's canvas, which covers a 1000 × 800 screen. Rectangle setters are read back
 * straight away, while scaler changes and queued resizes need a Frame before they show.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

// The tolerance absorbs rounding from rotations and scale divisions. A failure is reported at
// these lines and not at the caller, so the text has to say which check it was.
void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

// One row of the table. expectedLocal is relative to the pivot and ignores scale and rotation; the
// world points include both, as well as the parent's placement.
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    Vector2 scale;
    float rotation;
    Rect expectedLocal;
    Vector2 expectedWorldPivot;
    Vector2 expectedBottomLeft; // world corner 0
    Vector2 expectedTopRight;   // world corner 2
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RectCase. Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

using RectTransformTest = UiFixture;

// TEST_P needs a fixture that also carries the parameter; the plain alias above serves the TEST_F
// tests.
class RectModelTest : public UiFixture, public ::testing::WithParamInterface<RectCase> {};

// The parent: 400 × 200 with its lower-left corner at screen (100, 50).
TEST_P(RectModelTest, RectAndWorldPosition) {
    const RectCase& c = GetParam();
    GameObject* parent = Node("P").Anchor({0, 0}).Pivot({0, 0}).Position({100, 50}).Size({400, 200});
    GameObject* child = Node("C", parent).Anchors(c.anchorMin, c.anchorMax).Pivot(c.pivot).Position(c.pos).Size(c.size);
    auto& rt = *RectTransform::Of(child);
    rt.SetLocalScale(c.scale);
    rt.SetLocalRotation(c.rotation);
    // The size is the anchor span times the parent's size plus the size delta, and the origin is
    // minus pivot times size. For "stretched across the bottom" the width is 0.5 × 400 + 0 = 200
    // and x is -0.5 × 200 = -100.
    const Rect r = rt.GetRect();
    EXPECT_NEAR(r.x, c.expectedLocal.x, 1e-3) << c.name;
    EXPECT_NEAR(r.y, c.expectedLocal.y, 1e-3) << c.name;
    EXPECT_NEAR(r.width, c.expectedLocal.width, 1e-3) << c.name;
    EXPECT_NEAR(r.height, c.expectedLocal.height, 1e-3) << c.name;
    // With anchors apart, the position counts from the point that the pivot picks between them. In
    // "pivot off centre, anchors apart" a pivot x of 1 picks the right anchor: 100 + 400 + 0 =
    // 500.
    ExpectNear(rt.Position(), c.expectedWorldPivot, std::string(c.name) + " pivot");
    const auto corners = rt.GetWorldCorners();
    ExpectNear(corners[0], c.expectedBottomLeft, std::string(c.name) + " bottom-left");
    ExpectNear(corners[2], c.expectedTopRight, std::string(c.name) + " top-right");
}

// The last case turns anticlockwise: its top-right corner (100, 50) scales to (200, 100), rotates
// by 90 degrees to (-100, 200) and lands at (300 - 100, 150 + 200) = (200, 350). The corners keep
// their numbers when the node turns, so corner 2 is then no longer the upper right one on the
// screen.
INSTANTIATE_TEST_SUITE_P(Rect, RectModelTest,
                         ::testing::Values(RectCase{"centred",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {100, 50},
                                                    {1, 1},
                                                    0,
                                                    {-50, -25, 100, 50},
                                                    {300, 150},
                                                    {250, 125},
                                                    {350, 175}},
                                           RectCase{"centred, moved",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {20, -10},
                                                    {100, 50},
                                                    {1, 1},
                                                    0,
                                                    {-50, -25, 100, 50},
                                                    {320, 140},
                                                    {270, 115},
                                                    {370, 165}},
                                           RectCase{"stretched with margins",
                                                    {0, 0},
                                                    {1, 1},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {-20, -10},
                                                    {1, 1},
                                                    0,
                                                    {-190, -95, 380, 190},
                                                    {300, 150},
                                                    {110, 55},
                                                    {490, 245}},
                                           RectCase{"top-left anchored and pivoted",
                                                    {0, 1},
                                                    {0, 1},
                                                    {0, 1},
                                                    {10, -20},
                                                    {50, 30},
                                                    {1, 1},
                                                    0,
                                                    {0, -30, 50, 30},
                                                    {110, 230},
                                                    {110, 200},
                                                    {160, 230}},
                                           RectCase{"stretched across the bottom",
                                                    {0.25f, 0},
                                                    {0.75f, 0},
                                                    {0.5f, 0},
                                                    {0, 5},
                                                    {0, 40},
                                                    {1, 1},
                                                    0,
                                                    {-100, 0, 200, 40},
                                                    {300, 55},
                                                    {200, 55},
                                                    {400, 95}},
                                           RectCase{"pivot off centre, anchors apart",
                                                    {0, 0},
                                                    {1, 0},
                                                    {1, 0},
                                                    {0, 0},
                                                    {-100, 20},
                                                    {1, 1},
                                                    0,
                                                    {-300, 0, 300, 20},
                                                    {500, 50},
                                                    {200, 50},
                                                    {500, 70}},
                                           RectCase{"scaled and rotated about the pivot",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0, 0},
                                                    {0, 0},
                                                    {100, 50},
                                                    {2, 2},
                                                    90,
                                                    {0, 0, 100, 50},
                                                    {300, 150},
                                                    {300, 150},
                                                    {200, 350}}));

TEST_F(RectTransformTest, CanvasScalerMatchesWidthOrHeight) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {500, 800};
    scaler->matchWidthOrHeight = 0; // keep the reference width: 1000 / 500
    Frame();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    // The canvas rectangle is in scaled units: 1000 screen pixels / 2 = 500.
    EXPECT_NEAR(RectTransform::Of(canvasObject)->GetRect().width, 500, 1e-3);
    scaler->matchWidthOrHeight = 1; // changed at run time: keep the reference height
    Frame();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1);
    scaler->matchWidthOrHeight = 0.5f; // geometric mean of 2 and 1
    Frame();
    // The mean is taken over logarithms: 2^((1 + 0) / 2) = √2, about 1.414.
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2.0f), 1e-4);
    // The canvas always covers the screen.
    const auto corners = RectTransform::Of(canvasObject)->GetWorldCorners();
    ExpectNear(corners[0], {0, 0}, "canvas bottom-left");
    ExpectNear(corners[2], {1000, 800}, "canvas top-right");
    // A resize (orientation change) resizes the canvas.
    ui->GetInput().PushResize(800, 1000);
    // The resize is only queued until the next frame handles it.
    Frame();
    // The ratios are now 1.6 and 1.25, whose product is 2, so the factor is √2 once more. The
    // corner check on the next line is what shows that the new size arrived.
    EXPECT_NEAR(canvas->ScaleFactor(), std::pow(2.0f, (std::log2(800.0f / 500) + std::log2(1000.0f / 800)) / 2), 1e-4);
    ExpectNear(RectTransform::Of(canvasObject)->GetWorldCorners()[2], {800, 1000}, "after resize");
}

TEST_F(RectTransformTest, OffsetsFitAPanelInsideItsParent) {
    GameObject* parent = Node("P").Anchor({0, 0}).Pivot({0, 0}).Position({100, 50}).Size({400, 200});
    // Starts with a position and size that the calls below must replace completely.
    GameObject* panel = Node("Safe", parent).Position({7, 7}).Size({1, 1});
    auto& rt = *RectTransform::Of(panel);
    // Offsets are measured from the anchors, so the anchors are set first.
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetAnchoredPosition({0, 0});
    rt.SetOffsetMin({10, 20});
    // The upper offset runs from the parent's upper-right corner (500, 250), so negative values
    // point inwards: 500 - 30 = 470 and 250 - 40 = 210.
    rt.SetOffsetMax({-30, -40});
    const auto corners = rt.GetWorldCorners();
    ExpectNear(corners[0], {110, 70}, "lower-left inset");
    ExpectNear(corners[2], {470, 210}, "upper-right inset");
    ExpectNear(rt.OffsetMin(), {10, 20}, "offset min reads back");
    ExpectNear(rt.OffsetMax(), {-30, -40}, "offset max reads back");
}

// Moves one card between an upright parent and one that is turned and scaled, with and without
// keeping its world placement. The steps build on each other: each SetParent starts from the local
// values the previous one left.
TEST_F(RectTransformTest, ReparentingKeepsOrMovesTheWorldPlacement) {
    GameObject* a = Node("A").Anchor({0, 0}).Pivot({0, 0}).Position({100, 100}).Size({300, 300});
    GameObject* b = Node("B").Anchor({1, 1}).Position({-200, -200}).Size({200, 100});
    RectTransform::Of(b)->SetLocalRotation(90);
    RectTransform::Of(b)->SetLocalScale({0.5f, 0.5f});
    GameObject* card = Node("Card", a).Anchor({0.5f, 1}).Pivot({0.5f, 1}).Position({10, -40}).Size({60, 80});
    auto& rt = *RectTransform::Of(card);
    rt.SetLocalRotation(10);
    const auto before = rt.GetWorldCorners();
    const Vector2 sizeBefore = rt.SizeDelta();

    // True keeps the world placement, so the local position, rotation and scale must be recomputed
    // against the new parent.
    rt.SetParent(RectTransform::Of(b), true);
    EXPECT_EQ(card->Parent(), b);
    const auto kept = rt.GetWorldCorners();
    for (int i = 0; i < 4; ++i)
        ExpectNear(kept[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)], "kept corner");
    // The smaller parent is made up for in the scale alone; the size delta is left as it was.
    ExpectNear(rt.SizeDelta(), sizeBefore, "size delta kept");
    // World rotation 10 minus the parent's 90.
    EXPECT_NEAR(rt.LocalRotation(), -80, 1e-3);
    // World scale 1 divided by the parent's 0.5.
    ExpectNear(rt.LocalScale(), {2, 2}, "scale compensates the new parent");

    // Without keeping: local values stay, so the world placement follows the new parent.
    const Vector2 anchored = rt.AnchoredPosition();
    rt.SetParent(RectTransform::Of(a), false);
    ExpectNear(rt.AnchoredPosition(), anchored, "anchored position kept");
    // The -80 degrees found under the turned parent are now applied under the upright one, so the
    // card visibly turns.
    EXPECT_NEAR(rt.LocalRotation(), -80, 1e-3);

    // Setting a world position moves the pivot there whatever the parent.
    rt.SetParent(RectTransform::Of(b), true);
    rt.SetPosition({500, 400});
    ExpectNear(rt.Position(), {500, 400}, "world position set");
    // Sibling order is the hierarchy's.
    GameObject* other = Node("Other", b).Anchor({0, 0}).Pivot({0, 0}).Size({1, 1});
    // The card joined this parent before the other node did, so it comes first.
    EXPECT_EQ(rt.SiblingIndex(), 0);
    rt.SetAsLastSibling();
    EXPECT_EQ(rt.SiblingIndex(), 1);
    // Moving the card to the end closes the gap it leaves, and the other node shifts down to 0.
    EXPECT_EQ(RectTransform::Of(other)->SiblingIndex(), 0);
}

TEST_F(RectTransformTest, InsetFromParentEdge) {
    GameObject* parent = Node("P").Anchor({0, 0}).Pivot({0, 0}).Size({400, 200});
    GameObject* c = Node("C", parent).Size({10, 10});
    auto& rt = *RectTransform::Of(c);
    // Each call sets one axis and must leave the other alone. Top: the upper edge is 200 - 20 =
    // 180 and the lower one 180 - 50 = 130.
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 50);
    // The right edge is 400 - 10 = 390 and the left one 390 - 100 = 290.
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 100);
    const auto corners = rt.GetWorldCorners();
    ExpectNear(corners[2], {390, 180}, "top-right");
    ExpectNear(corners[0], {290, 130}, "bottom-left");
    // Takes the final width wanted, not a size delta.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 40);
    EXPECT_NEAR(rt.GetRect().width, 40, 1e-4);
}

} // namespace
} // namespace uitest

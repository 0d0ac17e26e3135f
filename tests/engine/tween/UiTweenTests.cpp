/*
 * UI nodes are moved, faded, coloured, scaled and turned by tweens that run in the engine's own
 * frame loop. UiTweenFixture builds a canvas with one node, tests start tweens on its components,
 * and Seconds steps the engine at 60 frames a second before the values are read back. The last
 * test needs no engine: it calls SmoothDamp in a loop of its own.
 */
#include "engine/core/Math.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

struct UiTweenFixture : ::testing::Test {
    Engine engine;
    // Plain pointers into the engine's objects: after engine.Destroy(node) neither this nor rect
    // may be used.
    GameObject* node = nullptr;
    RectTransform* rect = nullptr;
    void SetUp() override {
        GameObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        node = engine.CreateObject("Node", canvas);
        rect = &RectTransform::Ensure(*node);
        rect->SetAnchoredPosition({0, 0});
    }
    void Seconds(double s) {
        // The small term keeps a product that rounds to just below a whole number from losing a
        // frame.
        for (int i = 0; i < int(s * 60 + 1e-6); ++i) engine.Step(1.0 / 60.0);
    }
};

// A window slide: 2000 units in 0.4 s of game time, then a fade and a colour change in sequence.
TEST_F(UiTweenFixture, MoveFadeAndColourOfNodes) {
    rect->SetAnchoredPosition({-2000, 0});
    auto* group = node->AddComponent<CanvasGroup>();
    auto* image = node->AddComponent<Image>();
    auto* tweens = Tweens(&engine);
    auto slide = TweenAnchoredPosition(*rect, {0, 0}, 0.4);
    auto sequence = tweens->CreateSequence();
    // The interval waits out the slide, which runs beside the sequence. The fade then takes 0.4 to
    // 0.6 s and the colour 0.6 to 0.8 s, so the checks at 0.5 and 0.7 s fall halfway.
    sequence->AppendInterval(0.4).Append(TweenAlpha(*group, 0.0f, 0.2)).Append(TweenColor(*image, Color(1, 0, 0), 0.2));
    Seconds(0.2);
    EXPECT_NEAR(rect->AnchoredPosition().x, -1000.0f, 1.0f);
    Seconds(0.2);
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(0, 0));
    EXPECT_TRUE(slide->IsComplete());
    Seconds(0.1);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3);
    Seconds(0.2);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_NEAR(image->GetColor().g, 0.5f, 1e-3);
    Seconds(0.1);
    EXPECT_EQ(image->GetColor(), Color(1, 0, 0));
}

TEST_F(UiTweenFixture, ScaleRotateSizeAndKillByTarget) {
    auto* tweens = Tweens(&engine);
    TweenScale(*rect, {2, 2}, 1.0)->SetEase(Ease::OutCubic);
    TweenRotation(*rect, 90.0f, 1.0);
    TweenSizeDelta(*rect, {100, 50}, 1.0);
    Seconds(0.5);
    EXPECT_NEAR(rect->LocalScale().x, 1.875f, 1e-3); // 1 + (1 - 0.5³)
    EXPECT_NEAR(rect->LocalRotation(), 45.0f, 1e-3);
    // The helpers have set rect as the target themselves, so one call finds all three tweens.
    EXPECT_EQ(tweens->Kill(rect), 3);
    Seconds(0.5);
    EXPECT_NEAR(rect->LocalRotation(), 45.0f, 1e-3);
}

TEST_F(UiTweenFixture, TweenDiesWithItsNode) {
    auto tween = TweenAnchoredPosition(*rect, {100, 0}, 1.0);
    Seconds(0.5);
    engine.Destroy(node);
    Seconds(1.0); // no access to the destroyed node
    EXPECT_TRUE(tween->IsKilled());
}

// A card flight: the follow reaches the arrival distance without passing the target, along the
// straight line, and a shorter smoothing time arrives sooner.
TEST(SmoothDampFollow, ArrivesOnTheLineWithoutPassingTheTarget) {
    auto framesToArrive = [](float smoothTime) {
        Vector2 position{0, 0}, velocity{}, target{300, -400};
        for (int frame = 1; frame <= 600; ++frame) {
            position = SmoothDamp(position, target, velocity, smoothTime, 0.0f, 1.0f / 60.0f);
            EXPECT_LE(position.x, 300.0f);
            EXPECT_GE(position.y, -400.0f);
            // The target (300, -400) fixes the line y = -4/3 x; both axes must close in at the
            // same rate to stay on it.
            EXPECT_NEAR(position.y, position.x * -4.0f / 3.0f, 1e-2f); // on the line
            // 5 units are 1% of the 500 to the target.
            if (Vector2::Distance(position, target) < 5.0f) return frame;
        }
        // Means no arrival within 600 frames, which the checks below turn into a failure.
        return 601;
    };
    int fast = framesToArrive(0.05f), slow = framesToArrive(0.3f);
    EXPECT_LT(fast, slow);
    EXPECT_LT(slow, 120);
}

} // namespace

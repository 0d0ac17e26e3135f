/*
 * Raw window events are pushed into an input object, and the state it shows is checked frame by
 * frame. The Push calls only queue: touches, keys and size change when BeginFrame runs, so each
 * check follows one. Down, up and back are true for a single frame, while held buttons and keys
 * stay true until released.
 */
#include "engine/ui/Input.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Input, PointerStateFollowsTheFrameAndFlipsToScreenCoordinates) {
    Input in;
    in.PushResize(800, 600);
    in.BeginFrame();
    in.PushPointerDown(0, 10, 20);
    EXPECT_EQ(in.TouchCount(), 0); // nothing before the frame boundary
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 1);
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    // Events count y from the top and the screen from the bottom: 600 - 20 = 580. The size
    // therefore has to be known first.
    EXPECT_EQ(in.MousePosition(), (Vector2{10, 580}));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    in.PushPointerUp(0, 10, 20);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(Input, CountsTouchesAndHonoursSingleTouch) {
    Input in;
    in.PushPointerDown(1, 0, 0);
    in.PushPointerDown(2, 5, 5);
    in.PushPointerDown(3, 9, 9);
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 3);
    EXPECT_EQ(in.PointerEventsThisFrame().size(), 3u);
    in.PushPointerUp(1, 0, 0);
    in.PushPointerUp(2, 0, 0);
    in.PushPointerUp(3, 0, 0);
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);

    // With multi-touch off, a second pointer is dropped while the first is down, so three pushed
    // events leave one event and one touch.
    in.multiTouchEnabled = false;
    in.PushPointerDown(1, 0, 0);
    in.PushPointerDown(2, 5, 5);
    in.PushPointerMove(2, 6, 6); // never went down: ignored
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.PointerEventsThisFrame().size(), 1u);
}

// Back is reported in the frame of the key's release, not its press, and for that frame only.
TEST(Input, BackKeyIsEscapeReleased) {
    Input in;
    in.PushKeyDown(KeyCode::Escape);
    in.BeginFrame();
    EXPECT_FALSE(in.BackPressedThisFrame());
    EXPECT_TRUE(in.GetKey(KeyCode::Escape));
    in.PushKeyUp(KeyCode::Escape);
    in.BeginFrame();
    EXPECT_TRUE(in.BackPressedThisFrame());
    in.BeginFrame();
    EXPECT_FALSE(in.BackPressedThisFrame());
}

TEST(Input, ResizeIsAnOrientationChange) {
    Input in;
    in.PushResize(600, 1000);
    in.BeginFrame();
    std::vector<std::pair<int, int>> seen;
    // Registered after the first size was applied, so only later changes are recorded.
    in.OnResize().push_back([&](int w, int h) { seen.emplace_back(w, h); });
    EXPECT_EQ(in.Orientation(), ScreenOrientation::Portrait);
    in.PushResize(1000, 600);
    in.BeginFrame();
    EXPECT_EQ(in.Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(in.IsPortrait());
    in.PushResize(1000, 600); // same size: no event
    in.BeginFrame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<int, int>{1000, 600}));
}

TEST(Input, DragThresholdScalesWithDensity) {
    struct Case {
        int base;
        float dpi;
        int expected;
    };
    // The base is scaled by dpi / 160 and never reduced: 10 at 400 gives 25, while 10 at 120 would
    // give 7.5 and stays 10. The result is whole: 5 at 330 is 10.3 and gives 10.
    for (const Case& c :
         {Case{10, 480, 30}, Case{10, 120, 10}, Case{10, 160, 10}, Case{10, 400, 25}, Case{5, 330, 10}}) {
        EXPECT_EQ(DragThresholdForDpi(c.base, c.dpi), c.expected) << c.base << " at " << c.dpi;
    }
}

} // namespace

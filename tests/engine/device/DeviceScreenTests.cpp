#include "engine/device/DeviceScreen.h"

#include <gtest/gtest.h>

using engine::DeviceScreen;

namespace {

struct SafeCase {
    engine::SafeAreaInsets insets;
    int width, height;
    float x, y, w, h;
};

TEST(DeviceScreenTest, SafeAreaIsTheScreenLessTheInsetsWithTheOriginAtTheBottomLeft) {
    const SafeCase cases[] = {
        {{0, 0, 0, 0}, 1080, 2400, 0, 0, 1080, 2400},
        {{0, 0, 96, 0}, 1080, 2400, 0, 0, 1080, 2304},  // a notch at the top: y stays 0
        {{0, 0, 0, 48}, 1080, 2400, 0, 48, 1080, 2352}, // a bar at the bottom lifts the origin
        {{30, 10, 0, 0}, 2400, 1080, 30, 0, 2360, 1080},
        {{0, 0, 2000, 1000}, 1080, 2400, 0, 1000, 1080, 0}, // insets beyond the screen
        {{-5, 0, 0, 0}, 100, 100, 0, 0, 100, 100},          // negative insets count as none
    };
    for (const auto& c : cases) {
        DeviceScreen::SetSafeAreaInsets(c.insets);
        const auto rect = DeviceScreen::SafeArea(c.width, c.height);
        EXPECT_FLOAT_EQ(rect.x, c.x);
        EXPECT_FLOAT_EQ(rect.y, c.y);
        EXPECT_FLOAT_EQ(rect.width, c.w);
        EXPECT_FLOAT_EQ(rect.height, c.h);
    }
    DeviceScreen::SetSafeAreaInsets({});
}

} // namespace

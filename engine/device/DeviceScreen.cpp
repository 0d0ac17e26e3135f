/*
 * Holds the screen's cut-outs and the device model in one process-wide state without a lock, and
 * works out from the cut-outs the rectangle left for content. Negative insets are raised to 0 when
 * set, so the area cannot grow past the screen.
 */
#include "engine/device/DeviceScreen.h"

#include <algorithm>

namespace engine {
namespace {

struct State {
    SafeAreaInsets insets;
    std::string model = "Desktop";
};

State& S() {
    static State state;
    return state;
}

} // namespace

void DeviceScreen::SetSafeAreaInsets(SafeAreaInsets insets) {
    insets.left = std::max(0.0f, insets.left);
    insets.right = std::max(0.0f, insets.right);
    insets.top = std::max(0.0f, insets.top);
    insets.bottom = std::max(0.0f, insets.bottom);
    S().insets = insets;
}

SafeAreaInsets DeviceScreen::GetSafeAreaInsets() {
    return S().insets;
}

ScreenRect DeviceScreen::SafeArea(int screenWidth, int screenHeight) {
    const SafeAreaInsets& in = S().insets;
    const float w = static_cast<float>(std::max(0, screenWidth));
    const float h = static_cast<float>(std::max(0, screenHeight));
    ScreenRect rect;
    // With top 96 and bottom 48, a 1080 x 2400 screen gives y 48 and height 2256. A left inset of
    // 100 on a width of 80 gives x 80 and width 0.
    rect.x = std::min(in.left, w);
    rect.y = std::min(in.bottom, h);
    rect.width = std::max(0.0f, w - rect.x - in.right);
    rect.height = std::max(0.0f, h - rect.y - in.top);
    return rect;
}

void DeviceScreen::SetDeviceModel(std::string model) {
    S().model = std::move(model);
}
std::string DeviceScreen::DeviceModel() {
    return S().model;
}

} // namespace engine

#pragma once

// What the phone tells about its screen beyond size, density and orientation (those come with the
// window, engine/ui Input): the safe area not covered by notches, rounded corners and system bars,
// and the device model name. On the desktop both are settings of the window; a plain window has no
// cut-outs, so the safe area is the whole screen unless insets are set.

#include <string>

namespace engine {

// Pixels cut off at each edge of the screen.
struct SafeAreaInsets {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// A rectangle in screen pixels, origin at the bottom-left corner, y upwards.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class DeviceScreen {
public:
    static void SetSafeAreaInsets(SafeAreaInsets insets);
    static SafeAreaInsets GetSafeAreaInsets();
    // The safe area of a screen of this size (insets larger than the screen leave an empty area).
    static ScreenRect SafeArea(int screenWidth, int screenHeight);

    static void SetDeviceModel(std::string model);
    static std::string DeviceModel(); // "Desktop" unless set
};

} // namespace engine

/*
 * Feeds JSON text to DeviceSettings::Apply and reads the outcome back from the separate static
 * device classes it configures. A good text reaches those classes in one call; a text with a
 * single bad member must leave them as they were and fill in the error. The settings outlive a
 * test, so the fixture restores the defaults afterwards.
 */
#include "engine/device/DeviceSettings.h"

#include "engine/device/AndroidBridge.h"
#include "engine/device/AppInfo.h"
#include "engine/device/DeviceScreen.h"
#include "engine/device/LocalNotifications.h"
#include "engine/device/UrlLauncher.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class DeviceSettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        DeviceScreen::SetSafeAreaInsets({});
        DeviceScreen::SetDeviceModel("Desktop");
        AndroidBuild::SetSdkInt(33);
        PackageManager::Reset();
        LocalNotifications::SetPermissionAnswer(PermissionStatus::Allowed);
        UrlLauncher::SetOpener({});
    }
};

TEST_F(DeviceSettingsTest, AppliesEveryMemberGiven) {
    std::string error;
    ASSERT_TRUE(DeviceSettings::Apply(R"({"safeArea": {"top": 96, "bottom": 48}, "deviceModel": "Pixel 7",
        "installedPackages": ["com.tavrix.app"], "sdkInt": 17, "notificationPermission": "Ask",
        "urlOpener": ["true", "--quiet"]})",
                                      &error))
        << error;
    EXPECT_FLOAT_EQ(DeviceScreen::GetSafeAreaInsets().top, 96);
    // The bottom inset of 48 becomes the y of the safe area, whose origin is at the bottom left.
    EXPECT_FLOAT_EQ(DeviceScreen::SafeArea(1080, 2400).y, 48);
    EXPECT_EQ(DeviceScreen::DeviceModel(), "Pixel 7");
    EXPECT_TRUE(PackageManager::GetLaunchIntentForPackage("com.tavrix.app").value.has_value());
    EXPECT_EQ(AndroidBuild::SdkInt().value, 17);
    EXPECT_EQ(UrlLauncher::Opener(), (std::vector<std::string>{"true", "--quiet"}));
}

TEST_F(DeviceSettingsTest, AWrongMemberAppliesNothing) {
    // 100000 unclosed brackets have to end in an ordinary error, not in exhausted stack. The
    // string is named because the array below keeps only its c_str pointer.
    const std::string deep = R"({"deviceModel": "X", "safeArea": )" + std::string(100000, '[') + "}";
    const char* wrong[] = {
        deep.c_str(),
        "[1, 2]",
        "{not json",
        R"({"deviceModel": "X", "sdkInt": "33"})",
        R"({"deviceModel": "X", "notificationPermission": "Maybe"})",
        R"({"deviceModel": "X", "urlOpener": []})",
        R"({"deviceModel": "X", "safeArea": {"top": "big"}})",
    };
    for (const char* text : wrong) {
        std::string error;
        EXPECT_FALSE(DeviceSettings::Apply(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // Five of the seven texts carry a valid deviceModel of "X", so a member applied before the
        // bad one was found would show here.
        EXPECT_EQ(DeviceScreen::DeviceModel(), "Desktop") << text;
    }
    EXPECT_TRUE(DeviceSettings::ApplyFile("/no/such/device.json")); // no file: nothing to apply
}

} // namespace

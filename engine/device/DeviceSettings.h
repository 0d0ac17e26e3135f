#pragma once

// The desktop's settings of the phone it stands in for, read from "device.json" in the data folder
// when the file exists. Every member is optional:
//   {"safeArea": {"left": 0, "right": 0, "top": 96, "bottom": 48},   cut-outs in pixels
//    "deviceModel": "Pixel 7", "appIdentifier": "com.tavrix.klondike", "productName": "Klondike",
//    "installedPackages": ["com.tavrix.app"], "sdkInt": 33,
//    "notificationPermission": "Allowed" | "Denied" | "DeniedDontAskAgain" | "NotificationsBlocked" | "Ask",
//    "urlOpener": ["xdg-open"]}
// "Ask" leaves a permission request pending until it is answered (AnswerPendingRequests).

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DeviceSettings {
public:
    static std::filesystem::path DefaultFile();
    // Applies the settings of the text; false (and nothing applied) when it is not a JSON object
    // or a member has the wrong form, with the reason in *error.
    static bool Apply(std::string_view json, std::string* error = nullptr);
    // Applies the file when it exists (true when there is none).
    static bool ApplyFile(const std::filesystem::path& file, std::string* error = nullptr);
};

} // namespace engine

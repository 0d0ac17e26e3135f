#include "engine/device/DeviceSettings.h"

#include "engine/device/AndroidBridge.h"
#include "engine/device/AppInfo.h"
#include "engine/device/DeviceFiles.h"
#include "engine/device/DeviceScreen.h"
#include "engine/device/LocalNotifications.h"
#include "engine/device/UrlLauncher.h"
#include "engine/json/Json.h"

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

namespace engine {
namespace {

using nlohmann::json;

// Whether the text names an answer, and the answer ("Ask": none, the request stays pending).
bool ParseAnswer(const std::string& text, std::optional<PermissionStatus>& answer) {
    // Cleared first because "Ask" matches no assignment below: it returns true with an empty
    // answer, while an unknown word returns false.
    answer.reset();
    if (text == "Allowed")
        answer = PermissionStatus::Allowed;
    else if (text == "Denied")
        answer = PermissionStatus::Denied;
    else if (text == "DeniedDontAskAgain")
        answer = PermissionStatus::DeniedDontAskAgain;
    else if (text == "NotificationsBlocked")
        answer = PermissionStatus::NotificationsBlocked;
    else if (text != "Ask")
        return false;
    return true;
}

bool IsStringList(const json& value) {
    if (!value.is_array()) return false;
    // An empty array passes; a caller that needs at least one entry tests for that itself.
    for (const auto& item : value)
        if (!item.is_string()) return false;
    return true;
}

} // namespace

std::filesystem::path DeviceSettings::DefaultFile() {
    return DeviceDataFolder() / "device.json";
}

bool DeviceSettings::Apply(std::string_view text, std::string* error) {
    // Returns false so that a check can report and leave in one statement; a null error pointer
    // drops the reason.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string reason;
    const std::optional<json> parsed = ParseJson(text, "", &reason);
    if (!parsed) return fail("device settings: " + reason);
    const json& root = *parsed;
    if (!root.is_object()) return fail("device settings: not a JSON object");

    // Everything is checked before anything is applied.
    std::vector<std::function<void()>> changes;
    if (auto it = root.find("safeArea"); it != root.end()) {
        if (!it->is_object()) return fail("device settings: safeArea is not an object");
        // Edges left out stay 0, and the setter replaces all four: {"top": 96} also sets left,
        // right and bottom to 0.
        SafeAreaInsets insets;
        for (auto [name, field] : {std::pair{"left", &insets.left}, std::pair{"right", &insets.right},
                                   std::pair{"top", &insets.top}, std::pair{"bottom", &insets.bottom}}) {
            if (auto v = it->find(name); v != it->end()) {
                if (!v->is_number()) return fail(std::string("device settings: safeArea.") + name + " is not a number");
                *field = v->get<float>();
            }
        }
        // Captured by value, since insets is out of scope before the queue runs.
        changes.push_back([insets] { DeviceScreen::SetSafeAreaInsets(insets); });
    }
    // The first entry spells out the pair type, which the bare braces after it take on.
    for (auto [name, setter] :
         {std::pair<const char*, void (*)(std::string)>{"deviceModel", &DeviceScreen::SetDeviceModel},
          {"appIdentifier", &AppInfo::SetIdentifier},
          {"productName", &AppInfo::SetProductName}}) {
        if (auto v = root.find(name); v != root.end()) {
            if (!v->is_string()) return fail(std::string("device settings: ") + name + " is not a text");
            changes.push_back([setter, value = v->get<std::string>()] { setter(value); });
        }
    }
    if (auto v = root.find("installedPackages"); v != root.end()) {
        if (!IsStringList(*v)) return fail("device settings: installedPackages is not a list of texts");
        changes.push_back([list = v->get<std::vector<std::string>>()] { PackageManager::SetInstalledPackages(list); });
    }
    if (auto v = root.find("sdkInt"); v != root.end()) {
        // A value written 33.0 is parsed as a floating-point number and refused; 33 passes.
        if (!v->is_number_integer()) return fail("device settings: sdkInt is not a whole number");
        changes.push_back([level = v->get<int>()] { AndroidBuild::SetSdkInt(level); });
    }
    if (auto v = root.find("notificationPermission"); v != root.end()) {
        std::optional<PermissionStatus> answer;
        // The type test comes first because get<std::string>() throws on a value of another type.
        if (!v->is_string() || !ParseAnswer(v->get<std::string>(), answer))
            return fail("device settings: notificationPermission is not one of the known answers");
        changes.push_back([answer] { LocalNotifications::SetPermissionAnswer(answer); });
    }
    if (auto v = root.find("urlOpener"); v != root.end()) {
        // An empty list is refused here, unlike for installedPackages, because the first entry has
        // to name the program.
        if (!IsStringList(*v) || v->empty())
            return fail("device settings: urlOpener is not a program and its arguments");
        changes.push_back([list = v->get<std::vector<std::string>>()] { UrlLauncher::SetOpener(list); });
    }
    for (auto& change : changes) change();
    return true;
}

bool DeviceSettings::ApplyFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    // With no file there is nothing to apply: the result is true and *error is not written.
    if (!in) return true;
    std::ostringstream text;
    text << in.rdbuf();
    return Apply(text.str(), error);
}

} // namespace engine

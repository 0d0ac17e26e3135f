#pragma once

#include <functional>
#include <string>

namespace kit {

struct LocationInfo {
    std::string isoCountry;
    std::string address;
    bool isSpoofed = false;
};

// The iOS plug-in's bridge; on this platform every call writes one console line and nothing answers: a
// callback waits for the native side's answer, which never comes here.
class TavrixNativeServicesBridging {
public:
    static void OpenUrl(const std::string& url, std::function<void(bool)> onUrlOpened);
    static void RequestLocation(std::function<void(int, const LocationInfo&)> onResult);
    static void OpenGameSettings();
    static void ShowSettingsAlert(const std::string& title, const std::string& message,
                                  const std::string& confirmButtonTitle, const std::string& cancelButtonTitle);
    // The native side's answers: each runs the one pending callback of its kind and clears it.
    static void OnOpenUrlReceived(bool success);
    static void OnLocationReceived(int status, const LocationInfo& info);
    static std::string Describe(int status, const LocationInfo& info);
};

} // namespace kit

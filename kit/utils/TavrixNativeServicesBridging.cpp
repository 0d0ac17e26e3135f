/*
 * Keeps one waiting callback for URL opening and one for location, and hands each its answer when
 * the matching On...Received method is called. The requests themselves only store the callback and
 * log a line. The slots are shared by the whole program, since the methods are static.
 */
#include "kit/utils/TavrixNativeServicesBridging.h"

#include "engine/core/Log.h"

#include <utility>

namespace kit {

namespace {
// An empty function means that nothing waits. A callback replaced by a newer request is dropped
// without being run.
std::function<void(bool)> g_pendingOpenUrl;
std::function<void(int, const LocationInfo&)> g_pendingLocation;
} // namespace

// The callback waits for the native side's answer, as the iOS plug-in's would; a newer request
// takes the place of one still waiting.
void TavrixNativeServicesBridging::OpenUrl(const std::string&, std::function<void(bool)> onUrlOpened) {
    g_pendingOpenUrl = std::move(onUrlOpened);
    engine::Log::Info("URL can be opened only on a real iOS device");
}

void TavrixNativeServicesBridging::RequestLocation(std::function<void(int, const LocationInfo&)> onResult) {
    g_pendingLocation = std::move(onResult);
    engine::Log::Info("Location can be requested only in iOS");
}

void TavrixNativeServicesBridging::OpenGameSettings() {
    engine::Log::Info("Game settings can only be opened on a real device.");
}

void TavrixNativeServicesBridging::ShowSettingsAlert(const std::string&, const std::string&, const std::string&,
                                                     const std::string&) {
    engine::Log::Info("Settings alert can only be opened on a real device.");
}

void TavrixNativeServicesBridging::OnOpenUrlReceived(bool success) {
    // The slot is emptied before the callback runs, so a callback that calls OpenUrl again keeps
    // its new request. A moved-from std::function has an unspecified state, hence the explicit
    // nullptr.
    auto callback = std::move(g_pendingOpenUrl);
    g_pendingOpenUrl = nullptr;
    if (callback) callback(success);
}

void TavrixNativeServicesBridging::OnLocationReceived(int status, const LocationInfo& info) {
    auto callback = std::move(g_pendingLocation);
    // Cleared before the call for the same reason: the callback may request the location again.
    g_pendingLocation = nullptr;
    if (callback) callback(status, info);
}

std::string TavrixNativeServicesBridging::Describe(int status, const LocationInfo& info) {
    return "Status: " + std::to_string(status) + ", Info: " + "🌍 " + info.isoCountry + ", 📍 " + info.address +
           ", 🧿 Spoofed: " + (info.isSpoofed ? "True" : "False");
}

} // namespace kit

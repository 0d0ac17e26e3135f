/*
 * Counts taps, decides who may use the debug tools, and turns the state of the app and its
 * services into text. The detector raises the panel event only if the shared bool variable allows
 * it; the development-mode checker raises the verdict that such a variable can be fed from. The
 * views pull their data from StudioServices when enabled and hand it on through events, so they
 * know nothing of the labels that show it. A service that is absent shortens or empties a text
 * instead of stopping it. The performance view differs: it counts frames in Update and reports
 * from a routine.
 */
#include "studio_sdk/cheats/Cheats.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <span>

#include "engine/crypto/Crypto.h"
#include "engine/device/AppInfo.h"
#include "engine/device/SystemInfo.h"
#include "engine/device/DeviceScreen.h"
#include "kit/popups/PushController.h"
#include "kit/remote/FirebaseMessagingController.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "sdk/firebase/Firebase.h"
#include "studio_sdk/services/StudioServices.h"

namespace norrel {

namespace {

const char* Flag(bool value) {
    return value ? "True" : "False";
}

// Keeps empty pieces and does not trim: "a,,b" gives "a", "" and "b", and "a, b" gives "a" and "
// b". A hash with a space beside it therefore matches no identifier.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(',', start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return pieces;
}

} // namespace

// ---- tap gesture -----------------------------------------------------------------------------

void CheatTapDetector::Awake() {
    engine::Button* own = GetComponent<engine::Button>();
    if (!own) {
        engine::Log::Warning("CheatTapDetector requires a Button component.");
        return;
    }
    // Remembered so that OnDestroy can take the callback off again; the reference yields null if
    // the button went first or was never found.
    button = own;
    _click = own->onClick.Add([this] { OnTap(); });
}

void CheatTapDetector::OnDestroy() {
    if (engine::Button* own = button.Get()) own->onClick.Remove(_click);
}

void CheatTapDetector::OnTap() {
    const float now = static_cast<float>(GetEngine().Time());
    // The gap is measured from the previous tap, not the first, so ten taps 1.4 s apart count
    // although they span 12.6 s. A gap of exactly the threshold still continues the series; a
    // longer one makes this tap number 1.
    if (now - lastTapTime > tapThreshold)
        tapCount = 1;
    else
        ++tapCount;
    engine::Log::Info("[CheatTapDetector] Taps: " + std::to_string(tapCount));
    lastTapTime = now;
    if (tapCount >= requiredTaps) {
        ActivateCheat();
        // Cleared even when cheats were refused, so another attempt needs the full number of taps.
        tapCount = 0;
    }
}

void CheatTapDetector::ActivateCheat() {
    // A missing variable counts as a refusal.
    if (!isCheatsAllowed || !isCheatsAllowed->Value()) {
        engine::Log::Info("[CheatTapDetector] Cheats are not allowed.");
        return;
    }
    engine::Log::Info("[CheatTapDetector] Activating cheats...");
    if (openCheatPanel) openCheatPanel->Raise();
}

// ---- development mode ------------------------------------------------------------------------

std::string DebugIdHash(const std::string& identifier) {
    // Hashes the bytes as they are, with no trimming or change of case, so a listed hash must be
    // made from the identifier exactly as the client returns it.
    auto digest =
        engine::Sha256(std::span(reinterpret_cast<const std::uint8_t*>(identifier.data()), identifier.size()));
    return engine::ToHex(digest);
}

void DevelopmentModeChecker::OnEnable() {
    // Listeners hear false first, so a true left over from an earlier check does not stand while
    // the new one runs.
    onDevelopmentModeDetected.Raise(false);
    ValidateState();
}

void DevelopmentModeChecker::Start() {
    if (IPlatformClient* client = StudioServices::PlatformClient()) {
        // The client may call back after this component is destroyed; the reference then yields
        // null where a captured "this" would dangle. The check is repeated because the identifiers
        // may not have been known before the client was initialised.
        engine::ObjectRef<DevelopmentModeChecker> self(this);
        client->ExecuteWhenInited([self] {
            if (DevelopmentModeChecker* alive = self.Get()) alive->ValidateState();
        });
    }
}

void DevelopmentModeChecker::ValidateState() {
    onDevelopmentModeDetected.Raise(IsAllowedForDebugUser());
}

bool DevelopmentModeChecker::IsAllowedForDebugUser() {
    const std::vector<std::string> hashes = SplitAtCommas(debugToolsEnabled.Value());
    auto listed = [&](const std::string& id) {
        // An empty identifier is turned away before hashing, so one the client cannot supply never
        // counts as listed.
        return !id.empty() && std::find(hashes.begin(), hashes.end(), DebugIdHash(id)) != hashes.end();
    };
    // One listed identifier is enough. With no match, or no client, the general "debug_enabled"
    // value decides, so a player who is not listed still gets the tools when it is true.
    if (IPlatformClient* client = StudioServices::PlatformClient())
        if (listed(client->Idfa()) || listed(client->Idfv()) || listed(client->UserId())) return true;
    return debugEnabled.Value();
}

void DevModeToggle::Start() {
    // The target gets the opposite of enableInDevMode: true switches it off, false switches it on.
    if (engine::GameObject* target = targetObject.Get()) target->SetActive(!enableInDevMode);
}

// ---- debug text ------------------------------------------------------------------------------

void CheatPanel::ValidateDebugInfo() {
    std::string text, shareable;
    // Builds both texts in one pass, so they keep the same order; a part passed with false goes to
    // the screen text only.
    auto line = [&](const std::string& part, bool shared = true) {
        text += part;
        if (shared) shareable += part;
    };
    line("=== DEBUG INFO ===\n");
    line("App version: " + engine::AppInfo::Version() + "\n");
    line("Device:" + engine::DeviceScreen::DeviceModel() + "\n");
    line("OS: " + engine::SystemInfo::OperatingSystem() + "\n");
    line("Device ID: " + engine::SystemInfo::DeviceUniqueIdentifier() + "\n");
    line("Graphics: " + engine::SystemInfo::GraphicsDeviceName() + "\n");
    line("====== Ads ======\n");
    if (IAdsFacade* ads = StudioServices::AdsFacade()) {
        AdsReport report = ads->Report();
        line("AdUnit RV: " + report.rewardedUnitId + "\n");
        line("AdUnit Inter: " + report.interstitialUnitId + "\n");
        line("AdUnit Banner: " + report.bannerUnitId + "\n");
        line(std::string("AppLovin Has User Consent Set: ") + Flag(report.hasUserConsentSet) + "\n");
        line(std::string("AppLovin Has User Consent: ") + Flag(report.hasUserConsent) + "\n");
        line(std::string("AppLovin Do Not Sell Set: ") + Flag(report.doNotSellSet) + "\n");
        line(std::string("AppLovin Do Not Sell: ") + Flag(report.doNotSell) + "\n");
        line(report.statsReport);
    }
    line("====== TavrixApi ======\n");
    if (IPlatformClient* client = StudioServices::PlatformClient()) {
        // Without a status the two lines that use it are still printed, with False and an empty
        // variant, so the layout stays the same.
        auto status = client->Status();
        line("IDFV: " + client->Idfv() + "\n");
        line("IDFA: " + client->Idfa() + "\n", false);
        line("UserID: " + client->UserId() + "\n");
        line(std::string("Is HT: ") + Flag(status && status->isHT) + "\n");
        line("AdVariant: " + (status ? status->adVariant : std::string()) + "\n");
        line("ApiBaseURL:  " + client->ApiBaseUrl() + "\n");
        kit::PushController* push = kit::PushController::Instance();
        line(std::string("IsPermissionsGranted: ") + Flag(push && push->IsPermissionsGranted()) + "\n");
        kit::FirebaseMessagingController* messaging = kit::FirebaseMessagingController::Instance();
        line("Token: " + (messaging ? messaging->Token() : std::string()) + "\n", false);
    }
    debugInfo = std::move(text);
    _shareableInfo = std::move(shareable);
    // Raised after both texts are stored, so a listener that copies at once gets the text that
    // belongs to this update.
    onDebugInfoContentChanged.Raise(debugInfo);
}

void CheatPanel::CopyDebugInfoToClipboard() {
    engine::Clipboard::SetText(_shareableInfo);
}

void CheatUserIds::ValidateDebugInfo() {
    IPlatformClient* client = StudioServices::PlatformClient();
    // Without a client the events still carry empty texts, which clears identifiers shown earlier.
    onIdfvUpdated.Raise(client ? client->Idfv() : std::string());
    onIdfaUpdated.Raise(client ? client->Idfa() : std::string());
    onUserIdUpdated.Raise(client ? client->UserId() : std::string());
}

void CheatUserIds::CopyUserId() {
    if (IPlatformClient* client = StudioServices::PlatformClient()) engine::Clipboard::SetText(client->UserId());
}
void CheatUserIds::CopyIdfv() {
    if (IPlatformClient* client = StudioServices::PlatformClient()) engine::Clipboard::SetText(client->Idfv());
}
void CheatUserIds::CopyIdfa() {
    if (IPlatformClient* client = StudioServices::PlatformClient()) engine::Clipboard::SetText(client->Idfa());
}

// ---- remote configuration report -------------------------------------------------------------

std::string RemoteConfigReportProvider::BuildMessage() {
    std::string text = "=== TavrixRemoteConfig ===\n";
    if (IPlatformRemoteVariables* variables = StudioServices::PlatformRemoteVariables())
        for (const auto& [name, value] : variables->Variables()) text += name + " = " + RemoteValueText(value) + "\n";
    text += "=== Firebase Remote Config ===\n";
    // Until the controller reports an update, the section consists of its heading alone.
    if (kit::FirebaseRemoteConfigController::IsUpdated()) {
        auto& config = sdk::firebase::Firebase::Get().RemoteConfig();
        std::vector<std::string> keys = config.Keys();
        // std::unique drops only neighbouring duplicates, so the sort is needed for more than the
        // reading order.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const auto& key : keys) text += key + " = " + config.GetValue(key).StringValue() + "\n";
    }
    return text;
}

void RemoteConfigReportProvider::CopyToClipboard() {
    // Builds the report anew, so the copy can be more recent than the text on the panel.
    engine::Clipboard::SetText(BuildMessage());
}

// ---- performance -----------------------------------------------------------------------------

std::string PerformanceMonitor::Format(double framesPerSecond, double megabytes) {
    char text[96];
    std::snprintf(text, sizeof text, "FPS: %.1f\nMemory: %.1f MB", framesPerSecond, megabytes);
    return text;
}

double PerformanceMonitor::HeapBytes() const {
    // A probe given to the constructor replaces the allocator's count.
    if (_memory) return _memory();
    // Large blocks are mapped outside the arenas and are missing from uordblks, so hblkhd is added
    // to cover them.
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void PerformanceMonitor::OnEnable() {
    _routine = StartRoutine(Measuring());
}

void PerformanceMonitor::OnDisable() {
    if (_routine) StopRoutine(_routine);
    // An empty handle keeps a second disable from stopping the same routine again.
    _routine = {};
}

void PerformanceMonitor::Update() {
    ++frames;
    // Unscaled time keeps the frame rate true when game time is slowed or paused.
    timeElapsed += static_cast<float>(GetEngine().GetClock().UnscaledDeltaTime());
}

engine::Routine PerformanceMonitor::Measuring() {
    while (true) {
        co_await engine::WaitSeconds(updateInterval);
        // Divides by the time actually measured, not by updateInterval, so a late wake-up does not
        // distort the rate: 61 frames in 1.02 s give 59.8. The test avoids a division by zero when
        // no time was counted.
        const double fps = timeElapsed > 0 ? frames / timeElapsed : 0.0;
        // Divides by 1024 * 1024, so the megabytes shown are binary ones.
        onPerformanceUpdated.Raise(Format(fps, HeapBytes() / 1048576.0));
        frames = 0;
        timeElapsed = 0;
    }
}

void WebAppLocationChecker::CheckLocationDebug() {
    engine::Log::Info("[WebAppLocationChecker] CheckLocationDebug");
}

} // namespace norrel

/*
 * Brings the ad services up in a fixed order, as one routine that waits for each condition before
 * moving on: region, consent, VPN test, app-open ad, spend data, ad-unit ids. Only then is
 * AdNetworksManager initialised, followed by Facebook activation and the subscription to consent
 * changes. _step records how far the routine has come. Beside it, VungleFpdIntegration passes the
 * player's spend to the mediation SDK, and pause events renew the Facebook activation.
 */
#include "ads/ServicesInitializer.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "ads/AdNetworksManager.h"
#include "ads/AdsEnvironment.h"
#include "ads/AdsSettings.h"
#include "ads/RemoteAdUnitsInitializer.h"
#include "engine/core/Paths.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/EngineEventHub.h"
#include "sdk/facebook/Facebook.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

namespace {
// A plain decimal number: digits with an optional sign and one decimal point.
std::optional<double> ParseDecimal(const std::string& text) {
    // Blanks around the number are dropped, and a text of blanks alone gives none. The end pointer
    // must reach the end of the text, so " 12.5 " gives 12.5 while "12.5x" is refused instead of
    // being read as 12.5.
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    std::string trimmed = text.substr(begin, end - begin + 1);
    double value = 0;
    auto [ptr, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || ptr != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}
} // namespace

VungleFpdIntegration::VungleFpdIntegration()
    : _isVungleFpdEnabled(
          std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("liftoff_fpd_sharing_enabled", false)) {
    _routine = kit::Coroutines::StartRoutine(Wait());
}

VungleFpdIntegration::~VungleFpdIntegration() {
    // The routine works on this object's members, so it must not be resumed after destruction.
    if (_routine) kit::Coroutines::StopRoutine(_routine);
}

engine::Routine VungleFpdIntegration::Wait() {
    while (!kit::FirebaseRemoteConfigController::IsUpdated()) co_await engine::NextFrame();
    // With the feature off, the object becomes ready without waiting for the platform summary, so
    // start-up is not held up for data nobody will send.
    if (!_isVungleFpdEnabled->Value()) {
        *_ready = true;
        co_return;
    }
    while (!env::IsPlatformClientCreated()) co_await engine::NextFrame();
    while (!env::Summary()) co_await engine::NextFrame();
    SetData();
    *_ready = true;
}

void VungleFpdIntegration::SetData() {
    if (!_isVungleFpdEnabled->Value()) return;
    std::optional<StatusSummary> summary = env::Summary();
    if (!summary || summary->lft.empty()) return;
    // The player's spend is identity data: it goes to the mediated network only with ads consent.
    if (!env::IsConsentAds()) return;
    if (auto spend = ParseDecimal(summary->lft))
        sdk::mediation::MediationSdk::Get().SetLiftoffLastSevenDaysSpend(*spend);
}

ServicesInitializer::~ServicesInitializer() {
    *_alive = false;
}

void ServicesInitializer::StartService() {
    if (ServicesInitilizerSettings::i().isInitializeAutomatically) Initialize();
    kit::EngineEventHub::CheckInstance();
}

void ServicesInitializer::Tick() {
    sdk::facebook::FacebookSdk::Get().Update();
}

void ServicesInitializer::Initialize() {
    if (_isStarted) return;
    // Set before the routine starts, so a further call, automatic or manual, cannot launch a
    // second start-up.
    _isStarted = true;
    StartRoutine(Wait());
}

bool ServicesInitializer::IsConsent() {
    return env::IsConsentAds();
}

engine::Routine ServicesInitializer::Wait() {
    std::shared_ptr<bool> alive = _alive;
    _step = 1;
    while (!env::IsRegionKnown()) co_await engine::NextFrame();
    env::AskConsent();
    _step = 2;
    while (!env::IsConsentSet()) co_await engine::NextFrame();
    _step = 3;
    // The test is registered as an ad condition as well as awaited below; OnDispose takes the
    // condition out again.
    _vpnCondition = AdNetworksManager::AddAdsAllowChecker(&env::IsVpnTestPassed);
    while (!env::IsVpnTestPassed()) co_await engine::NextFrame();
    _step = 4;
    while (env::IsAppOpenWaitingColdStart()) co_await engine::NextFrame();
    _step = 5;
    _vungle = std::make_unique<VungleFpdIntegration>();
    while (!_vungle->IsReady()) co_await engine::NextFrame();
    _step = 6;
    // A reference to the shared settings record, so the remote ids applied later are written into
    // that record itself.
    AdNetworksSettings& settings = AdnetworksSettings::i().settings;
    settings.banner.CheckIdentifiersAndSet();
    settings.interstitial.CheckIdentifiersAndSet();
    settings.rewarded.CheckIdentifiersAndSet();
    _step = 7;
    _remoteAdUnits = std::make_unique<RemoteAdUnitsInitializer>();
    while (!_remoteAdUnits->IsReady()) co_await engine::NextFrame();
    if (!*alive) co_return;
    _step = 8;
    // The ids have to be merged before this call, which receives the finished record together with
    // the consent as it stands now.
    AdNetworksManager::Initialize(_remoteAdUnits->ApplySettings(settings), IsConsent());
    _step = 9;
    FacebookActivateApp();
    _step = 10;
    _consentChanged = env::ConsentChanged().Add([this] { OnConsent(); });
    _isConsentSubscribed = true;
    _step = 11;
}

void ServicesInitializer::OnPauseChanged(bool pause) {
    // Clearing the flag lets the next return to the foreground activate the app again.
    if (pause)
        isFbActivated = false;
    else
        FacebookActivateApp();
}

void ServicesInitializer::FacebookActivateApp() {
    if (isFbActivated) return;
    std::weak_ptr<bool> alive = _alive;
    // Until both ids and consent are there, the call puts itself off: first for consent, then for
    // the ids, then it starts over. isFbActivated stays false meanwhile, so several calls may
    // queue; the first to get through sets it and the rest stop at the test above.
    if (!env::AreIdGettersDone() || !env::IsConsentSet()) {
        env::WhenConsentSet([this, alive] {
            if (!alive.lock()) return;
            env::WhenIdsReady([this, alive] {
                if (alive.lock()) FacebookActivateApp();
            });
        });
        return;
    }
    auto& facebook = sdk::facebook::FacebookSdk::Get();
    if (facebook.IsInitialized()) {
        facebook.ActivateApp();
    } else {
        facebook.Init([this, alive] {
            if (!alive.lock()) return;
            SetFbConsent();
            sdk::facebook::FacebookSdk::Get().ActivateApp();
        });
    }
    // Set without waiting for Init to finish, so another call in the meantime does not start a
    // second one.
    isFbActivated = true;
}

void ServicesInitializer::SetFbConsent() {
    env::WhenConsentSet([] {
        // Consent under one of the three names is enough, and the result drives both event logging
        // and advertiser id collection.
        bool consent = env::ConsentByName("Facebook Audience Network") || env::ConsentByName("Facebook") ||
                       env::ConsentByName("Facebook SDK");
        auto& facebook = sdk::facebook::FacebookSdk::Get();
        facebook.SetAutoLogAppEventsEnabled(consent);
        facebook.SetAdvertiserIDCollectionEnabled(consent);
    });
}

void ServicesInitializer::OnDispose() {
    // Start-up may not have got as far as subscribing, in which case there is no valid id to
    // remove.
    if (_isConsentSubscribed) env::ConsentChanged().Remove(_consentChanged);
    _isConsentSubscribed = false;
    if (_vpnCondition) AdNetworksManager::RemoveAdsAllowChecker(_vpnCondition);
}

bool MobileFuseIntegrator::IsMobileFuseInstalled() {
    const std::filesystem::path data = engine::Paths::AssetsDir();
    // With an error code the directory tests return false for a missing or unreadable path instead
    // of throwing.
    std::error_code error;
    return std::filesystem::is_directory(data / "Plugins" / "MobileFuse" / "Ads", error) ||
           std::filesystem::is_directory(data / "MobileFuse" / "Scripts" / "Ads", error);
}

} // namespace ads

/*
 * Brings the ad units and the mediation SDK up in a fixed order, then routes the game's show, hide
 * and status calls to those units. Initialize builds the units, configures and starts the SDK, and
 * leaves a routine waiting for it; once the SDK is ready the units are initialised and the ready
 * flag is set. The show, hide and status calls test that flag through IsInitialized before they
 * touch a unit, and work that must wait sits in a queue watching the same test. State that must
 * exist without a service object lives in one static struct.
 */
#include "ads/AdNetworksManager.h"

#include <algorithm>

#include "ads/AdsEnvironment.h"
#include "ads/AdsLoader.h"
#include "ads/AdsUtils.h"
#include "ads/MaxAdsBannerUnit.h"
#include "ads/MaxAdsInterstitialAdUnit.h"
#include "ads/MaxAdsInterstitialMultiAdUnit.h"
#include "ads/MaxAdsRewardedAdUnitNew.h"
#include "ads/OnResumeAds.h"
#include "ads/Onboarding.h"
#include "ads/ShowGates.h"
#include "engine/ui/UiSystem.h"
#include "gates/GateLinks.h"
#include "kit/log/ZeoLogger.h"
#include "kit/net/ZeoNetworking.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"
#include "sdk/firebase/Firebase.h"
#include "sdk/mediation/Mediation.h"
#include "sdk/prebid/Prebid.h"

namespace ads {

using sdk::mediation::MediationSdk;

namespace {

// Shared by the static calls, so it can be read and written before the service object exists and
// stays in place after it is disposed. ResetStatics puts most of it back to its starting values.
struct Statics {
    bool initialized = false;
    std::unique_ptr<kit::ConditionWaitActionQueue> queueOnInitialized;
    // Each condition is stored with the token that removes it, because std::function objects
    // cannot be compared with one another.
    std::vector<std::pair<int, BoolDelegate>> conditions;
    int nextToken = 1;
    // Seconds on the UtcSeconds clock. The hugely negative start makes the first rewarded request
    // look long overdue, so the 0.5 s guard lets it through.
    double timeCallRewarded = -1e18;
    // Kept here so that player info arriving before the reporter is built can be handed over in
    // DoInitialize.
    std::optional<UserInfo> userInfo;
    AdUnitServices emptyServices;
    AdNetworksSettings fallbackSettings;
};

// A function-local static is constructed on first use, so callers do not depend on the
// initialisation order of globals in other source files.
Statics& S() {
    static Statics statics;
    return statics;
}

// Created on first use and again after ResetStatics has dropped it. The queue's condition is
// IsInitialized, so an action in it meets units that are already initialised.
kit::ConditionWaitActionQueue& Queue() {
    if (!S().queueOnInitialized)
        S().queueOnInitialized =
            std::make_unique<kit::ConditionWaitActionQueue>(&AdNetworksManager::IsInitialized, 0.0f);
    return *S().queueOnInitialized;
}

// Puts the separator only between ids: "a", "b", "c" with ", " gives "a, b, c", and an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& ids, const char* separator) {
    std::string text;
    for (const auto& id : ids) text += (text.empty() ? "" : separator) + id;
    return text;
}

// What the gates call on the facade (consent changes, the banner around their panels).
class GateFacade final : public gates::IAdsFacade {
public:
    void SetMaxConsent(bool isConsentAds, bool isCppaOptedOut) override {
        AdNetworksManager::SetMaxConsent(isConsentAds, isCppaOptedOut);
    }
    void SetATEFlag() override { AdNetworksManager::SetATEFlag(); }
    bool IsInitialized() const override { return AdNetworksManager::IsInitialized(); }
    bool IsShowingInterstitial() const override { return AdNetworksManager::IsShowingInterstitial(); }
    void ShowBanner(const std::string& unitName, const std::string& placement, bool isForced) override {
        AdNetworksManager::ShowBanner(unitName, placement, isForced);
    }
    void HideBanner() override { AdNetworksManager::HideBanner(); }
};

// One object for the whole process, so its address is stable and OnDispose can compare against it.
GateFacade& TheGateFacade() {
    static GateFacade facade;
    return facade;
}

} // namespace

AdNetworksManager::~AdNetworksManager() = default;

void AdNetworksManager::SetupSingleton() {
    gates::GateLinks::SetAds(&TheGateFacade());
}

void AdNetworksManager::StartService() {
    // The remote values are created here with their defaults. DoInitialize uses this first pointer
    // to tell whether StartService has already run.
    _isDynamicAdUnitsEnabled =
        std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("ads_dynamic_ad_units_enabled", true);
    _adPostImpressionStatsDelay =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>("ads_post_impression_stats_delay", 30);
    _adDeviceStorageCheckEnabled =
        std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("ads_device_storage_check_enabled", false);
    S().initialized = false;
    Queue();
    AdsIntervals::CheckInit();
    // The onboarding gate has to exist before DoInitialize builds the interstitial, which receives
    // its raw pointer. When onboarding is off in the settings, that pointer is null.
    if (AdnetworksSettings::i().IsOnboardingEnabled) {
        _onboarding = std::make_unique<Onboarding>();
        _onboarding->OnStart();
    }
    // GetOnResumeAds may have created the object earlier; the test keeps that one, so pointers
    // already handed out remain valid.
    if (!_onResumeAds) _onResumeAds = std::make_unique<OnResumeAds>();
}

// Looks at the touch count once, then schedules itself again a second later. With five fingers
// down at two looks, the first finds the flag false and only sets it, and the second opens the
// debugger and clears it. A look with fewer than five fingers leaves the flag as it was. Without a
// current engine it returns before rescheduling, which ends the chain.
void AdNetworksManager::_CheckMediationDebuggerShow() {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return;
    if (engine::UiSystem::Of(*current).GetInput().TouchCount() >= 5) {
        if (_isMediationDebuggerTest) MediationSdk::Get().ShowMediationDebugger();
        _isMediationDebuggerTest = !_isMediationDebuggerTest;
    }
    // The delayed action may run after this object is gone. The weak pointer expires with the
    // object, so the action then does nothing instead of using a dangling this.
    std::weak_ptr<bool> alive = _alive;
    kit::Coroutines::ActionDelayed(
        [this, alive] {
            if (alive.lock()) _CheckMediationDebuggerShow();
        },
        1.0);
}

void AdNetworksManager::Tick() {
    MediationSdk::Get().Update();
    sdk::prebid::PrebidSdk::Get().Update();
}

// Going into the background counts as the end of an ads session; onboarding is told of both
// pausing and resuming.
void AdNetworksManager::OnPauseChanged(bool isPaused) {
    if (isPaused) AdsUtils::OnSessionEnd();
    if (_onboarding) _onboarding->OnPause(isPaused);
}

void AdNetworksManager::OnDispose() {
    // Detaches the facade only if it is still the installed one, so a replacement set by someone
    // else is left in place.
    if (gates::GateLinks::Ads() == &TheGateFacade()) gates::GateLinks::SetAds(nullptr);
    S().initialized = false;
    if (_onboarding) _onboarding->OnDestroy();
    // The id is empty when DoInitialize never ran, and then there is no subscription to remove.
    if (!_sdkInitialized.IsEmpty()) MediationSdk::Get().Events().SdkInitialized.Remove(_sdkInitialized);
}

// Does nothing without a service object, once ads are ready, or while an earlier call still waits
// for the SDK. Absent settings fall back to the configured ones.
void AdNetworksManager::Initialize(std::optional<AdNetworksSettings> settings, bool GDPRConsent) {
    AdNetworksManager* self = Instance();
    if (!self || IsInitialized() || self->_isWaitInit) return;
    self->DoInitialize(settings ? std::move(*settings) : AdnetworksSettings::i().settings, GDPRConsent);
}

// Builds the units and the reporter, configures the SDK, starts it and returns without waiting.
// _isWaitInit stays true until WaitSdkInitialized finishes, which keeps a second Initialize out
// during that time.
void AdNetworksManager::DoInitialize(AdNetworksSettings settings, bool GDPRConsent) {
    // The remote values are read further down, so they are created now if the service start has
    // not done it yet.
    if (!_isDynamicAdUnitsEnabled) StartService();
    _isWaitInit = true;
    _settings = std::move(settings);
    _amazonIntegrator = std::make_unique<AmazonIntergator>();
    // The loader must be in _services before the units below are constructed with it.
    _services.loader = _amazonIntegrator->AdsLoader();

    // The id count and the remote switch are read once, so the choice of unit, the SDK set-up and
    // the saved state agree. With three interstitial ids and the switch on, the multi-id unit is
    // built; with one id, or the switch off, the plain unit is.
    std::size_t n = _settings.interstitial.Identifiers().size();
    bool dynamic = _isDynamicAdUnitsEnabled->Value();
    _banner = std::make_unique<MaxAdsBannerUnit>(_settings.banner, _services);
    if (n > 1 && dynamic) {
        auto unit = std::make_unique<MaxAdsInterstitialMultiAdUnit>(_settings.interstitial, _services);
        unit->WithOnboarding(_onboarding.get());
        _interstitial = std::move(unit);
    } else {
        auto unit = std::make_unique<MaxAdsInterstitialAdUnit>(_settings.interstitial, _services);
        unit->WithOnboarding(_onboarding.get());
        _interstitial = std::move(unit);
    }
    _rewarded = std::make_unique<MaxAdsRewardedAdUnitNew>(_settings.rewarded, _services);
    AdNetworksSendStats::Hooks reportHooks;
    // These hooks read the setting each time they are called, so a change takes effect at the next
    // event. The delay and the storage switch below are instead fixed when the reporter is
    // constructed.
    reportHooks.isSendImpressionEvent = [] { return AdnetworksSettings::i().isSendImpressionEvent; };
    reportHooks.isSendClickEvent = [] { return AdnetworksSettings::i().isSendClickEvent; };
    reportHooks.events = &MediationSdk::Get().Events();
    _sendStats = std::make_unique<AdNetworksSendStats>(_adPostImpressionStatsDelay->Value(),
                                                       _adDeviceStorageCheckEnabled->Value(), std::move(reportHooks));
    // Hands over player info that UpdateInfo stored before the reporter existed; it may still be
    // empty.
    _sendStats->UpdateUserInfo(S().userInfo);

    auto& sdk = MediationSdk::Get();
    AdsUtils::AudienceApplyLDU();
    // Subscribed before InitializeSdk so that the event cannot be missed. The lambda captures
    // nothing, and its id is kept for OnDispose.
    _sdkInitialized = sdk.Events().SdkInitialized.Add([](const sdk::mediation::SdkConfiguration&) { SetATEFlag(); });
    if (std::string userId = env::UserId(); !userId.empty()) sdk.SetUserId(userId);
    sdk.SetVerboseLogging(false);
    sdk.SetSdkKey(AdnetworksSettings::i().maxSdkKey);
    // The user id, the key and the consent are all given to the SDK before either InitializeSdk
    // call below.
    sdk.SetHasUserConsent(GDPRConsent);

    auto& analytics = sdk::firebase::Firebase::Get().Analytics();
    if (dynamic && n >= 2) {
        analytics.SetUserProperty("dynamic_ads", "true");
        kit::FirebaseRemoteConfigController::FetchData();
        // The extra parameter and the explicit unit list are set only on this multi-id path; the
        // other branch starts the SDK with an empty list.
        sdk.SetExtraParameter("disable_b2b_ad_unit_ids", Joined(AdNetworksSettingsExt::GetExtraUnits(_settings), ", "));
        sdk.InitializeSdk(AdNetworksSettingsExt::GetAdUnitsToInit(_settings, true));
        // The waterfall retries by itself: the SDK's own retries stay on only for its first id.
        const auto& interIds = _settings.interstitial.Identifiers();
        // Starts at 1 to skip the first id: with three ids, the second and third get the
        // parameter.
        for (std::size_t i = 1; i < interIds.size(); ++i)
            sdk.SetInterstitialExtraParameter(interIds[i], "disable_auto_retries", "true");
    } else {
        // Reports "false" only when the previous run used dynamic units. The state saved below is
        // then false, so the next run without them does not report it again.
        if (DynamicAdsPreviousState()) {
            analytics.SetUserProperty("dynamic_ads", "false");
            kit::FirebaseRemoteConfigController::FetchData();
        }
        sdk.InitializeSdk({});
    }
    // Saved after the branch above, which still needs the value from the previous run.
    SetDynamicAdsPreviousState(dynamic && n > 1);
    StartRoutine(WaitSdkInitialized());
}

// Checks once per frame until the SDK is ready. The units are initialised before the flag is
// raised, because from then on static calls and queued actions go straight to them.
engine::Routine AdNetworksManager::WaitSdkInitialized() {
    while (!MediationSdk::Get().IsInitialized()) co_await engine::NextFrame();
    _banner->Initialize();
    _interstitial->Initialize();
    _rewarded->Initialize();
    _isWaitInit = false;
    S().initialized = true;
}

// Both parts are needed: the flag says that the units were initialised, and the SDK must itself
// report ready.
bool AdNetworksManager::IsInitialized() {
    return S().initialized && MediationSdk::Get().IsInitialized();
}

void AdNetworksManager::ExecuteWhenInitialized(std::function<void()> action) {
    Queue().InvokeOnReady(std::move(action));
}

// Before initialisation a plain request is dropped, while a forced one is queued and shown later.
// The unit name and placement go only to the log, since there is a single banner.
void AdNetworksManager::ShowBanner(const std::string& unitName, const std::string& placement, bool isForced) {
    Log("ShowBanner " + unitName + " " + placement);
    if (IsInitialized()) {
        Instance()->_banner->Show();
    } else if (isForced) {
        ExecuteWhenInitialized([] { Instance()->_banner->Show(); });
    }
}

void AdNetworksManager::HideBanner() {
    if (IsInitialized()) Instance()->_banner->Hide();
}

bool AdNetworksManager::IsBannerShowing() {
    return IsInitialized() && Instance()->_banner->Status() == AdStatus::SHOWING;
}

bool AdNetworksManager::IsBannerLoadedOrShowing() {
    if (!IsInitialized()) return false;
    AdStatus status = Instance()->_banner->Status();
    return status == AdStatus::LOADED || status == AdStatus::SHOWING;
}

// All the show overloads end here. A fraud-blocked player sees no ad, but the close callback runs
// at once so that the caller's flow goes on, even before initialisation.
void AdNetworksManager::InterstitialRequest(std::function<void()> onAdClosed, const std::string& name, bool isForced,
                                            bool isSkipTimersCheck, const std::string& placement) {
    if (env::IsFraudBlocked()) {
        if (onAdClosed) onAdClosed();
        return;
    }
    if (IsInitialized())
        Instance()->_interstitial->Show(std::move(onAdClosed), name, placement, isForced, isSkipTimersCheck);
}

void AdNetworksManager::ShowInterstitialMidgame() {
    InterstitialRequest(nullptr, "midgame", false, false, "midInter");
}
void AdNetworksManager::ShowInterstitialStandard() {
    InterstitialRequest(nullptr, "", false, false, "standardInter");
}
void AdNetworksManager::ShowInterstitial() {
    InterstitialRequest(nullptr, "", false, false, "");
}
void AdNetworksManager::ShowInterstitial(const std::string& identifier) {
    InterstitialRequest(nullptr, identifier, false, false, "");
}
void AdNetworksManager::ShowInterstitial(const std::string& identifier, const std::string& placement) {
    InterstitialRequest(nullptr, identifier, false, false, placement);
}
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed) {
    InterstitialRequest(std::move(onAdClosed), "", false, false, "");
}
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier) {
    InterstitialRequest(std::move(onAdClosed), identifier, false, false, "");
}
void AdNetworksManager::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                                         const std::string& placement) {
    InterstitialRequest(std::move(onAdClosed), identifier, false, false, placement);
}
void AdNetworksManager::ShowInterstitial(bool isForced, const std::string& identifier) {
    InterstitialRequest(nullptr, identifier, isForced, false, "");
}
void AdNetworksManager::ShowInterstitial(bool isForced, std::function<void()> onAdClosed) {
    InterstitialRequest(std::move(onAdClosed), "", isForced, false, "");
}
void AdNetworksManager::ShowInterstitialNoTimers(const std::string& identifier) {
    InterstitialRequest(nullptr, identifier, false, true, "");
}
void AdNetworksManager::ShowInterstitialNoTimers(const std::string& identifier, std::function<void()> onClosed) {
    InterstitialRequest(std::move(onClosed), identifier, false, true, "");
}
void AdNetworksManager::ShowInterstitialNoTimers(const std::string& identifier, const std::string& placement) {
    InterstitialRequest(nullptr, identifier, false, true, placement);
}
void AdNetworksManager::ShowInterstitialNoTimers(const std::string& identifier, const std::string& placement,
                                                 std::function<void()> onAdClosed) {
    InterstitialRequest(std::move(onAdClosed), identifier, false, true, placement);
}

bool AdNetworksManager::IsShowingInterstitial() {
    return IsInitialized() && Instance()->_interstitial->Status() == AdStatus::SHOWING;
}
bool AdNetworksManager::IsInterstitialLoaded() {
    return IsInitialized() && Instance()->_interstitial->IsLoaded();
}
bool AdNetworksManager::IsInterstitialReady(const std::string& presetName) {
    return IsInitialized() && Instance()->_interstitial->IsReady(presetName);
}
bool AdNetworksManager::IsInterstitialLoadedAndReady(const std::string& presetName) {
    return IsInterstitialLoaded() && IsInterstitialReady(presetName);
}

void AdNetworksManager::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string&, bool,
                                          const std::string& placement, std::function<void()>) {
    double now = UtcSeconds();
    // A second call within half a second is ignored without a popup or a callback. After a call at
    // 100.0, one at 100.3 is dropped and leaves the stored time alone, so one at 100.5 goes
    // through.
    if (now - S().timeCallRewarded < 0.5) return;
    S().timeCallRewarded = now;
    if (IsInitialized() && !env::IsFraudBlocked()) {
        Instance()->_rewarded->Show(std::move(onRewardVideoWatched), placement);
        return;
    }
    // Picks the message by cause: initialised here means the fraud block refused the request;
    // otherwise the ads are not ready yet or there is no connection. In each case the callback
    // then gets false.
    if (IsInitialized())
        AdsUtils::ShowPopup(MSG_VIDEO_NOT_AVAILABLE);
    else if (kit::ZeoNetworking::isInternetConnectionAvailable())
        AdsUtils::ShowPopupAdsNotReady();
    else
        AdsUtils::ShowPopup(MSG_NO_INTERNET);
    if (onRewardVideoWatched) onRewardVideoWatched(false);
}

bool AdNetworksManager::RewardedVideoLoaded() {
    return IsInitialized() && Instance()->_rewarded->IsLoaded();
}
bool AdNetworksManager::IsShowingRewarded() {
    return IsInitialized() && Instance()->_rewarded->Status() == AdStatus::SHOWING;
}

bool AdNetworksManager::IsCanShowAds() {
    // Uses the same half-second window as ShowRewardedVideo, which covers the moment between a
    // request and its display. After that, both interval clocks must have reached 3 seconds.
    if (UtcSeconds() - S().timeCallRewarded < 0.5) return false;
    return AdsIntervals::secondsAfterLastAds() >= 3 && AdsIntervals::secondsAfterRewarded() >= 3;
}

int AdNetworksManager::AddAdsAllowChecker(BoolDelegate condition) {
    int token = S().nextToken++;
    S().conditions.emplace_back(token, std::move(condition));
    return token;
}

void AdNetworksManager::RemoveAdsAllowChecker(int token) {
    auto& list = S().conditions;
    // An unknown or already removed token finds nothing and is ignored.
    auto found = std::find_if(list.begin(), list.end(), [token](const auto& entry) { return entry.first == token; });
    if (found != list.end()) list.erase(found);
}

// One condition answering false is enough to forbid ads. An empty condition is skipped, and an
// empty list allows them. A condition must not add or remove checkers while it runs, because this
// loop is walking the same vector.
bool AdNetworksManager::IsAdsAllowed() {
    for (const auto& [token, condition] : S().conditions)
        if (condition && !condition()) return false;
    return true;
}

bool AdNetworksManager::AdsEnabled() {
    return AdsUtils::AdsEnabled();
}
void AdNetworksManager::SetAdsEnabled(bool enabled) {
    AdsUtils::SetAdsEnabled(enabled);
}

void AdNetworksManager::SetMaxConsent(bool isConsentAds, bool isCPPAOptedOut) {
    MediationSdk::Get().SetHasUserConsent(isConsentAds);
    MediationSdk::Get().SetDoNotSell(isCPPAOptedOut);
}

// Stores the info even without a reporter, so that DoInitialize can pass it on later.
void AdNetworksManager::UpdateInfo(const UserInfo& info) {
    S().userInfo = info;
    if (AdNetworksSendStats* stats = SendStats()) stats->UpdateUserInfo(info);
}

AdNetworksSendStats* AdNetworksManager::SendStats() {
    AdNetworksManager* self = Instance();
    return self ? self->_sendStats.get() : nullptr;
}

std::string AdNetworksManager::StatsReport() {
    AdNetworksSendStats* stats = SendStats();
    return stats ? stats->StatsReport() : std::string();
}

void AdNetworksManager::SetMessageImpression(AdUnitType adType, const std::string& message) {
    if (AdNetworksSendStats* stats = SendStats()) stats->SetMessageImpression(adType, message);
}
std::optional<UserInfo> AdNetworksManager::KnownUserInfo() {
    return S().userInfo;
}

OnResumeAds* AdNetworksManager::GetOnResumeAds() {
    AdNetworksManager* self = Instance();
    if (!self) return nullptr;
    if (!self->_onResumeAds) self->_onResumeAds = std::make_unique<OnResumeAds>();
    return self->_onResumeAds.get();
}

bool AdNetworksManager::DynamicAdsPreviousState() {
    return kit::PlayerPrefsManager::GetBool(KEY_PREFS_DYNAMIC_AD_UNITS_PREV, false);
}

void AdNetworksManager::SetDynamicAdsPreviousState(bool value) {
    kit::PlayerPrefsManager::SetBool(KEY_PREFS_DYNAMIC_AD_UNITS_PREV, value);
    // Written out at once, because the value is meant for the next run.
    kit::PlayerPrefsManager::Save();
}

AdUnitServices& AdNetworksManager::AdServices() {
    return Instance() ? Instance()->_services : S().emptyServices;
}

// Until the interstitial unit exists, _settings has not been put to use, so the configured
// settings are returned instead.
AdNetworksSettings& AdNetworksManager::Settings() {
    return Instance() && Instance()->_interstitial ? Instance()->_settings : AdnetworksSettings::i().settings;
}

void AdNetworksManager::Log(const std::string& message) {
    kit::ZeoLogger::Log("[AdNetworksManager] " + message);
}

MaxAdsBannerUnit* AdNetworksManager::Banner() {
    return Instance() ? Instance()->_banner.get() : nullptr;
}
IInterstitialAdUnit* AdNetworksManager::Interstitial() {
    return Instance() ? Instance()->_interstitial.get() : nullptr;
}
MaxAdsRewardedAdUnitNew* AdNetworksManager::Rewarded() {
    return Instance() ? Instance()->_rewarded.get() : nullptr;
}
Onboarding* AdNetworksManager::GetOnboarding() {
    return Instance() ? Instance()->_onboarding.get() : nullptr;
}

// Actions still waiting in the queue are dropped with it. The token counter keeps running, so a
// token from before the reset cannot remove a condition added after it.
void AdNetworksManager::ResetStatics() {
    S().initialized = false;
    S().queueOnInitialized.reset();
    S().conditions.clear();
    S().timeCallRewarded = -1e18;
    S().userInfo.reset();
}

} // namespace ads

/*
 * Decides whether an interstitial may appear, hands it to the SDK and follows it until the next
 * one is requested. Show runs the gates and goes to ShowStep, directly or through the ad-break
 * popup; ShowStep records the show and calls the unit's ShowNow. SDK events, the return from a
 * pause and a delayed check then move the status on. Load in the single unit acts from NOT_LOADED
 * alone, so code that wants a reload sets that status first.
 */
#include "ads/MaxAdsInterstitialAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "ads/AdsUtils.h"
#include "ads/LoadingScreenPopup.h"
#include "ads/Onboarding.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"
#include "kit/startup/IosCompabilityController.h"

namespace ads {

using sdk::mediation::MediationSdk;

InterstitialUnitBase::InterstitialUnitBase(SettingInterstitial settings, AdUnitServices services)
    : AdUnit(std::move(settings), std::move(services), AdUnitType::interstitial) {}

// Calls Unsubscribe rather than the virtual Dispose, since the derived part is already destroyed
// here. After an earlier Dispose the id and the list are empty and nothing happens twice.
InterstitialUnitBase::~InterstitialUnitBase() {
    Unsubscribe();
}

void InterstitialUnitBase::Subscribe() {
    _pauseId = kit::EngineEventHub::OnPauseEvent.Add([this](bool pause) { OnPause(pause); });
}

void InterstitialUnitBase::Unsubscribe() {
    if (!_pauseId.IsEmpty()) kit::EngineEventHub::OnPauseEvent.Remove(_pauseId);
    _pauseId = {};
    for (auto& unsubscribe : _unsubscribe) unsubscribe();
    _unsubscribe.clear();
}

bool InterstitialUnitBase::IsAllowedByIntervals(const std::string& name) {
    return _settings.GetPreset(name).intervals.isAdsAllowed();
}

// A refusal by the intervals runs the callback so that the game can go on; the other refusals here
// return without it, so a caller can't count on being called back. isForced skips the daily cap
// and the loaded test before the popup, while isNoTimerCheck skips the intervals.
void InterstitialUnitBase::Show(std::function<void()> callback, const std::string& name, const std::string& placement,
                                bool isForced, bool isNoTimerCheck) {
    if (!AdsUtils::AdsEnabled()) return;
    if (_onboarding && !_onboarding->CanPlayAd()) return Log("Not allowed by Onboarding!");
    if (!isForced && !IsAllowedByDailyCap()) return Log("Not allowed by daily cap");
    if (!AdNetworksManager::IsAdsAllowed()) return Log("Not allowed by conditions");
    if (status == AdStatus::SHOWING) return Log("Already showing ads");
    InterstitialPreset& preset = _settings.GetPreset(name);
    if (!isNoTimerCheck && !preset.intervals.isAdsAllowed()) {
        Log("Not allowed by intervals");
        if (callback) callback();
        return;
    }
    if (GatesNeedSdkReady() && !IsReadyInSdk()) return Log("Inter not ready");
    // Rejects a second call within 10 ms of the last recorded show: after a show at 100.000, a
    // call at 100.005 is dropped. timeShow starts at -1e18, so the first show passes.
    if (UtcSeconds() - timeShow < 0.01) return Log("Too many calls");

    if (!preset._isShowAdsBreakPopup) {
        ShowStep(std::move(callback), name, placement);
        return;
    }
    std::optional<LoadingScreenPopupSettings> timings;
    timings = preset._isAdsBreakCustomTimings ? preset._adsBreakTimings : LoadingScreenPopupSettings::i();
    // An unforced break starts only with an ad already loaded. A forced one may start earlier and
    // use the popup's waiting time for the load to finish.
    if (status != AdStatus::LOADED && !isForced) return;
    // The popup is a separate object and may still hold these functions when the unit is gone.
    // Each one tests the weak pointer before it touches this; for a dead unit the popup reads
    // NOT_INITIALIZED.
    std::weak_ptr<bool> alive = _alive;
    LoadingScreenPopup::instance().Show([this, alive] { return alive.lock() ? status : AdStatus::NOT_INITIALIZED; },
                                        [this, alive, callback, name, placement] {
                                            if (alive.lock()) ShowStep(callback, name, placement);
                                        },
                                        [this, alive] {
                                            if (alive.lock()) Log("Can't show AFTER spinner");
                                        },
                                        std::move(timings));
}

// The last step before the SDK. After a popup the gates of Show are not run again, but readiness
// is, because time has passed since the first test. If the ad is no longer ready, the callback
// runs and the status stays as it was.
void InterstitialUnitBase::ShowStep(std::function<void()> callback, const std::string& name,
                                    const std::string& placement) {
    _callback = std::move(callback);
    _lastShowedName = name;
    if (GatesNeedSdkReady() && !IsReadyInSdk()) {
        Log("Not ready in max");
        if (_callback) _callback();
        return;
    }
    Log("Show Inter! status:" + std::string(ToString(status)) +
        " aftInter:" + std::to_string(AdsIntervals::secondsAfterLastAds()) +
        " aftRew:" + std::to_string(AdsIntervals::secondsAfterRewarded()));
    // Status and time are set before ShowNow, so that events caused by the show find SHOWING and
    // OnPause can measure from this moment. The audio stopped here is started again by the hidden
    // and display-failed handlers.
    status = AdStatus::SHOWING;
    timeShow = UtcSeconds();
    kit::IosCompabilityController::StopAudio();
    OnStartShowing.Raise();
    Log(placement.empty() ? "Show inter" : "Show inter with placements: " + placement);
    ShowNow(placement);
    ScheduleUnstuck();
}

// Looks at the status 5.3 s after the show (5 s, then 0.3 s). OnDisplayed takes the status out of
// SHOWING, so finding it still there means that no event has moved it on; it is then reset and a
// new ad requested. Both delayed steps test that the unit still lives.
void InterstitialUnitBase::ScheduleUnstuck() {
    std::weak_ptr<bool> alive = _alive;
    kit::Coroutines::ActionDelayed(
        [this, alive] {
            if (!alive.lock()) return;
            kit::Coroutines::ActionDelayed(
                [this, alive] {
                    if (!alive.lock() || status != AdStatus::SHOWING) return;
                    status = AdStatus::NOT_LOADED;
                    Load();
                },
                0.3);
        },
        UNSTUCK_DELAY);
}

// The status leaves SHOWING as soon as the ad is displayed, not when it closes. With reload true
// the next ad is requested while this one is still up; with false the request is left to the
// hidden event.
void InterstitialUnitBase::OnDisplayed(bool reload) {
    Log("event: Showed. (displayed)");
    IntervalsSettings::SetAdsShowed();
    if (_callback) _callback();
    counterShow.Add();
    AdsIntervals::OnAdsWatch();
    status = AdStatus::NOT_LOADED;
    if (reload) Load();
}

void InterstitialUnitBase::OnPause(bool pause) {
    double now = UtcSeconds();
    if (pause) {
        timePause = now;
        return;
    }
    // Time from the show to the pause. Show at 100.0, pause at 100.4, resume at 112: 0.4 is within
    // 1 s and 12 is at least 10 s, so it counts. A resume at 105 does not. Before any show,
    // timeShow of -1e18 makes this huge and the test fails.
    double delta = timePause - timeShow;
    AdNetworksManager::Log("###ADSP: deltashow = " + std::to_string(delta));
    // An ad that paused the app right after the show and kept it away counts as watched, whatever
    // the SDK's callbacks said.
    if (delta <= FIX_MAXADS_EVENT_TIME_BETWEEN_SHOW_PAUSE && now - timeShow >= FIX_MAXADS_EVENT_TIME_ADS) {
        AdNetworksManager::Log("###ADSP: deltashow = " + std::to_string(delta) + ". Force SetWatchTime.");
        AdsIntervals::OnAdsWatch();
    }
    // Each return to the app is also a chance to load; Load ignores the call unless the status is
    // NOT_LOADED.
    if (IsAllowedByDailyCap()) Load();
}

MaxAdsInterstitialAdUnit::MaxAdsInterstitialAdUnit(SettingInterstitial settings, AdUnitServices services)
    : InterstitialUnitBase(std::move(settings), std::move(services)) {}

MaxAdsInterstitialAdUnit::~MaxAdsInterstitialAdUnit() = default;

void MaxAdsInterstitialAdUnit::Initialize() {
    AdUnit::Initialize();
    timeFail = 0;
    if (!isIdentifierValid()) return Log("Interstitial id not valid!");
    Log("Init interstitial with id " + Identifier());
    auto& events = MediationSdk::Get().Events().Interstitial;
    // The SDK's events are shared by all interstitial ids, so each handler first drops those of
    // other units.
    auto loaded = events.Loaded.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("event: Inter loaded");
        _retry.Reset();
        status = AdStatus::LOADED;
    });
    auto failed = events.LoadFailed.Add([this](const std::string& id, const sdk::mediation::ErrorInfo&) {
        if (!IsMine(id)) return;
        Log("event: Load failed");
        OnLoadFailed();
    });
    auto displayFailed = events.DisplayFailed.Add(
        [this](const std::string& id, const sdk::mediation::ErrorInfo& error, const sdk::mediation::AdInfo&) {
            if (!IsMine(id)) return;
            Log("event: Failed to display!");
            Log("ErrorInfo: code=" + std::to_string(error.code) + " message=" + error.message +
                " medCode=" + std::to_string(error.mediatedNetworkErrorCode) +
                " medMesg=" + error.mediatedNetworkErrorMessage + " fail=" + error.adLoadFailureInfo);
            timeFail = UtcSeconds();
            status = AdStatus::NOT_LOADED;
            Load();
            kit::IosCompabilityController::StartAudio();
        });
    auto displayed = events.Displayed.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (IsMine(id)) OnDisplayed(true);
    });
    auto clicked = events.Clicked.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("event: Clicked");
        counterClick.Add();
    });
    auto hidden = events.Hidden.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("event: HIDDEN ADS AT ");
        kit::IosCompabilityController::StartAudio();
        status = AdStatus::NOT_LOADED;
        Load();
    });
    _unsubscribe = {[loaded] { MediationSdk::Get().Events().Interstitial.Loaded.Remove(loaded); },
                    [failed] { MediationSdk::Get().Events().Interstitial.LoadFailed.Remove(failed); },
                    [displayFailed] { MediationSdk::Get().Events().Interstitial.DisplayFailed.Remove(displayFailed); },
                    [displayed] { MediationSdk::Get().Events().Interstitial.Displayed.Remove(displayed); },
                    [clicked] { MediationSdk::Get().Events().Interstitial.Clicked.Remove(clicked); },
                    [hidden] { MediationSdk::Get().Events().Interstitial.Hidden.Remove(hidden); }};
    // Handlers are in place before the first Load, so its result can't be missed, and the status
    // is set first because Load would otherwise refuse.
    Subscribe();
    status = AdStatus::NOT_LOADED;
    Load();
}

// The retry is delayed. If another path, such as a resume, has started a load by then, the retry
// finds LOADING and does nothing.
void MaxAdsInterstitialAdUnit::OnLoadFailed() {
    status = AdStatus::NOT_LOADED;
    LoadAgainLater([this] { Load(); });
}

void MaxAdsInterstitialAdUnit::Load() {
    Log("Load");
    if (status != AdStatus::NOT_LOADED) return;
    status = AdStatus::LOADING;
    _services.loader->LoadInterstitial(Identifier());
}

bool MaxAdsInterstitialAdUnit::IsReadyInSdk() {
    return MediationSdk::Get().IsInterstitialReady(Identifier());
}

void MaxAdsInterstitialAdUnit::ShowNow(const std::string& placement) {
    MediationSdk::Get().ShowInterstitial(Identifier(), placement, "");
}

// Not a pure query: when the SDK reports a ready ad, the status is corrected to LOADED. Otherwise
// the last known status answers.
bool MaxAdsInterstitialAdUnit::IsLoaded() {
    if (isIdentifierValid() && IsReadyInSdk()) {
        status = AdStatus::LOADED;
        return true;
    }
    return status == AdStatus::LOADED;
}

// Covers cap, intervals, conditions and the SDK, but not onboarding or a show in progress, so Show
// can still refuse after a true.
bool MaxAdsInterstitialAdUnit::IsReady(const std::string& name) {
    return IsAllowedByDailyCap() && IsAllowedByIntervals(name) && AdNetworksManager::IsAdsAllowed() && IsReadyInSdk();
}

void MaxAdsInterstitialAdUnit::Dispose() {
    Unsubscribe();
}

} // namespace ads

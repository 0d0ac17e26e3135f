/*
 * Runs one rewarded ad unit as a small state machine on top of the mediation SDK's events.
 * Initialize subscribes the handlers and starts the first Load; from then on each handler that
 * concerns this id moves status along, and a displayed, hidden or failed ad starts the next load.
 * Show and ShowWithSpinner lead to ShowAds, which parks the caller's callback in _callback until
 * CallbackCall answers it. The shared status decides what is permitted: Load does nothing while an
 * ad is SHOWING or already LOADING. Dispose unhooks everything, after which Load returns early.
 */
#include "ads/MaxAdsRewardedAdUnitNew.h"

#include "ads/AdNetworksManager.h"
#include "ads/AdsUtils.h"
#include "ads/LoadingScreenPopup.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"
#include "kit/startup/IosCompabilityController.h"

namespace ads {

using sdk::mediation::MediationSdk;

MaxAdsRewardedAdUnitNew::MaxAdsRewardedAdUnitNew(SettingRewarded settings, AdUnitServices services)
    : AdUnit(std::move(settings), std::move(services), AdUnitType::rewarded_video),
      counterRewards(_settings.IdentifierSingle(), "rew") {}

MaxAdsRewardedAdUnitNew::~MaxAdsRewardedAdUnitNew() {
    // The registered handlers capture this, so they have to be removed before the members go away.
    Dispose();
}

void MaxAdsRewardedAdUnitNew::Initialize() {
    AdUnit::Initialize();
    // Leaving here keeps _unsubscribe empty, and Load takes an empty list as its sign to do
    // nothing.
    if (!isIdentifierValid()) return Log("Rewarded id not valid!");
    auto& events = MediationSdk::Get().Events().Rewarded;
    auto loaded = events.Loaded.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        _retry.Reset();
        // A load that completes while status is SHOWING must not overwrite it; the displayed,
        // hidden or failed event moves it on.
        if (status != AdStatus::SHOWING) status = AdStatus::LOADED;
        Log("OnRewardedAdLoadedEvent");
    });
    auto failed = events.LoadFailed.Add([this](const std::string& id, const sdk::mediation::ErrorInfo&) {
        if (!IsMine(id)) return;
        Log("OnRewardedAdLoadFailedEvent");
        OnLoadFailed();
    });
    auto displayed = events.Displayed.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("OnRewardedAdDisplayedEvent");
        AdsIntervals::OnRewardedWatch();
        // Status has to leave SHOWING before Load, which would otherwise return at once. This way
        // the next ad is requested while the current one is still on screen.
        status = AdStatus::NOT_LOADED;
        counterShow.Add();
        Load();
    });
    auto displayFailed = events.DisplayFailed.Add(
        [this](const std::string& id, const sdk::mediation::ErrorInfo& error, const sdk::mediation::AdInfo&) {
            if (!IsMine(id)) return;
            Log("OnRewardedAdFailedToDisplayEvent error: " + error.message);
            status = AdStatus::NOT_LOADED;
            CallbackCall(false);
            Load();
            kit::IosCompabilityController::StartAudio();
        });
    auto hidden = events.Hidden.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        // Normally the displayed event has already moved status on, perhaps to LOADED for the next
        // ad, and that must be kept. Only a status still at SHOWING is reset here, so that Load
        // can proceed.
        if (status == AdStatus::SHOWING) status = AdStatus::NOT_LOADED;
        Log("OnRewardedAdHiddenEvent");
        CallbackCall(_isReward);
        Load();
        kit::IosCompabilityController::StartAudio();
    });
    auto clicked = events.Clicked.Add([this](const std::string& id, const sdk::mediation::AdInfo&) {
        if (!IsMine(id)) return;
        Log("Rewarded clicked.");
        counterClick.Add();
    });
    auto reward = events.ReceivedReward.Add(
        [this](const std::string& id, const sdk::mediation::Reward&, const sdk::mediation::AdInfo&) {
            if (!IsMine(id)) return;
            Log("Rewarded " + id + "  " + Identifier() + " True");
            // Only recorded here; the caller hears of it when the hidden event passes _isReward to
            // CallbackCall.
            _isReward = true;
            counterRewards.Add();
        });
    // Each entry holds the id of one subscription by value, so Dispose can undo them without
    // knowing which event each belongs to. The list also serves as the initialised mark that Load
    // tests.
    _unsubscribe = {[loaded] { MediationSdk::Get().Events().Rewarded.Loaded.Remove(loaded); },
                    [failed] { MediationSdk::Get().Events().Rewarded.LoadFailed.Remove(failed); },
                    [displayed] { MediationSdk::Get().Events().Rewarded.Displayed.Remove(displayed); },
                    [displayFailed] { MediationSdk::Get().Events().Rewarded.DisplayFailed.Remove(displayFailed); },
                    [hidden] { MediationSdk::Get().Events().Rewarded.Hidden.Remove(hidden); },
                    [clicked] { MediationSdk::Get().Events().Rewarded.Clicked.Remove(clicked); },
                    [reward] { MediationSdk::Get().Events().Rewarded.ReceivedReward.Remove(reward); }};
    _pauseId = kit::EngineEventHub::OnPauseEvent.Add([this](bool pause) {
        // pause is false on the return to the foreground. A unit that has used up its daily cap
        // does not request an ad it could not show.
        if (!pause && IsAllowedByDailyCap()) Load();
    });
    Load();
}

void MaxAdsRewardedAdUnitNew::OnLoadFailed() {
    // Without this, status would stay LOADING and the delayed Load would return without sending a
    // request.
    status = AdStatus::NOT_LOADED;
    LoadAgainLater([this] { Load(); });
}

void MaxAdsRewardedAdUnitNew::Load() {
    Log("Load");
    if (!isIdentifierValid() || _unsubscribe.empty()) return; // not initialised
    // A loaded ad stays as it is; a load in flight is not asked for twice.
    if (status == AdStatus::SHOWING) return;
    // The SDK is asked before the LOADING test, so an ad that has become ready turns status to
    // LOADED even if it still said LOADING.
    if (MediationSdk::Get().IsRewardedAdReady(Identifier())) {
        status = AdStatus::LOADED;
        return;
    }
    if (status == AdStatus::LOADING) return;
    status = AdStatus::LOADING;
    _services.loader->LoadRewardedAd(Identifier());
}

void MaxAdsRewardedAdUnitNew::Show(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) {
    if (IsLoaded()) {
        ShowAds(std::move(onRewardVideoWatched), placement);
        return;
    }
    Log("Show, but not ready.");
    // A caller without an ad is answered immediately with false and is never stored in _callback.
    if (onRewardVideoWatched) onRewardVideoWatched(false);
    if (IsAllowedByDailyCap()) Load();
    AdsUtils::ShowPopupAdsNotReady();
}

void MaxAdsRewardedAdUnitNew::ShowAds(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) {
    // Checked here as well because ShowWithSpinner arrives after a popup, by which time the cap
    // may have been reached since its own check.
    if (!IsAllowedByDailyCap()) {
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    Log("Show Rewarded! placement:" + placement + ", status:" + ToString(status) +
        " aftInter:" + std::to_string(AdsIntervals::secondsAfterLastAds()) +
        " aftRew:" + std::to_string(AdsIntervals::secondsAfterRewarded()));
    _callback = std::move(onRewardVideoWatched);
    status = AdStatus::SHOWING;
    // Clears the result of the previous ad, so that closing this one early cannot report an old
    // reward.
    _isReward = false;
    // Readiness is asked again because the spinner path comes here without going through IsLoaded.
    if (MediationSdk::Get().IsRewardedAdReady(Identifier())) {
        kit::IosCompabilityController::StopAudio();
        OnStartShowing.Raise();
        MediationSdk::Get().ShowRewardedAd(Identifier(), placement, "");
        return;
    }
    // The ad was dropped meanwhile: answer once, forget the caller and load again.
    CallbackCall(false);
    // Load refuses to run while status is SHOWING, so the reset has to come first.
    status = AdStatus::NOT_LOADED;
    Load();
}

void MaxAdsRewardedAdUnitNew::CallbackCall(bool isReward) {
    _isReward = isReward;
    // The callback is taken out of the member before it runs. A callback that starts another show
    // can then store a new one without it being wiped, and a second closing event finds nothing
    // left to call.
    auto callback = std::move(_callback);
    _callback = nullptr;
    if (callback) callback(isReward);
    Log(std::string("reward = ") + (isReward ? "True" : "False"));
}

// More than a query: it brings status in line with the SDK. With status LOADED but no ad ready it
// sets NOT_LOADED and returns false; with status LOADING and an ad ready it sets LOADED and
// returns true.
bool MaxAdsRewardedAdUnitNew::IsLoaded() {
    if (!IsAllowedByDailyCap() || !isIdentifierValid()) return false;
    if (status == AdStatus::SHOWING) return false;
    if (MediationSdk::Get().IsRewardedAdReady(Identifier())) {
        status = AdStatus::LOADED;
        return true;
    }
    // The SDK no longer has the ad.
    if (status == AdStatus::LOADED) status = AdStatus::NOT_LOADED;
    return false;
}

void MaxAdsRewardedAdUnitNew::ShowWithSpinner(std::function<void(bool)> onRewardVideoWatched, bool isForced) {
    Log("Show rewarded with ads-break-popup-spinner o_0");
    if (status == AdStatus::NOT_INITIALIZED) {
        Log("Not initialized!");
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    if (!IsAllowedByDailyCap()) {
        Log("Not allowed by daily cap");
        if (onRewardVideoWatched) onRewardVideoWatched(false);
        return;
    }
    if (status != AdStatus::LOADED && !isForced) return;
    std::weak_ptr<bool> alive = _alive;
    // The success and failure actions both need the callback, so they share one copy on the heap.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(onRewardVideoWatched));
    // The popup can outlive this unit. Once _alive is gone the status function reports
    // NOT_INITIALIZED instead of reading a destroyed object.
    LoadingScreenPopup::instance().Show([this, alive] { return alive.lock() ? status : AdStatus::NOT_INITIALIZED; },
                                        [this, alive, shared] {
                                            if (alive.lock()) ShowAds(*shared, "");
                                        },
                                        [this, alive, shared] {
                                            // The caller is answered even if the unit no longer
                                            // exists; only the log line, which uses this, needs
                                            // the alive test.
                                            if (*shared) (*shared)(false);
                                            AdsUtils::ShowPopupAdsNotReady();
                                            if (alive.lock()) Log("Can't show AFTER spinner");
                                        },
                                        AdNetworksManager::Settings().interstitial.main._adsBreakTimings);
}

void MaxAdsRewardedAdUnitNew::Dispose() {
    // May run twice, for instance explicitly and then from the destructor: the id is emptied and
    // the list cleared, so a second pass finds nothing to remove.
    if (!_pauseId.IsEmpty()) kit::EngineEventHub::OnPauseEvent.Remove(_pauseId);
    _pauseId = {};
    for (auto& unsubscribe : _unsubscribe) unsubscribe();
    _unsubscribe.clear();
}

} // namespace ads

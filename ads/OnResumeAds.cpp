/*
 * Reacts to the app's return from the background by waiting briefly and then running a chain of
 * checks before requesting an ad. The constructor subscribes to the pause event only if the
 * feature is on, and isInited records that so Dispose unsubscribes once. A custom action, when
 * set, replaces the interstitial request.
 */
#include "ads/OnResumeAds.h"

#include "ads/AdNetworksManager.h"
#include "ads/AdsSettings.h"
#include "ads/ShowGates.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"

namespace ads {

OnResumeAds::OnResumeAds() : isAdsEnabled(KEY, AdnetworksSettings::i().IsShowInterOnResume) {
    // Off at creation means off for the run, whatever a later fetch says.
    if (!isAdsEnabled.Value()) return;
    interName = AdnetworksSettings::i().OnResumeInterName;
    _pauseId = kit::EngineEventHub::OnPauseEvent.Add([this](bool pause) { OnPause(pause); });
    isInited = true;
}

OnResumeAds::~OnResumeAds() {
    *_alive = false;
    Dispose();
}

void OnResumeAds::Dispose() {
    if (isInited) kit::EngineEventHub::OnPauseEvent.Remove(_pauseId);
    isInited = false;
}

bool OnResumeAds::IsAdsAllowed() const {
    for (const auto& condition : _isAdsAllowedList)
        if (condition && !condition()) return false;
    return true;
}

void OnResumeAds::OnPause(bool pause) {
    if (pause) return;
    std::weak_ptr<bool> alive = _alive;
    kit::Coroutines::ActionDelayed(
        [this, alive] {
            if (alive.lock()) Check();
        },
        TIME_AFTER_PAUSE_DELAY);
}

void OnResumeAds::Check() {
    if (!isAdsEnabled.Value()) return;
    if (!IsAdsAllowed()) return;
    // The check runs 0.3 s after the return, so that delay is added to both limits: 0.8 s here and
    // 3.3 s for rewarded. An ad 0.6 s ago therefore still blocks.
    if (AdsIntervals::secondsAfterLastAds() < TIME_CHECK_AFTER_INTER + TIME_AFTER_PAUSE_DELAY) return;
    if (AdsIntervals::secondsAfterRewarded() < TIME_CHECK_AFTER_REWARDED + TIME_AFTER_PAUSE_DELAY) return;
    if (customShowAdsAction) {
        customShowAdsAction();
        return;
    }
    AdNetworksManager::ShowInterstitial(interName, "");
}

} // namespace ads

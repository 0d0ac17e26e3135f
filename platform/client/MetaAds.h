#pragma once

// What the coin-booster needs of the ads stack: the rewarded ad that grants a booster, the
// ads-allowed conditions of the ads facade and of the early interstitial, the early interstitial's
// timer pause, and the full-screen units' start-of-show and hidden events (the booster's clock
// stands still between them). The app sets the ads stack's adapter; without one the booster waits
// for it (no conditions registered) and an accepted offer gets no reward.

#include "engine/core/Event.h"

#include <functional>
#include <string>

namespace platform {

class IMetaAds {
public:
    virtual ~IMetaAds() = default;
    // The ads facade.
    virtual bool RewardedVideoLoaded() = 0;
    // Answers whether the ad paid its reward (false for every refusal or failure).
    virtual void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) = 0;
    virtual void AddAdsAllowChecker(std::function<bool()> condition, engine::CallbackId id) = 0;
    virtual void RemoveAdsAllowChecker(engine::CallbackId id) = 0;
    // The early interstitial.
    virtual bool HasEarlyInters() = 0;
    virtual void AddEarlyAllowChecker(std::function<bool()> condition, engine::CallbackId id) = 0;
    virtual void RemoveEarlyAllowChecker(engine::CallbackId id) = 0;
    virtual void SetEarlyTimerPaused(bool paused) = 0;
    // Raised just before an interstitial or rewarded unit asks the mediation SDK to show.
    virtual engine::Event<>& OnStartShowing() = 0;
    // The mediation SDK's interstitial-hidden and rewarded-hidden events.
    virtual engine::Event<>& OnAdHidden() = 0;
};

class MetaAds {
public:
    static IMetaAds* Get() { return _ads; }
    static void Set(IMetaAds* ads) { _ads = ads; }

private:
    static inline IMetaAds* _ads = nullptr;
};

} // namespace platform

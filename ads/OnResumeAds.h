#pragma once

// Asks for an interstitial each time the app comes back from the background, unless an
// interstitial or a rewarded ad was displayed just before. The request takes the facade's
// ordinary path, so every show gate applies.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "engine/core/Event.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace ads {

class OnResumeAds {
public:
    static constexpr const char* KEY = "app_resume_interstitial";
    static constexpr double TIME_AFTER_PAUSE_DELAY = 0.3;
    static constexpr double TIME_CHECK_AFTER_INTER = 0.5;
    static constexpr double TIME_CHECK_AFTER_REWARDED = 3.0;

    OnResumeAds();
    ~OnResumeAds();
    OnResumeAds(const OnResumeAds&) = delete;
    OnResumeAds& operator=(const OnResumeAds&) = delete;

    void AddAdsAllowChecker(BoolDelegate condition) { _isAdsAllowedList.push_back(std::move(condition)); }
    bool IsAdsAllowed() const;
    void SetCustomAction(std::function<void()> action) { customShowAdsAction = std::move(action); }
    void Dispose();
    bool IsInited() const { return isInited; }

private:
    void OnPause(bool pause);
    void Check();

    kit::FirebaseRemoteCachedValue<bool> isAdsEnabled;
    std::string interName;
    std::function<void()> customShowAdsAction;
    bool isInited = false;
    std::vector<BoolDelegate> _isAdsAllowedList;
    engine::CallbackId _pauseId;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

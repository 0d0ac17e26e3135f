#pragma once

// The rewarded video over one ad-unit id: shows a loaded ad under the cap and answers its caller
// exactly once, with whether the reward was earned, when the ad is hidden or fails to display.

#include "ads/AdUnit.h"
#include "ads/AdsSettings.h"
#include "engine/core/Event.h"

namespace ads {

class MaxAdsRewardedAdUnitNew final : public AdUnit<SettingRewarded, IRewardedAdUnit> {
public:
    static inline engine::Event<> OnStartShowing{"Rewarded.OnStartShowing"};

    MaxAdsRewardedAdUnitNew(SettingRewarded settings, AdUnitServices services);
    ~MaxAdsRewardedAdUnitNew() override;

    void Initialize() override;
    void Load();
    void Show(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) override;
    void ShowAds(std::function<void(bool)> onRewardVideoWatched, const std::string& placement);
    void ShowWithSpinner(std::function<void(bool)> onRewardVideoWatched, bool isForced);
    bool IsLoaded() override;
    void Dispose() override;
    AdsCounter& CounterRewards() { return counterRewards; }

private:
    void CallbackCall(bool isReward);
    void OnLoadFailed();

    std::function<void(bool)> _callback;
    AdsCounter counterRewards;
    bool _isReward = false;
    engine::CallbackId _pauseId;
    std::vector<std::function<void()>> _unsubscribe;
};

} // namespace ads

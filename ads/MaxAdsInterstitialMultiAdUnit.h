#pragma once

// The interstitial over a waterfall of ad-unit ids (dynamic ad units): the gates of the single unit
// without its readiness test, and a show through the rotator, which lands on the first loaded id.

#include <memory>

#include "ads/AdRotator.h"
#include "ads/MaxAdsInterstitialAdUnit.h"

namespace ads {

class MaxAdsInterstitialMultiAdUnit final : public InterstitialUnitBase {
public:
    MaxAdsInterstitialMultiAdUnit(SettingInterstitial settings, AdUnitServices services);
    ~MaxAdsInterstitialMultiAdUnit() override;
    void Initialize() override;
    void Load() override;
    bool IsLoaded() override;
    bool IsReady(const std::string& name) override;
    bool IsThisAdUnit(const std::string& adUnitId) const;
    void Dispose() override;
    AdRotator* Rotator() const { return rotator.get(); }

private:
    bool IsReadyInSdk() override { return IsLoaded(); }
    bool GatesNeedSdkReady() const override { return false; }
    void ShowNow(const std::string& placement) override;
    void ReloadAfterFailure();

    std::unique_ptr<AdRotator> rotator;
    std::vector<engine::CallbackId> _rotatorIds;
};

} // namespace ads

#pragma once

// The interstitial over one ad-unit id: the gates before a show in their order, the optional
// ad-break popup, the show, the SDK's callbacks, reloads, the pause fix and the unstuck check.

#include "ads/AdUnit.h"
#include "ads/AdsSettings.h"
#include "engine/core/Event.h"

namespace ads {

class Onboarding;

// What both interstitial units share: the gates, the show step's bookkeeping and the pause fix.
class InterstitialUnitBase : public AdUnit<SettingInterstitial, IInterstitialAdUnit> {
public:
    static constexpr float FIX_MAXADS_EVENT_TIME_ADS = 10.0f;
    static constexpr float FIX_MAXADS_EVENT_TIME_BETWEEN_SHOW_PAUSE = 1.0f;
    static constexpr double UNSTUCK_DELAY = 5.0;

    // Raised just before the SDK is asked to show an interstitial (either unit).
    static inline engine::Event<> OnStartShowing{"Interstitial.OnStartShowing"};

    InterstitialUnitBase(SettingInterstitial settings, AdUnitServices services);
    ~InterstitialUnitBase() override;

    InterstitialUnitBase& WithOnboarding(Onboarding* onboarding) {
        _onboarding = onboarding;
        return *this;
    }
    void Show() override { Show(nullptr, "", "", false, false); }
    void Show(std::function<void()> callback, const std::string& name, const std::string& placement, bool isForced,
              bool isNoTimerCheck) override;
    bool IsAllowedByIntervals(const std::string& name);
    virtual void Load() = 0;

protected:
    // Whether the SDK has an ad to show now (the single unit asks; the waterfall shows whatever
    // of its chain is loaded).
    virtual bool IsReadyInSdk() = 0;
    virtual bool GatesNeedSdkReady() const = 0;
    virtual void ShowNow(const std::string& placement) = 0;
    void ShowStep(std::function<void()> callback, const std::string& name, const std::string& placement);
    void OnDisplayed(bool reload);
    void OnPause(bool pause);
    void Subscribe();
    void Unsubscribe();
    void ScheduleUnstuck();

    std::function<void()> _callback;
    std::string _lastShowedName;
    Onboarding* _onboarding = nullptr;
    double timePause = 0;
    double timeShow = -1e18;
    double timeFail = 0;
    engine::CallbackId _pauseId;
    std::vector<std::function<void()>> _unsubscribe; // the SDK subscriptions
};

class MaxAdsInterstitialAdUnit final : public InterstitialUnitBase {
public:
    MaxAdsInterstitialAdUnit(SettingInterstitial settings, AdUnitServices services);
    ~MaxAdsInterstitialAdUnit() override;
    void Initialize() override;
    void Load() override;
    bool IsLoaded() override;
    bool IsReady(const std::string& name) override;
    void Dispose() override;

private:
    bool IsReadyInSdk() override;
    bool GatesNeedSdkReady() const override { return true; }
    void ShowNow(const std::string& placement) override;
    void OnLoadFailed();
};

} // namespace ads

#pragma once

// The one object through which the rest of the game deals with ads. It owns the banner,
// interstitial and rewarded units and the onboarding gate, initialises the mediation SDK once the
// start-up chain hands it the ad settings and the ads consent, and offers the show operations with
// their first gates: the fraud block, the initialised test, the rewarded double-call guard and the
// ads-allowed conditions others register. All operations are static and safe before the service
// exists (they then answer "not initialised"). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdNetworksSendStats.h"
#include "ads/AdTypes.h"
#include "ads/AdUnit.h"
#include "ads/AdsLoader.h"
#include "ads/AdsSettings.h"
#include "ads/MaxAdsBannerUnit.h"
#include "ads/MaxAdsRewardedAdUnitNew.h"
#include "ads/OnResumeAds.h"
#include "ads/Onboarding.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/SingletonMonoless.h"

namespace ads {

class AdNetworksManager : public kit::SingletonMonoless<AdNetworksManager> {
public:
    static constexpr const char* MSG_NO_INTERNET = "Please check your internet connection and try again";
    static constexpr const char* MSG_VIDEO_NOT_AVAILABLE = "Video not available. Please try again later.";
    static constexpr const char* KEY_PREFS_DYNAMIC_AD_UNITS_PREV = "dynamic_ads_prev";

    ~AdNetworksManager() override;

    // Initialisation (the start-up chain calls it once; later calls do nothing).
    static void Initialize(std::optional<AdNetworksSettings> settings, bool GDPRConsent);
    static bool IsInitialized();
    static bool GetIsInitialized() { return IsInitialized(); }
    static void ExecuteWhenInitialized(std::function<void()> action);

    // Banner
    static void ShowBanner(const std::string& unitName = "", const std::string& placement = "", bool isForced = false);
    static void HideBanner();
    static bool IsBannerShowing();
    static bool IsBannerLoadedOrShowing();

    // Interstitials (the game's calls)
    static void ShowInterstitialMidgame();
    static void ShowInterstitialStandard();
    static void ShowInterstitial();
    static void ShowInterstitial(const std::string& identifier);
    static void ShowInterstitial(const std::string& identifier, const std::string& placement);
    static void ShowInterstitial(std::function<void()> onAdClosed);
    static void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier);
    static void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                                 const std::string& placement);
    static void ShowInterstitial(bool isForced, const std::string& identifier);
    static void ShowInterstitial(bool isForced, std::function<void()> onAdClosed);
    static void ShowInterstitialNoTimers(const std::string& identifier);
    static void ShowInterstitialNoTimers(const std::string& identifier, std::function<void()> onClosed);
    static void ShowInterstitialNoTimers(const std::string& identifier, const std::string& placement);
    static void ShowInterstitialNoTimers(const std::string& identifier, const std::string& placement,
                                         std::function<void()> onAdClosed);
    static bool IsShowingInterstitial();
    static bool IsInterstitialLoaded();
    static bool IsInterstitialReady(const std::string& presetName = "");
    static bool IsInterstitialLoadedAndReady(const std::string& presetName = "");

    // Rewarded: the callback always answers (false for every refusal after the 0.5 s guard).
    static void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier = "",
                                  bool isForced = false, const std::string& placement = "",
                                  std::function<void()> onShowingError = nullptr);
    static bool RewardedVideoLoaded();
    static bool IsShowingRewarded();
    // False shortly after a rewarded request or an interstitial or rewarded display.
    static bool IsCanShowAds();

    // Conditions the interstitials obey; the returned token removes the condition again.
    static int AddAdsAllowChecker(BoolDelegate condition);
    static void RemoveAdsAllowChecker(int token);
    static bool IsAdsAllowed();

    static bool AdsEnabled();
    static void SetAdsEnabled(bool enabled);
    static void DisableAds() { SetAdsEnabled(false); }

    // Consent and player info (the consent controller and the platform client call these).
    static void SetMaxConsent(bool isConsentAds, bool isCPPAOptedOut);
    static void SetATEFlag() {}
    static void UpdateInfo(const UserInfo& info);
    static std::optional<UserInfo> KnownUserInfo();
    static std::string StatsReport();
    static void SetMessageImpression(AdUnitType adType, const std::string& message);
    // The reporter of paid impressions and clicks; null before initialisation.
    static AdNetworksSendStats* SendStats();

    // A hidden gesture for testers: run once, it looks at the screen every second of game time; five
    // fingers held at one look arm it and five at the next open the mediation SDK's debugger (and
    // disarm it). Nothing in the game starts it.
    void _CheckMediationDebuggerShow();
    bool IsMediationDebuggerArmed() const { return _isMediationDebuggerTest; }

    static OnResumeAds* GetOnResumeAds();
    static bool DynamicAdsPreviousState();
    static void SetDynamicAdsPreviousState(bool value);

    // For the units.
    static AdUnitServices& AdServices();
    static AdNetworksSettings& Settings();
    static void Log(const std::string& message);

    // The units once initialised (tests, the cheats panel); null before.
    static MaxAdsBannerUnit* Banner();
    static IInterstitialAdUnit* Interstitial();
    static MaxAdsRewardedAdUnitNew* Rewarded();
    static Onboarding* GetOnboarding();

    // Forgets the static state (a fresh start in tests).
    static void ResetStatics();

protected:
    void Setup() override {}
    void SetupSingleton() override;
    void StartService() override;
    void Tick() override;
    void OnPauseChanged(bool isPaused) override;
    void OnDispose() override;

private:
    void DoInitialize(AdNetworksSettings settings, bool GDPRConsent);
    engine::Routine WaitSdkInitialized();
    static void InterstitialRequest(std::function<void()> onAdClosed, const std::string& name, bool isForced,
                                    bool isSkipTimersCheck, const std::string& placement);

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isDynamicAdUnitsEnabled;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _adPostImpressionStatsDelay;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _adDeviceStorageCheckEnabled;
    bool _isWaitInit = false;
    AdNetworksSettings _settings;
    AdUnitServices _services;
    std::unique_ptr<AmazonIntergator> _amazonIntegrator;
    std::unique_ptr<MaxAdsBannerUnit> _banner;
    std::unique_ptr<IInterstitialAdUnit> _interstitial;
    std::unique_ptr<MaxAdsRewardedAdUnitNew> _rewarded;
    std::unique_ptr<Onboarding> _onboarding;
    std::unique_ptr<OnResumeAds> _onResumeAds;
    std::unique_ptr<AdNetworksSendStats> _sendStats;
    engine::CallbackId _sdkInitialized;
    bool _isMediationDebuggerTest = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

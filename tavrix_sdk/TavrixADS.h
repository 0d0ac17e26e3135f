#pragma once

// The platform kit's static operations over its ads and VPN-gate services, for games that use the
// kit without knowing its service classes (start-up, rate-us and score operations are in
// platform/client/TavrixSDK.h). Each operation forwards to the service and returns its answer
// unchanged; before the early interstitial or the VPN gate exists their operations do nothing and
// answer false. Main thread only.

#include "ads/AdTypes.h"
#include "platform/client/TavrixSDK.h"

#include <functional>
#include <string>

namespace TavrixSDK {

struct TavrixADS {
    static bool IsInitialized();

    static void ShowBanner(const std::string& unitName = "", const std::string& placement = "", bool isForced = false);
    static bool IsBannerShowing();
    static void HideBanner();

    static void ShowInterstitial();
    static void ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                                 const std::string& placement);
    static void ShowInterstitialMidgame();
    static void ShowInterstitialStandard();
    static bool IsShowingInterstitial();
    static bool IsInterstitialLoaded();
    static bool IsInterstitialReady(const std::string& identifier);
    static bool IsInterstitialLoadedAndReady(const std::string& identifier);

    static void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                                  bool isForced, const std::string& placement, std::function<void()> onShowingError);
    // An empty identifier, no forcing and no error callback.
    static void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& placement);
    static bool RewardedVideoLoaded();
    static bool IsShowingRewarded();
    static bool IsCanShowAds();

    // The ads facade's conditions for interstitials; the token removes the condition again.
    static int AddAdsAllowChecker(ads::BoolDelegate condition);
    static void RemoveAdsAllowChecker(int token);
    static bool IsAdsAllowed();

    // The early interstitial.
    static bool IsEarlyReadyToShow();
    static bool IsEarlyInterShowedlready();
    static bool IsEarlyAllowed();
    static void ShowInterstitialEarly();
    // The token removes the condition again; -1 when the early interstitial does not exist yet.
    static int AddEarlyAllowChecker(ads::BoolDelegate condition);
    static void RemoveEarlyAllowChecker(int token);
};

struct TavrixVpnDetector {
    static bool IsTestPassed();
    static bool GetIsTestPassed() { return IsTestPassed(); }
    // 1 while the gate's reply says the player may not play (its blocking panel is due), else 0.
    static int GetPanelState();
};

} // namespace TavrixSDK

/*
 * Forwards static ad and VPN-gate operations to AdNetworksManager, EarlyInters and
 * VpnCheckerController, keeping no state of its own. Banner, interstitial and rewarded calls go
 * straight to static methods of the manager. Early-interstitial operations that need an object
 * fetch it on every call, so one created later is picked up without any set-up here. Callbacks and
 * conditions arrive by value and are moved on rather than copied.
 */
#include "tavrix_sdk/TavrixADS.h"

#include "ads/AdNetworksManager.h"
#include "ads/EarlyInters.h"
#include "gates/VpnCheckerController.h"

namespace TavrixSDK {

using ads::AdNetworksManager;
using ads::EarlyInters;

bool TavrixADS::IsInitialized() {
    return AdNetworksManager::IsInitialized();
}
void TavrixADS::ShowBanner(const std::string& unitName, const std::string& placement, bool isForced) {
    AdNetworksManager::ShowBanner(unitName, placement, isForced);
}
bool TavrixADS::IsBannerShowing() {
    return AdNetworksManager::IsBannerShowing();
}
void TavrixADS::HideBanner() {
    AdNetworksManager::HideBanner();
}

void TavrixADS::ShowInterstitial() {
    // Same path as ShowInterstitialStandard, so the two are interchangeable.
    AdNetworksManager::ShowInterstitialStandard();
}
void TavrixADS::ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                                 const std::string& placement) {
    AdNetworksManager::ShowInterstitial(std::move(onAdClosed), identifier, placement);
}
void TavrixADS::ShowInterstitialMidgame() {
    AdNetworksManager::ShowInterstitialMidgame();
}
void TavrixADS::ShowInterstitialStandard() {
    AdNetworksManager::ShowInterstitialStandard();
}
bool TavrixADS::IsShowingInterstitial() {
    return AdNetworksManager::IsShowingInterstitial();
}
bool TavrixADS::IsInterstitialLoaded() {
    return AdNetworksManager::IsInterstitialLoaded();
}
bool TavrixADS::IsInterstitialReady(const std::string& identifier) {
    return AdNetworksManager::IsInterstitialReady(identifier);
}
bool TavrixADS::IsInterstitialLoadedAndReady(const std::string& identifier) {
    // Puts the same question to the manager as IsInterstitialReady, so both give the same answer.
    return AdNetworksManager::IsInterstitialReady(identifier);
}

void TavrixADS::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& identifier,
                                  bool isForced, const std::string& placement, std::function<void()> onShowingError) {
    AdNetworksManager::ShowRewardedVideo(std::move(onRewardVideoWatched), identifier, isForced, placement,
                                         std::move(onShowingError));
}
void TavrixADS::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched, const std::string& placement) {
    // The null last argument means that a caller who must react to a showing error needs the
    // longer form.
    AdNetworksManager::ShowRewardedVideo(std::move(onRewardVideoWatched), "", false, placement, nullptr);
}
bool TavrixADS::RewardedVideoLoaded() {
    return AdNetworksManager::RewardedVideoLoaded();
}
bool TavrixADS::IsShowingRewarded() {
    return AdNetworksManager::IsShowingRewarded();
}
bool TavrixADS::IsCanShowAds() {
    return AdNetworksManager::IsCanShowAds();
}

int TavrixADS::AddAdsAllowChecker(ads::BoolDelegate condition) {
    // The caller must keep the returned token, since RemoveAdsAllowChecker identifies the
    // condition by it alone.
    return AdNetworksManager::AddAdsAllowChecker(std::move(condition));
}
void TavrixADS::RemoveAdsAllowChecker(int token) {
    AdNetworksManager::RemoveAdsAllowChecker(token);
}
bool TavrixADS::IsAdsAllowed() {
    return AdNetworksManager::IsAdsAllowed();
}

bool TavrixADS::IsEarlyReadyToShow() {
    EarlyInters* early = EarlyInters::Instance();
    // The null test comes first, so a missing instance reads as not ready.
    return early && early->IsReadyToShow();
}
bool TavrixADS::IsEarlyInterShowedlready() {
    // Asks the class rather than an instance, so no null check is needed, unlike in the
    // neighbouring methods.
    return EarlyInters::InterShowedAlready();
}
bool TavrixADS::IsEarlyAllowed() {
    EarlyInters* early = EarlyInters::Instance();
    return early && early->IsAdsAllowed();
}
void TavrixADS::ShowInterstitialEarly() {
    if (EarlyInters* early = EarlyInters::Instance()) early->ShowInter();
}
int TavrixADS::AddEarlyAllowChecker(ads::BoolDelegate condition) {
    EarlyInters* early = EarlyInters::Instance();
    // With no instance the condition is dropped, not queued: a caller that gets -1 must register
    // again once the instance exists.
    return early ? early->AddAdsAllowChecker(std::move(condition)) : -1;
}
void TavrixADS::RemoveEarlyAllowChecker(int token) {
    if (EarlyInters* early = EarlyInters::Instance()) early->RemoveAdsAllowChecker(token);
}

bool TavrixVpnDetector::IsTestPassed() {
    return gates::VpnCheckerController::GetIsTestPassed();
}
int TavrixVpnDetector::GetPanelState() {
    return gates::VpnCheckerController::GetPanelState() ? 1 : 0;
}

} // namespace TavrixSDK

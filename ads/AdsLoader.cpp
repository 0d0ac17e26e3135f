/*
 * Creates banners and loads full-screen ads through the mediation SDK, either directly or after a
 * pre-bid. In the bidding loader, CreateBanner and the first interstitial and rewarded loads go
 * through BidThen, which passes the real SDK call along as a closure. A small shared state ties
 * together the bid's answer, its error and a timer, so that the first of them runs the closure and
 * the others do nothing. AmazonIntergator builds that loader from the settings and then starts the
 * pre-bid SDK.
 */
#include "ads/AdsLoader.h"

#include "ads/AdsSettings.h"
#include "kit/log/ZeoLogger.h"
#include "kit/startup/Coroutines.h"

namespace ads {

namespace {

using sdk::mediation::AdFormat;
using sdk::mediation::MediationSdk;

void CreateBannerNow(const std::string& identifier, sdk::mediation::BannerPosition position, bool black) {
    auto& sdk = MediationSdk::Get();
    sdk.CreateBanner(identifier, position);
    if (black) sdk.SetBannerBackgroundColor(identifier, 0, 0, 0, 1);
    sdk.SetBannerWidth(identifier, 320);
}

// Shared by both bid callbacks and the timeout routine, each holding a shared_ptr, so it lives
// until the last of them lets go.
struct BidState {
    bool done = false;
    std::function<void()> then;
    void Finish() {
        if (done) return;
        // Set before the action runs, so a Finish reached from inside the action returns at once.
        // Moving the action out also frees its captures when this call ends.
        done = true;
        if (auto action = std::move(then)) action();
    }
};

// The state is taken by value because the coroutine outlives the BidThen call that starts it.
engine::Routine BidTimeout(std::shared_ptr<BidState> state, double seconds) {
    co_await engine::WaitRealSeconds(seconds);
    if (!state->done) kit::ZeoLogger::Log("LoaderAmazon bid timed out; loading without it");
    state->Finish();
}

} // namespace

AdsLoaderAmazon::AdsLoaderAmazon(std::string bannerSlotId, std::string interstitialSlotId, std::string rewardedSlotId)
    : AmazonBannerSlotId(std::move(bannerSlotId)),
      AmazonInterstitialSlotId(std::move(interstitialSlotId)),
      AmazonRewardedVideoSlotId(std::move(rewardedSlotId)) {}

void AdsLoaderAmazon::BidThen(sdk::prebid::RequestKind kind, int width, int height, const std::string& slotId,
                              AdFormat format, const std::string& identifier, std::function<void()> then) {
    auto state = std::make_shared<BidState>();
    state->then = std::move(then);
    sdk::prebid::BidRequest request{kind, width, height, slotId, _networkName};
    sdk::prebid::PrebidSdk::Get().LoadBid(
        request,
        [state, format, identifier](std::shared_ptr<const sdk::prebid::BidResponse> response) {
            // An answer after the timeout is dropped whole: the ad call has already gone out, so
            // the extra parameter is no longer set. In time, the parameter is set before Finish,
            // so the ad call that follows can use it.
            if (state->done) return;
            MediationSdk::Get().SetLocalExtraParameter(format, identifier, "amazon_ad_response", response);
            state->Finish();
        },
        [state, format, identifier](std::shared_ptr<const sdk::prebid::BidError> error) {
            if (state->done) return;
            MediationSdk::Get().SetLocalExtraParameter(format, identifier, "amazon_ad_error", error);
            state->Finish();
        });
    // LoadBid may answer before it returns; then the ad call has already run and no timer is
    // needed.
    if (!state->done) kit::Coroutines::StartRoutine(BidTimeout(state, BID_TIMEOUT_SECONDS));
}

void AdsLoaderAmazon::CreateBanner(const std::string& identifier, sdk::mediation::BannerPosition position) {
    kit::ZeoLogger::Log("LoaderAmazon Create banner");
    // The closure copies the identifier and position, since it can run up to 3 seconds after this
    // call has returned.
    BidThen(sdk::prebid::RequestKind::Banner, RemoteBannerWidth.Value(), RemoteBannerHeight.Value(), AmazonBannerSlotId,
            AdFormat::Banner, identifier, [identifier, position] { CreateBannerNow(identifier, position, true); });
    kit::ZeoLogger::Log("LoaderAmazon LoadAd");
}

void AdsLoaderAmazon::LoadInterstitial(const std::string& identifier) {
    if (!_isFirstLoadInter) {
        MediationSdk::Get().LoadInterstitial(identifier);
        return;
    }
    // Cleared when the bid is requested, not when it is answered, so a failed or timed-out bid is
    // not tried again by later loads.
    _isFirstLoadInter = false;
    BidThen(sdk::prebid::RequestKind::Video, RemoteInterWidth.Value(), RemoteInterHeight.Value(),
            AmazonInterstitialSlotId, AdFormat::Interstitial, identifier,
            [identifier] { MediationSdk::Get().LoadInterstitial(identifier); });
}

void AdsLoaderAmazon::LoadRewardedAd(const std::string& identifier) {
    if (!_isFirstLoadRewarded) {
        MediationSdk::Get().LoadRewardedAd(identifier);
        return;
    }
    _isFirstLoadRewarded = false;
    BidThen(sdk::prebid::RequestKind::Video, RemoteRewWidth.Value(), RemoteRewHeight.Value(), AmazonRewardedVideoSlotId,
            AdFormat::Rewarded, identifier, [identifier] { MediationSdk::Get().LoadRewardedAd(identifier); });
}

void AdsLoaderNormal::CreateBanner(const std::string& identifier, sdk::mediation::BannerPosition position) {
    CreateBannerNow(identifier, position, false);
}
void AdsLoaderNormal::LoadInterstitial(const std::string& identifier) {
    MediationSdk::Get().LoadInterstitial(identifier);
}
void AdsLoaderNormal::LoadRewardedAd(const std::string& identifier) {
    MediationSdk::Get().LoadRewardedAd(identifier);
}

AmazonIntergator::AmazonIntergator() {
    const auto& settings = AmazonIntergatorSettings::i();
    _loader = std::make_shared<AdsLoaderAmazon>(settings.amazonBannerSlotId, settings.amazonInterstitialSlotId,
                                                settings.amazonRewardedVideoSlotId);
    kit::ZeoLogger::Log("AmazonInit: Initializing...");
    auto& prebid = sdk::prebid::PrebidSdk::Get();
    prebid.Initialize(settings.amazonAppId);
    prebid.EnableTesting(false);
    prebid.EnableLogging(false);
}

} // namespace ads

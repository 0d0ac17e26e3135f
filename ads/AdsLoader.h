#pragma once

// How the ad units create their banner and load their full-screen ads. The loader in use puts a
// pre-bid in front of the banner's creation and of the first interstitial and the first rewarded
// load of the run, and hands the bid's answer to the mediation SDK as a local extra parameter.

#include <memory>
#include <string>

#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "sdk/mediation/Mediation.h"
#include "sdk/prebid/Prebid.h"

namespace ads {

class IAdsLoader {
public:
    virtual ~IAdsLoader() = default;
    virtual void CreateBanner(const std::string& identifier, sdk::mediation::BannerPosition position) = 0;
    virtual void LoadInterstitial(const std::string& identifier) = 0;
    virtual void LoadRewardedAd(const std::string& identifier) = 0;
};

class AdsLoaderAmazon final : public IAdsLoader {
public:
    // A bid that has not answered by then is given up and the ad loads without it.
    static constexpr double BID_TIMEOUT_SECONDS = 3.0;

    AdsLoaderAmazon(std::string bannerSlotId, std::string interstitialSlotId, std::string rewardedSlotId);
    void CreateBanner(const std::string& identifier, sdk::mediation::BannerPosition position) override;
    void LoadInterstitial(const std::string& identifier) override;
    void LoadRewardedAd(const std::string& identifier) override;

    bool isFirstLoadInter() const { return _isFirstLoadInter; }
    bool isFirstLoadRewarded() const { return _isFirstLoadRewarded; }

private:
    // Asks for a bid, hands its answer on as a local extra of the format, then runs `then` once:
    // after the answer or after the time-out, whichever comes first.
    void BidThen(sdk::prebid::RequestKind kind, int width, int height, const std::string& slotId,
                 sdk::mediation::AdFormat format, const std::string& identifier, std::function<void()> then);

    std::string AmazonBannerSlotId, AmazonInterstitialSlotId, AmazonRewardedVideoSlotId;
    std::string _networkName = "MAX";
    bool _isFirstLoadInter = true;
    bool _isFirstLoadRewarded = true;
    kit::FirebaseRemoteCachedValue<int> RemoteBannerWidth{"amazon_banner_width", 320};
    kit::FirebaseRemoteCachedValue<int> RemoteBannerHeight{"amazon_banner_height", 50};
    kit::FirebaseRemoteCachedValue<int> RemoteInterWidth{"amazon_inter_width", 320};
    kit::FirebaseRemoteCachedValue<int> RemoteInterHeight{"amazon_inter_height", 480};
    kit::FirebaseRemoteCachedValue<int> RemoteRewWidth{"amazon_rewarded_width", 320};
    kit::FirebaseRemoteCachedValue<int> RemoteRewHeight{"amazon_rewarded_height", 480};
};

// The same operations without bids.
class AdsLoaderNormal final : public IAdsLoader {
public:
    void CreateBanner(const std::string& identifier, sdk::mediation::BannerPosition position) override;
    void LoadInterstitial(const std::string& identifier) override;
    void LoadRewardedAd(const std::string& identifier) override;
};

// Starts the pre-bid SDK and makes the loader.
class AmazonIntergator {
public:
    AmazonIntergator();
    std::shared_ptr<IAdsLoader> AdsLoader() const { return _loader; }

private:
    std::shared_ptr<IAdsLoader> _loader;
};

} // namespace ads

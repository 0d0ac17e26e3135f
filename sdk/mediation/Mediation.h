#pragma once

// The ad-mediation SDK as the ad stack sees it: initialisation with consent and extra parameters,
// interstitial, rewarded and banner ads by ad-unit id, and their callbacks. The ad stack talks only
// to this interface; on the desktop it is served by the stand-in of StandIn.h.
//
// Main thread only. Loads and shows never answer inside the call: the SDK raises its callbacks from
// its per-frame Update(). Every callback names the ad-unit id it is about.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace sdk::mediation {

// What the SDK knows of a served ad; handed with the display, click and revenue callbacks.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat; // "BANNER", "INTER", "REWARDED"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0;           // in US dollars, for this one impression
    std::string revenuePrecision; // "publisher_defined", "exact", "estimated"
    std::string dspName;
    double latencySeconds = 0; // how long the load took
};

struct ErrorInfo {
    int code = 0; // -1000 unspecified, 204 no fill, -5001 ad load failed, ...
    std::string message;
    int mediatedNetworkErrorCode = 0;
    std::string mediatedNetworkErrorMessage;
    std::string adLoadFailureInfo;
};

struct Reward {
    std::string label;
    int amount = 0;
};

// Banner positions, numbered as the ad settings store them.
enum class BannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
};

enum class AdFormat {
    Banner,
    Interstitial,
    Rewarded
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
};

using IdEvent = engine::Event<const std::string&, const AdInfo&>;
using IdErrorEvent = engine::Event<const std::string&, const ErrorInfo&>;

// The callbacks of one format. Display failures carry the error and the ad's info.
struct FormatCallbacks {
    IdEvent Loaded{"Loaded"};
    IdErrorEvent LoadFailed{"LoadFailed"};
    IdEvent Displayed{"Displayed"};
    engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> DisplayFailed{"DisplayFailed"};
    IdEvent Clicked{"Clicked"};
    IdEvent Hidden{"Hidden"};
    IdEvent RevenuePaid{"RevenuePaid"};
    IdEvent Expanded{"Expanded"};                                                                     // banner only
    IdEvent Collapsed{"Collapsed"};                                                                   // banner only
    engine::Event<const std::string&, const Reward&, const AdInfo&> ReceivedReward{"ReceivedReward"}; // rewarded only
};

struct Callbacks {
    engine::Event<const SdkConfiguration&> SdkInitialized{"SdkInitialized"};
    FormatCallbacks Interstitial;
    FormatCallbacks Rewarded;
    FormatCallbacks Banner;
};

class IMediationSdk {
public:
    virtual ~IMediationSdk() = default;

    // Settings that must be given before InitializeSdk.
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetVerboseLogging(bool enabled) = 0;
    virtual void SetExtraParameter(const std::string& key, const std::string& value) = 0;
    // Audience Network data-processing options (for example {"LDU"}, country 0, state 0).
    virtual void SetAudienceDataProcessingOptions(const std::vector<std::string>& options, int country, int state) = 0;
    // First-party data for the Liftoff (Vungle) network: the player's spend of the last seven days.
    virtual void SetLiftoffLastSevenDaysSpend(double usd) = 0;

    // Initialises the SDK; with ad-unit ids, only those are prepared. SdkInitialized follows later.
    virtual void InitializeSdk(const std::vector<std::string>& adUnitIds) = 0;
    virtual bool IsInitialized() const = 0;

    // Per-ad-unit parameters. Local extras are objects of the app handed on to the networks
    // (pre-bid answers); the SDK does not read them.
    virtual void SetInterstitialExtraParameter(const std::string& adUnitId, const std::string& key,
                                               const std::string& value) = 0;
    virtual void SetLocalExtraParameter(AdFormat format, const std::string& adUnitId, const std::string& key,
                                        std::shared_ptr<const void> value) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                  const std::string& customData) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                const std::string& customData) = 0;

    // A banner is created once; the SDK then loads and refreshes it by itself.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b, float a) = 0;
    virtual void SetBannerWidth(const std::string& adUnitId, float width) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;
    // Density-independent height of an adaptive banner of that width, and the screen density.
    virtual float GetAdaptiveBannerHeight(float width) const = 0;
    virtual float GetScreenDensity() const = 0;

    virtual void ShowMediationDebugger() = 0;

    virtual Callbacks& Events() = 0;
    // Completes due work and raises due callbacks; called once per frame on the main thread.
    virtual void Update() = 0;
};

// The SDK in use. Until one is installed, a stand-in with default settings is made.
class MediationSdk {
public:
    static IMediationSdk& Get();
    static void Install(std::unique_ptr<IMediationSdk> sdk);
};

} // namespace sdk::mediation

#pragma once

// The app-open ads of the mobile ads SDK (Google Mobile Ads) as the app-open ads service sees them:
// the SDK's initialisation, the load of an app-open ad for an ad-unit id, and the loaded ad with its
// show and its events. On the desktop it is served by the stand-in of StandIn.h.
//
// Main thread only. Initialisation, loads and shows never answer inside the call: the SDK raises
// its callbacks and events from its per-frame Update().

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace sdk::appopen {

struct AdError {
    int code = 0; // 3 no fill, 2 network error, 0 internal error, ...
    std::string message;
};

// What one impression earned, as the SDK reports it.
struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode = "USD";
};

struct AppOpenAdEvents {
    engine::Event<const AdValue&> Paid{"Paid"};
    engine::Event<> ImpressionRecorded{"ImpressionRecorded"};
    engine::Event<> Clicked{"Clicked"};
    engine::Event<> FullScreenContentOpened{"FullScreenContentOpened"};
    engine::Event<> FullScreenContentClosed{"FullScreenContentClosed"};
    engine::Event<const AdError&> FullScreenContentFailed{"FullScreenContentFailed"};
};

class IAppOpenAd {
public:
    virtual ~IAppOpenAd() = default;
    virtual const std::string& AdUnitId() const = 0;
    // Loaded, not shown yet and not destroyed.
    virtual bool CanShowAd() const = 0;
    // Opens the ad over the app; FullScreenContentOpened or FullScreenContentFailed follows.
    virtual void Show() = 0;
    // Releases the ad: no event is raised for it afterwards.
    virtual void Destroy() = 0;
    virtual AppOpenAdEvents& Events() = 0;
};

// Exactly one of the two arguments is set.
using LoadCallback = std::function<void(std::shared_ptr<IAppOpenAd> ad, const std::optional<AdError>& error)>;

class IMobileAds {
public:
    virtual ~IMobileAds() = default;
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId, LoadCallback onLoaded) = 0;
    // Raises due callbacks; called once per frame on the main thread.
    virtual void Update() = 0;
};

// The SDK in use. Until one is installed, a stand-in with default settings is made.
class MobileAds {
public:
    static IMobileAds& Get();
    static void Install(std::unique_ptr<IMobileAds> sdk);
};

} // namespace sdk::appopen

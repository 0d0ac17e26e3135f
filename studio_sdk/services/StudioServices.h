#pragma once

// What the studio SDK needs of the services around it, each named as the service it stands for:
// consent (UserConsentController), the platform's remote variables (TavrixRemoteConfig), the
// platform client (TavrixApi), the player identifiers (UserIdController), app-open ads
// (AppOpenAdsController), the ads facade (AdNetworksManager) and the mediation SDK's impression
// callbacks. The app registers the real services here; a service that is not registered does not
// exist for the SDK, which then skips what needs it. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "studio_sdk/remote/RemoteGameConfig.h"

namespace norrel {

class IConsentService {
public:
    virtual ~IConsentService() = default;
    virtual bool IsConsentSet() const = 0;
    // The platform firm's consent service.
    virtual bool IsConsentTavrix() const = 0;
    // Runs after every change of the user's consent, for the rest of the run.
    virtual void AddConsentChanged(std::function<void()> callback) = 0;
};

class IPlatformRemoteVariables {
public:
    virtual ~IPlatformRemoteVariables() = default;
    virtual bool IsInitialized() const = 0;
    // Name to value, in the order the service holds them.
    virtual std::vector<std::pair<std::string, RemoteValue>> Variables() const = 0;
};

struct PlatformStatusSummary {
    bool isHT = false;
    std::string adVariant;
};

class IPlatformClient {
public:
    virtual ~IPlatformClient() = default;
    // Runs the action once the client is initialised (at once when it is).
    virtual void ExecuteWhenInited(std::function<void()> action) = 0;
    virtual std::string UserId() const = 0;
    virtual std::string Idfa() const = 0; // the consented advertising id
    virtual std::string Idfv() const = 0; // the app-set id
    virtual std::optional<PlatformStatusSummary> Status() const = 0;
    virtual std::string ApiBaseUrl() const = 0;
};

class IPlayerIdentifiers {
public:
    virtual ~IPlayerIdentifiers() = default;
    // Runs the action once the identifier getters are done (at once when they are).
    virtual void ExecuteOnAdvertisingId(std::function<void()> action) = 0;
};

class IAppOpenAds {
public:
    virtual ~IAppOpenAds() = default;
    virtual bool Enabled() const = 0;
    virtual bool IsWaitingColdStart() const = 0;
    virtual bool IsShowing() const = 0;
};

struct AdsReport {
    std::string rewardedUnitId;
    std::string interstitialUnitId;
    std::string bannerUnitId;
    bool hasUserConsentSet = false;
    bool hasUserConsent = false;
    bool doNotSellSet = false;
    bool doNotSell = false;
    std::string statsReport;
};

class IAdsFacade {
public:
    virtual ~IAdsFacade() = default;
    virtual AdsReport Report() const = 0;
};

// One ad as the mediation SDK describes it in its callbacks.
struct AdInfo {
    std::string adUnitId;
    std::string format;
    std::string placement;
    std::string networkName;
    double revenue = 0;
};

class IAdImpressionEvents {
public:
    virtual ~IAdImpressionEvents() = default;
    // Interstitial and rewarded ads displayed.
    virtual void AddAdDisplayed(std::function<void(const AdInfo&)> handler) = 0;
    // Revenue paid for banner, rewarded, interstitial and medium-rectangle ads.
    virtual void AddRevenuePaid(std::function<void(const AdInfo&)> handler) = 0;
};

class StudioServices {
public:
    static IConsentService* Consent() { return _consent; }
    static IPlatformRemoteVariables* PlatformRemoteVariables() { return _remoteVariables; }
    static IPlatformClient* PlatformClient() { return _platformClient; }
    static IPlayerIdentifiers* PlayerIdentifiers() { return _identifiers; }
    static IAppOpenAds* AppOpenAds() { return _appOpenAds; }
    static IAdsFacade* AdsFacade() { return _adsFacade; }
    static IAdImpressionEvents* AdImpressions() { return _adImpressions; }

    // Not owned; pass nullptr to take a service away.
    static void SetConsent(IConsentService* service) { _consent = service; }
    static void SetPlatformRemoteVariables(IPlatformRemoteVariables* service) { _remoteVariables = service; }
    static void SetPlatformClient(IPlatformClient* service) { _platformClient = service; }
    static void SetPlayerIdentifiers(IPlayerIdentifiers* service) { _identifiers = service; }
    static void SetAppOpenAds(IAppOpenAds* service) { _appOpenAds = service; }
    static void SetAdsFacade(IAdsFacade* service) { _adsFacade = service; }
    static void SetAdImpressions(IAdImpressionEvents* service) { _adImpressions = service; }
    static void Clear();

    // The platform's remote variables as overrides of the remote game configuration; an empty map
    // when the service does not exist.
    static RemoteOverrides PlatformOverrides();

private:
    static inline IConsentService* _consent = nullptr;
    static inline IPlatformRemoteVariables* _remoteVariables = nullptr;
    static inline IPlatformClient* _platformClient = nullptr;
    static inline IPlayerIdentifiers* _identifiers = nullptr;
    static inline IAppOpenAds* _appOpenAds = nullptr;
    static inline IAdsFacade* _adsFacade = nullptr;
    static inline IAdImpressionEvents* _adImpressions = nullptr;
};

} // namespace norrel

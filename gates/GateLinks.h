#pragma once

// What the gates need of the ads facade and of the platform client. Both sit beside the gates and
// read the gates' state, so the gates reach them through these interfaces, which the ads and the
// platform client (or the app) install when they are created. Until one is installed the calls do
// nothing and the queries answer "not yet" (false, empty). Main thread only.

#include "kit/net/UrlBuilder.h"

#include <string>

namespace gates {

// What the gates call of AdNetworksManager.
class IAdsFacade {
public:
    virtual ~IAdsFacade() = default;
    // The mediation SDK's user consent and do-not-sell settings.
    virtual void SetMaxConsent(bool isConsentAds, bool isCppaOptedOut) = 0;
    virtual void SetATEFlag() = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsShowingInterstitial() const = 0;
    virtual void ShowBanner(const std::string& unitName, const std::string& placement, bool isForced) = 0;
    virtual void HideBanner() = 0;
};

// What the gates call of UserIdController.
class IPlayerIdentifiers {
public:
    virtual ~IPlayerIdentifiers() = default;
    // Every identifier getter has finished its attempt, with or without a value.
    virtual bool IsGettersDone() const = 0;
    // "gaid" (or "googleAdId"), "userId" (or "user_id"), "idfv", in this order; missing ids are empty.
    virtual kit::UrlParams GetIdentifiers(bool isOldGaidName, bool isUserIdUnderscore) const = 0;
    virtual std::string AppSetId() const = 0;
};

// What the gates read of the platform API client (TavrixApi).
class IPlatformStatus {
public:
    virtual ~IPlatformStatus() = default;
    // The first status attempt has completed, successfully or not.
    virtual bool HasStatusSummary() const = 0;
    // The platform user id; empty until one is known.
    virtual std::string UserId() const = 0;
};

class GateLinks {
public:
    // The objects stay owned by their installer; install nullptr before destroying one.
    static void SetAds(IAdsFacade* ads);
    static void SetIdentifiers(IPlayerIdentifiers* identifiers);
    static void SetPlatformStatus(IPlatformStatus* status);

    static IAdsFacade* Ads();
    static IPlayerIdentifiers* Identifiers();
    static IPlatformStatus* PlatformStatus();

    // Calls on the ads facade that do nothing while none is installed.
    static void SetMaxConsent(bool isConsentAds, bool isCppaOptedOut);
    static void SetATEFlag();
    static bool IsAdsInitialized();
    static bool IsShowingInterstitial();
    static void ShowBanner(const std::string& unitName, const std::string& placement, bool isForced);
    static void HideBanner();
};

// Copies every pair of `add` into `target` in `add`'s order, replacing the value where the key exists.
void AddParams(kit::UrlParams& target, const kit::UrlParams& add);

} // namespace gates

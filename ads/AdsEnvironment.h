#pragma once

// What the ad stack needs of the consent and fair-play gates and of the platform client, as a set
// of queries. A query that is not filled asks the real service (UserConsentController,
// ConsentRequirements, VpnCheckerController, FraudDetectorController, TavrixApi, UserIdController),
// which answers "not yet" (false, empty) while it does not exist; the cold-start app-open query
// asks AppOpenAdsController and answers "not waiting" while it does not exist. Tests fill the queries they script. Main
// thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "kit/net/UrlBuilder.h"

namespace ads {

// The platform client's summary of its last status reply.
struct StatusSummary {
    std::string userId;
    std::string adVariant;
    std::string lft; // the player's spend of the last seven days, as text
    bool isHT = false;
};

struct AdsEnvironment {
    // Consent (UserConsentController, ConsentRequirements)
    std::function<bool()> isRegionKnown;
    std::function<void()> askConsent;
    std::function<bool()> isConsentSet;
    std::function<bool()> isConsentAds;
    std::function<bool(const std::string&)> consentByName;
    std::function<kit::UrlParams()> consentParams; // {"c_adv": "true"|"false"} once consent is set
    engine::Event<>* consentChanged = nullptr;
    std::function<bool()> isConsentLiveramp;
    std::function<bool(int)> consentByVendorId;  // the IAB TCF consent of that vendor
    std::function<std::optional<bool>()> isGdpr; // no value while the region is not known
    // Gates (VpnCheckerController, FraudDetectorController) and the app-open ads
    std::function<bool()> isVpnTestPassed;
    std::function<bool()> isFraudBlocked;
    std::function<bool()> isAppOpenWaitingColdStart;
    // Platform client (TavrixApi, UserIdController)
    std::function<bool()> isPlatformClientCreated;
    std::function<std::optional<StatusSummary>()> statusSummary;
    std::function<bool()> areIdGettersDone;
    std::function<std::string()> userId;
    std::function<std::string()> appSetId;
    // The identifier query parameters: the advertising id as "googleAdId", the platform user id
    // under userIdKey, and "idfv".
    std::function<kit::UrlParams(const std::string& userIdKey)> identifierParams;

    static AdsEnvironment& Get();
    static void Install(AdsEnvironment environment);
};

// The queries with their "not there yet" answers.
namespace env {
bool IsRegionKnown();
void AskConsent();
bool IsConsentSet();
bool IsConsentAds();
bool ConsentByName(const std::string& name);
kit::UrlParams ConsentParams();
engine::Event<>& ConsentChanged();
bool IsConsentLiveramp();
bool ConsentByVendorId(int vendorId);
std::optional<bool> IsGdpr();
bool IsVpnTestPassed();
bool IsFraudBlocked();
bool IsAppOpenWaitingColdStart();
bool IsPlatformClientCreated();
std::optional<StatusSummary> Summary();
bool AreIdGettersDone();
std::string UserId();
std::string AppSetId();
std::string GameVersion(); // the app's version text
kit::UrlParams IdentifierParams(const std::string& userIdKey);
// Runs the action at once when consent is set (or the id getters are done), else once it is,
// tested every frame.
void WhenConsentSet(std::function<void()> action);
void WhenIdsReady(std::function<void()> action);
// Forgets the queued actions (a fresh start in tests).
void Reset();
} // namespace env

} // namespace ads

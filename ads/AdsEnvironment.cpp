/*
 * Answers the ad code's questions about consent, region, player ids and status from one place.
 * Each query first looks for a replacement function in the installed AdsEnvironment and falls back
 * to the real service when that one is empty; the game version is the exception and has no
 * replacement. Two queues, made on first use, hold actions until consent is set or the ids are
 * ready, and they test this through the same queries.
 */
#include "ads/AdsEnvironment.h"

#include "ads/AppOpenAdsController.h"

#include <memory>

#include "engine/device/AppInfo.h"
#include "gates/ConsentRequirements.h"
#include "gates/FraudDetectorController.h"
#include "gates/UserConsentController.h"
#include "gates/VpnCheckerController.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/UserIdController.h"

namespace ads {

namespace {
// A function-local static, so it exists from the first call on, even one made during another
// file's static initialization.
AdsEnvironment& Slot() {
    static AdsEnvironment environment;
    return environment;
}
std::unique_ptr<kit::ConditionWaitActionQueue>& ConsentQueue() {
    static std::unique_ptr<kit::ConditionWaitActionQueue> queue;
    return queue;
}
std::unique_ptr<kit::ConditionWaitActionQueue>& IdsQueue() {
    static std::unique_ptr<kit::ConditionWaitActionQueue> queue;
    return queue;
}
} // namespace

// Hands out the live object: a hook changed through this reference takes effect at the next query.
AdsEnvironment& AdsEnvironment::Get() {
    return Slot();
}
// Replaces the whole set. A hook left empty in the new one goes back to the real service, even if
// an earlier install had filled it.
void AdsEnvironment::Install(AdsEnvironment environment) {
    Slot() = std::move(environment);
}

namespace env {
bool IsRegionKnown() {
    return Slot().isRegionKnown ? Slot().isRegionKnown() : gates::ConsentRequirements::IsReady();
}
void AskConsent() {
    if (Slot().askConsent)
        Slot().askConsent();
    else
        gates::UserConsentController::AskConsent();
}
bool IsConsentSet() {
    return Slot().isConsentSet ? Slot().isConsentSet() : gates::UserConsentController::IsConsentSet();
}
bool IsConsentAds() {
    return Slot().isConsentAds ? Slot().isConsentAds() : gates::UserConsentController::IsConsentAds();
}
bool ConsentByName(const std::string& name) {
    return Slot().consentByName ? Slot().consentByName(name) : gates::UserConsentController::GetConsentByName(name);
}
kit::UrlParams ConsentParams() {
    return Slot().consentParams ? Slot().consentParams() : gates::UserConsentController::GetConsentDataParamsDict();
}
// Returns a reference, so an installed event has to outlive its subscribers' use of it. Installing
// another does not move handlers already added to the old one.
engine::Event<>& ConsentChanged() {
    return Slot().consentChanged ? *Slot().consentChanged : gates::UserConsentController::OnConsentChanged();
}
bool IsVpnTestPassed() {
    return Slot().isVpnTestPassed ? Slot().isVpnTestPassed() : gates::VpnCheckerController::GetIsTestPassed();
}
bool IsFraudBlocked() {
    return Slot().isFraudBlocked ? Slot().isFraudBlocked() : gates::FraudDetectorController::IsBlocked();
}
bool IsAppOpenWaitingColdStart() {
    return Slot().isAppOpenWaitingColdStart ? Slot().isAppOpenWaitingColdStart()
                                            : AppOpenAdsController::WaitingColdStart();
}
bool IsConsentLiveramp() {
    return Slot().isConsentLiveramp ? Slot().isConsentLiveramp() : gates::UserConsentController::IsConsentLiveramp();
}
bool ConsentByVendorId(int vendorId) {
    return Slot().consentByVendorId ? Slot().consentByVendorId(vendorId)
                                    : gates::UserConsentController::GetConsentByVendorID(vendorId);
}
std::optional<bool> IsGdpr() {
    return Slot().isGdpr ? Slot().isGdpr() : gates::ConsentRequirements::IsGdpr();
}

bool IsPlatformClientCreated() {
    return Slot().isPlatformClientCreated ? Slot().isPlatformClientCreated()
                                          : platform::TavrixApi::Instance() != nullptr;
}
// Gives nullopt until the client exists and has a status response, so callers can tell "not known
// yet" from real values.
std::optional<StatusSummary> Summary() {
    if (Slot().statusSummary) return Slot().statusSummary();
    const platform::TavrixApi* api = platform::TavrixApi::Instance();
    if (!api || !api->GetStatusResponse()) return std::nullopt;
    const platform::StatusResponse& status = *api->GetStatusResponse();
    // Filled by position, so the order here has to follow the fields of StatusSummary.
    return StatusSummary{status.userId, status.adVariant, status.lft, status.isHT};
}
bool AreIdGettersDone() {
    return Slot().areIdGettersDone ? Slot().areIdGettersDone() : platform::UserIdController::GetIsReady();
}
// Without a hook or an id controller the result is an empty string, not an error; AppSetId does
// the same.
std::string UserId() {
    if (Slot().userId) return Slot().userId();
    const auto* ids = platform::UserIdController::Instance();
    return ids ? ids->UserId() : std::string();
}
std::string AppSetId() {
    if (Slot().appSetId) return Slot().appSetId();
    const auto* ids = platform::UserIdController::Instance();
    return ids ? ids->AppSetId() : std::string();
}
std::string GameVersion() {
    return engine::AppInfo::Version();
}
kit::UrlParams IdentifierParams(const std::string& userIdKey) {
    if (Slot().identifierParams) return Slot().identifierParams(userIdKey);
    const auto* ids = platform::UserIdController::Instance();
    if (!ids) return {};
    kit::UrlParams params;
    // In this fallback the key is just compared with "user_id" to set the second flag; its text is
    // not passed on. A hook receives the key itself.
    for (auto& [name, value] : ids->GetIdentifiers(true, userIdKey == "user_id")) params.emplace_back(name, value);
    return params;
}

void WhenConsentSet(std::function<void()> action) {
    // The queue gets the query function and not its present answer, so a consent hook installed
    // later still decides when the actions run.
    if (!ConsentQueue()) ConsentQueue() = std::make_unique<kit::ConditionWaitActionQueue>(&IsConsentSet, 0.0f);
    ConsentQueue()->InvokeOnReady(std::move(action));
}

void WhenIdsReady(std::function<void()> action) {
    if (!IdsQueue()) IdsQueue() = std::make_unique<kit::ConditionWaitActionQueue>(&AreIdGettersDone, 0.0f);
    IdsQueue()->InvokeOnReady(std::move(action));
}

// Drops the queues but leaves the installed hooks in place; the next WhenConsentSet or
// WhenIdsReady call builds a new queue.
void Reset() {
    ConsentQueue().reset();
    IdsQueue().reset();
}
} // namespace env

} // namespace ads

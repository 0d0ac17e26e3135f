/*
 * Joins the gates, the platform client and the game session through small stateless adapters, so
 * that none of them has to know the others' classes. Consent and the fraud block flow from the
 * gates to the platform client; player identifiers and platform status flow the other way.
 * WireGates installs these four, and the session receives the human check through GateHumanCheck.
 */
#include "app/GateWiring.h"

#include "gates/FraudDetectorController.h"
#include "gates/GateLinks.h"
#include "gates/UserConsentController.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/UserIdController.h"

namespace app {

namespace {

class ConsentForPlatform final : public platform::IConsentState {
public:
    bool IsConsentSet() const override { return gates::UserConsentController::IsConsentSet(); }
    bool IsConsentTavrix() const override { return gates::UserConsentController::IsConsentTavrix(); }
};

class FraudBlockForPlatform final : public platform::IFraudBlock {
public:
    bool IsBlocked() const override { return gates::FraudDetectorController::IsBlocked(); }
};

class IdentifiersForGates final : public gates::IPlayerIdentifiers {
public:
    bool IsGettersDone() const override {
        auto* ids = platform::UserIdController::Instance();
        return ids && ids->IsGettersDone();
    }
    kit::UrlParams GetIdentifiers(bool isOldGaidName, bool isUserIdUnderscore) const override {
        if (auto* ids = platform::UserIdController::Instance())
            return ids->GetIdentifiers(isOldGaidName, isUserIdUnderscore);
        // The fallback honours both naming flags too: true and false give the keys googleAdId,
        // userId and idfv.
        return {
            {isOldGaidName ? "googleAdId" : "gaid", ""}, {isUserIdUnderscore ? "user_id" : "userId", ""}, {"idfv", ""}};
    }
    std::string AppSetId() const override {
        auto* ids = platform::UserIdController::Instance();
        return ids ? ids->AppSetId() : "";
    }
};

class PlatformStatusForGates final : public gates::IPlatformStatus {
public:
    bool HasStatusSummary() const override {
        auto* api = platform::TavrixApi::Instance();
        return api && api->IsStatusComplete();
    }
    std::string UserId() const override {
        auto* api = platform::TavrixApi::Instance();
        return api ? api->UserId() : "";
    }
};

class DetectorHumanCheck final : public session::IHumanCheck {
public:
    // With a detector, onPassed runs only if the check reports a pass; a failed check calls
    // nothing, so the caller must not wait for an answer. Without one, onPassed runs before this
    // method returns.
    void DoCheck(std::function<void()> onPassed) override {
        auto* detector = gates::FraudDetectorController::Instance();
        if (!detector) {
            if (onPassed) onPassed();
            return;
        }
        detector->DoCheck([onPassed = std::move(onPassed)](bool passed) {
            if (passed && onPassed) onPassed();
        });
    }
};

} // namespace

void WireGates() {
    // Static because the links receive plain pointers, which are used long after this function has
    // returned.
    static ConsentForPlatform consent;
    static FraudBlockForPlatform fraud;
    static IdentifiersForGates identifiers;
    static PlatformStatusForGates status;
    platform::PlatformGates::SetConsent(&consent);
    platform::PlatformGates::SetFraudBlock(&fraud);
    gates::GateLinks::SetIdentifiers(&identifiers);
    gates::GateLinks::SetPlatformStatus(&status);
}

session::IHumanCheck& GateHumanCheck() {
    static DetectorHumanCheck check;
    return check;
}

} // namespace app

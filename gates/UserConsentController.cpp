/*
 * Gives the game a static front for consent queries and announces changes.
 * UserCentricsConsentProvider passes each query to the UserCentricsController found at that moment
 * and turns its onChanged callback into an event. UserConsentController owns the provider from
 * SetupSingleton until it is disposed or reset, and its yes-or-no queries give false without one.
 * On a change it updates the advertising side first and then raises its own event.
 */
#include "gates/UserConsentController.h"

#include "gates/ConsentRequirements.h"
#include "gates/GateLinks.h"
#include "gates/UserCentricsController.h"
#include "kit/log/ZeoLogger.h"

namespace gates {

// ---- UserCentricsConsentProvider

UserCentricsConsentProvider::UserCentricsConsentProvider() {
    // Both callbacks are single slots, so this replaces whatever was assigned before; further
    // listeners belong on the provider's event. The hooks are set only here, so the engine must
    // exist when the provider is built.
    if (UserCentricsController* controller = uc()) {
        controller->onSet = [] {};
        controller->onChanged = [this] {
            if (_onConsentChanged.Count() > 0) _onConsentChanged.Raise();
        };
    }
}

UserCentricsController* UserCentricsConsentProvider::uc() {
    // Fetched anew for every call, so no pointer to the engine component is kept. It can be null,
    // which the queries below turn into false.
    return UserCentricsController::instance();
}

void UserCentricsConsentProvider::Initialize() {
    if (auto* c = uc()) c->InitializeController();
}
bool UserCentricsConsentProvider::GetAteFlagValue() {
    auto* c = uc();
    return c && c->GetAteFlagValue();
}
bool UserCentricsConsentProvider::IsConsentSet() {
    auto* c = uc();
    return c && c->IsConsentSet();
}
bool UserCentricsConsentProvider::IsConsentAds() {
    auto* c = uc();
    return c && c->IsConsentAds();
}
bool UserCentricsConsentProvider::IsConsentAnalytics() {
    auto* c = uc();
    return c && c->IsConsentAnalytics();
}
bool UserCentricsConsentProvider::IsConsentFacebook() {
    auto* c = uc();
    // Asks the stricter query, which accepts only the "Facebook SDK" entry, not the controller's
    // IsConsentFacebook with its fallback.
    return c && c->GetConsentFacebook();
}
bool UserCentricsConsentProvider::IsConsentTavrix() {
    auto* c = uc();
    return c && c->IsConsentTavrix();
}
bool UserCentricsConsentProvider::IsConsentLiveramp() {
    auto* c = uc();
    return c && c->IsConsentLiveramp();
}
bool UserCentricsConsentProvider::IsConsentAmazon() {
    auto* c = uc();
    return c && c->IsConsentAmazon();
}
bool UserCentricsConsentProvider::IsCPPAOptedOut() {
    auto* c = uc();
    return c && c->IsCPPAOptedOut();
}
bool UserCentricsConsentProvider::GetConsentByName(const std::string& name) {
    auto* c = uc();
    return c && c->GetConsentByName(name);
}
bool UserCentricsConsentProvider::GetConsentByVendorID(int id) {
    auto* c = uc();
    return c && c->GetConsentByVendorID(id);
}
bool UserCentricsConsentProvider::GetConsentByVendorName(const std::string& name) {
    auto* c = uc();
    return c && c->GetConsentByVendorName(name);
}
void UserCentricsConsentProvider::OnClickPrivacyButton() {
    if (auto* c = uc()) c->ShowFirstLayer();
}
void UserCentricsConsentProvider::OnClickCPPAButton() {
    // Both buttons lead to the same first layer.
    if (auto* c = uc()) c->ShowFirstLayer();
}

// ---- UserConsentController

namespace {
const char* const LogPrefix = "[UserConsent]: ";
}

engine::Event<>& UserConsentController::OnConsentChanged() {
    // The static event does not depend on the provider, so listeners can subscribe before setup
    // and stay subscribed after disposal.
    static engine::Event<> event("OnConsentChanged");
    return event;
}

void UserConsentController::SetupSingleton() {
    _consentProvider = std::make_unique<UserCentricsConsentProvider>();
    _providerHandler = _consentProvider->OnConsentChanged().Add([] { _OnConsentChanged(); });
}

void UserConsentController::StartService() {
    CheckConsentRequirements();
}

void UserConsentController::OnDispose() {
    // The event belongs to the provider, so the handler has to be removed before the provider is
    // released.
    if (_consentProvider && !_providerHandler.IsEmpty()) _consentProvider->OnConsentChanged().Remove(_providerHandler);
    _consentProvider.reset();
    _queue.reset();
}

void UserConsentController::ResetStatics() {
    _consentProvider.reset();
    _queue.reset();
}

void UserConsentController::CheckConsentRequirements() {
    // Built only for the effect of its constructor: the object is gone when this function returns,
    // and its callback does nothing.
    ConsentRequirements requirements([] {});
}

void UserConsentController::_OnConsentChanged() {
    // The advertising links get the new values before the event is raised, so listeners already
    // find them updated.
    GateLinks::SetMaxConsent(IsConsentAds(), IsCPPAOptedOut());
    GateLinks::SetATEFlag();
    kit::ZeoLogger::Log(std::string(LogPrefix) + "consent changed");
    OnConsentChanged().Raise();
}

void UserConsentController::AskConsent() {
    // The provider must not start before the region is known, because it would take an unset
    // region for accept-all. In the other case this call only starts the check, and AskConsent has
    // to be called again later.
    if (ConsentRequirements::IsReady()) {
        if (_consentProvider) _consentProvider->Initialize();
    } else {
        CheckConsentRequirements();
    }
}

void UserConsentController::ExecuteOnReady(std::function<void()> action) {
    // Created on first use. The condition asks the current provider each time, so actions can be
    // added before one exists.
    if (!_queue) _queue = std::make_unique<kit::ConditionWaitActionQueue>([] { return IsConsentSet(); }, 0.0f);
    _queue->InvokeOnReady(std::move(action));
}

kit::UrlParams UserConsentController::GetConsentDataParamsDict() {
    // Empty until consent is set, so an unanswered question is not reported as "false". After a
    // refusal of advertising the result is c_adv=false.
    if (!IsConsentSet()) return {};
    return {{"c_adv", IsConsentAds() ? "true" : "false"}};
}

std::string UserConsentController::GetConsentDataParamsUrl(bool /*isJointSymbolPrefix*/) {
    return kit::UrlBuilder::ToParamsString(GetConsentDataParamsDict(), false);
}

// Works only for queries without parameters that have the same name in both classes. The && stops
// at a null provider and gives false.
#define TX_FORWARD(Name)                                                                                               \
    bool UserConsentController::Name() {                                                                               \
        return _consentProvider && _consentProvider->Name();                                                           \
    }
TX_FORWARD(IsConsentSet)
TX_FORWARD(IsConsentAds)
TX_FORWARD(IsConsentAnalytics)
TX_FORWARD(IsConsentFacebook)
TX_FORWARD(IsConsentAmazon)
TX_FORWARD(IsConsentTavrix)
TX_FORWARD(IsConsentLiveramp)
TX_FORWARD(IsCPPAOptedOut)
TX_FORWARD(GetAteFlagValue)
#undef TX_FORWARD

bool UserConsentController::GetConsentByName(const std::string& name) {
    // The queries with an argument do not fit the macro but follow the same null rule.
    return _consentProvider && _consentProvider->GetConsentByName(name);
}
bool UserConsentController::GetConsentByVendorID(int vendorId) {
    return _consentProvider && _consentProvider->GetConsentByVendorID(vendorId);
}
bool UserConsentController::GetConsentByVendorName(const std::string& name) {
    return _consentProvider && _consentProvider->GetConsentByVendorName(name);
}
void UserConsentController::OnClickPrivacyButton() {
    // A click without a provider is ignored.
    if (_consentProvider) _consentProvider->OnClickPrivacyButton();
}
void UserConsentController::OnClickCPPAButton() {
    if (_consentProvider) _consentProvider->OnClickCPPAButton();
}

} // namespace gates

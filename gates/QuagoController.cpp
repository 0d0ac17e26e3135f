/*
 * Starts a behaviour SDK once remote configuration is ready and passes it key-value pairs and a
 * user id. The SDK sits in a slot that Install must fill before then, because InitializeQuago
 * looks once and gives up if it is empty. Delayed work holds a weak pointer to a shared flag and
 * checks it before going on.
 */
#include "gates/QuagoController.h"

#include "sdk/fraud/BehaviourSdk.h"
#include "gates/GateLinks.h"
#include "kit/log/ZeoLogger.h"

namespace gates {

namespace behaviour {

namespace {
std::unique_ptr<IBehaviourSdk>& Slot() {
    // A local static is built on first use, so Install also works during static initialisation.
    static std::unique_ptr<IBehaviourSdk> sdk;
    return sdk;
}
} // namespace

IBehaviourSdk* BehaviourSdk::Get() {
    return Slot().get();
}
void BehaviourSdk::Install(std::unique_ptr<IBehaviourSdk> sdk) {
    // Destroys the SDK held before, so a pointer from Get must not be kept across this call.
    Slot() = std::move(sdk);
}

} // namespace behaviour

void QuagoController::StartService() {
    _isEnableController = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("quago_enabled", true);
    _quagoAppToken = std::make_unique<kit::FirebaseRemoteCachedValue<std::string>>("quago_app_token", "no_token");
    std::weak_ptr<bool> alive = _alive;
    kit::FirebaseRemoteConfigController::ExecuteWhenInited([this, alive] {
        if (auto a = alive.lock(); a && *a) InitializeQuago();
    });
}

void QuagoController::OnDispose() {
    *_alive = false;
}

void QuagoController::InitializeQuago() {
    if (!_isEnableController->Value()) {
        kit::ZeoLogger::Log("[QuagoController] switched off");
        return;
    }
    behaviour::IBehaviourSdk* sdk = behaviour::BehaviourSdk::Get();
    if (!sdk) {
        kit::ZeoLogger::LogError("QuagoController: no SDK installed");
        return;
    }
    sdk->Initialize({_quagoAppToken->Value(), behaviour::Flavour::Production, behaviour::LogLevel::Info});
    _isStarted = true;
    StartRoutine(WaitForUserIdAndSet());
    sdk->BeginTracking();
    kit::ZeoLogger::Log("[QuagoController] started");
}

engine::Routine QuagoController::WaitForUserIdAndSet() {
    std::weak_ptr<bool> alive = _alive;
    // Each loop waits for a link to exist before the next one calls it, so a late link costs
    // frames instead of a null access.
    co_await engine::NextFrame();
    while (!GateLinks::Identifiers()) co_await engine::NextFrame();
    while (!GateLinks::Identifiers()->IsGettersDone()) co_await engine::NextFrame();
    while (!GateLinks::PlatformStatus()) co_await engine::NextFrame();
    while (!GateLinks::PlatformStatus()->HasStatusSummary()) co_await engine::NextFrame();
    if (auto a = alive.lock(); !a || !*a) co_return;
    const std::string userId = GateLinks::PlatformStatus()->UserId();
    if (userId.empty()) {
        kit::ZeoLogger::Log("QuagoController: no platform user id");
        co_return;
    }
    if (auto* sdk = behaviour::BehaviourSdk::Get()) sdk->SetUserId(userId);
}

void QuagoController::TrackEvent(const std::string& key, const std::string& value) {
    // Before StartService there is no switch yet, and the pair is dropped, not queued.
    if (!_isEnableController || !_isEnableController->Value()) return;
    if (auto* sdk = behaviour::BehaviourSdk::Get()) sdk->SetKeyValues(key, value);
}

} // namespace gates

/*
 * Fetches an advertising token, shares it with three ad SDKs and renews it as it ages.
 * StartService waits for remote configuration, the ids and consent before Init asks the platform
 * for the player's status; a positive answer sets initialized and requests the first token.
 * SetupToken stores each reply and calls HandOver, which also runs when consent changes. FixedTick
 * drives the expiry check, and isUpdateInProgress keeps token requests from overlapping.
 */
#include "ads/UnifiedIdController.h"

#include "ads/AdsEnvironment.h"
#include "ads/IdentityConsent.h"
#include "engine/core/Log.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "platform/client/TavrixApi.h"
#include "sdk/identity/Identity.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

UnifiedIdController::~UnifiedIdController() {
    *_alive = false;
}

void UnifiedIdController::StartService() {
    _isUnifiedIdEnabled = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("unified_id_enabled", false);
    // Callbacks capture this and may outlive the controller, so they test the flag before touching
    // a member. A false flag means disposed, and a failed lock means destroyed.
    std::weak_ptr<bool> alive = _alive;
    auto live = [alive] {
        auto flag = alive.lock();
        return flag && *flag;
    };
    kit::FirebaseRemoteConfigController::ExecuteWhenInited([this, live] {
        if (!live()) return;
        env::WhenIdsReady([this, live] {
            if (!live()) return;
            env::WhenConsentSet([this, live] {
                if (live()) Init();
            });
        });
    });
    // This subscription doesn't wait for the chain above, so consent may change before a token
    // exists; HasToken skips the hand-over then. With a token held, the change needs no new
    // request.
    _consentChanged = env::ConsentChanged().Add([this, live] {
        if (live() && HasToken()) HandOver();
    });
}

void UnifiedIdController::OnDispose() {
    if (!_consentChanged.IsEmpty()) env::ConsentChanged().Remove(_consentChanged);
    // Clearing the id keeps a second dispose from removing the handler again.
    _consentChanged = engine::CallbackId();
    *_alive = false;
}

bool UnifiedIdController::IsUnifiedIdEnabled() {
    // Before StartService creates the value, the answer is false.
    return _isUnifiedIdEnabled && _isUnifiedIdEnabled->Value();
}

void UnifiedIdController::Init() {
    platform::TavrixApi* api = platform::TavrixApi::Instance();
    if (!IsUnifiedIdEnabled() || !api) return;
    std::weak_ptr<bool> alive = _alive;
    api->CheckUnifiedIdStatus(
        [this, alive](const platform::UnifiedIdStatusResponse& status) {
            if (!alive.lock() || !*alive.lock()) return;
            // Listeners hear a refusal as well as an approval, and hear it before a token is
            // requested.
            OnStatusChanged.Raise(status.shouldUseUnifiedId);
            if (!status.shouldUseUnifiedId) return;
            // This must come before UpdateToken, because SendTokenRequest turns requests away
            // until it is set.
            initialized = true;
            UpdateToken();
        },
        [](const platform::RequestError& error) { Log("[OnStatusError] " + error.message); });
}

void UnifiedIdController::UpdateToken() {
    SendTokenRequest(false);
}

void UnifiedIdController::RefreshToken() {
    SendTokenRequest(true);
}

void UnifiedIdController::SendTokenRequest(bool refresh) {
    const std::string name = refresh ? "[RefreshToken]" : "[UpdateToken]";
    if (!initialized) return Log(name + " Controller is not initalized");
    if (isUpdateInProgress) return Log(name + " Update is already in progress");
    platform::TavrixApi* api = platform::TavrixApi::Instance();
    if (!api) return;
    // The flag goes up before the call, so a reply delivered during the call can still clear it
    // for good.
    isUpdateInProgress = true;
    std::weak_ptr<bool> alive = _alive;
    auto onToken = [this, alive, refresh](const platform::UnifiedIdTokenResponse& token) {
        if (!alive.lock() || !*alive.lock()) return;
        isUpdateInProgress = false;
        SetupToken(token);
        // The event follows SetupToken, so its listeners find the token already handed over. A
        // refresh replaces the token without raising it.
        if (!refresh) OnTokenSet.Raise();
    };
    // The error names what failed, never the token.
    auto onError = [this, alive, refresh](const platform::RequestError& error) {
        if (!alive.lock() || !*alive.lock()) return;
        Log((refresh ? "[OnTokenRefreshError] " : "[OnTokenUpdateError] ") + error.message);
        // The old token and its time stamps stay as they were, and a later request is let through.
        isUpdateInProgress = false;
    };
    if (refresh)
        api->RefreshUnifiedIdToken(std::move(onToken), std::move(onError));
    else
        api->UpdateUnifiedIdToken(std::move(onToken), std::move(onError));
}

void UnifiedIdController::SetupToken(const platform::UnifiedIdTokenResponse& token) {
    isUpdateInProgress = false;
    identityExpires = token.identityExpires;
    refreshExpires = token.refreshExpires;
    refreshFrom = token.refreshFrom;
    _advertisingToken = token.advertisingToken;
    HandOver();
    // The token's age is counted from its arrival and compared with differences between the
    // platform's own stamps, so the device's date doesn't enter into it.
    elapsedTimer.Start();
}

// Consent is read afresh here, and each SDK is called even when it is refused, so that a token
// passed earlier gets replaced.
void UnifiedIdController::HandOver() {
    const std::string& source = UnifiedIdSettings::i().sourceDomain;
    sdk::mediation::MediationSdk::Get().SetExtraParameter(
        EXTRA_PARAMETER, IdentityConsent::Mediation() ? _advertisingToken : std::string());
    sdk::identity::Sdks::MobileFuse().SetExtendedUserId(source, IdentityConsent::MobileFuse() ? _advertisingToken
                                                                                              : std::string());
    IdentityConsent::SetInMobiUnifiedId(source, IdentityConsent::InMobi() ? _advertisingToken : std::string());
}

void UnifiedIdController::FixedTick() {
    engine::Engine* engine = engine::Engine::Current();
    timer += engine ? engine->DeltaTime() : 0;
    if (timer < COOLDOWN) return;
    // Time beyond the cooldown is dropped rather than carried over. Without an engine the timer
    // stands still.
    timer = 0;
    CheckState();
}

void UnifiedIdController::CheckState() {
    if (!IsUnifiedIdEnabled() || isUpdateInProgress || !IsTokenExpired()) return;
    // Say refreshFrom is 10:00, identityExpires 10:30 and refreshExpires 12:00. Nothing happens
    // for the first 30 minutes, at 31 minutes the token is refreshed, and from 120 minutes a new
    // one is fetched.
    if (CanRefresh())
        RefreshToken();
    else
        UpdateToken();
}

bool UnifiedIdController::IsTokenExpired() const {
    if (refreshFrom.empty() || refreshExpires.empty()) return false;
    std::optional<kit::Duration> lifetime = kit::TimeUtils::GetDurationSafe(refreshFrom, identityExpires);
    if (!lifetime) {
        Log("[IsTokenExpired] Failed to parse time stamps");
        // Unreadable stamps count as not expired, which keeps CheckState from sending a request
        // every few seconds.
        return false;
    }
    return elapsedTimer.GetElapsedTime() > *lifetime;
}

bool UnifiedIdController::CanRefresh() const {
    if (refreshFrom.empty() || refreshExpires.empty()) return false;
    std::optional<kit::Duration> window = kit::TimeUtils::GetDurationSafe(refreshFrom, refreshExpires);
    if (!window) {
        Log("[CanRefresh] Failed to parse time stamps");
        // Here unreadable stamps rule out a refresh, so CheckState would fall back to a full
        // update.
        return false;
    }
    return elapsedTimer.GetElapsedTime() < *window;
}

void UnifiedIdController::Log(const std::string& message) {
    engine::Log::Error("[UnifiedIdController] " + message);
}

} // namespace ads

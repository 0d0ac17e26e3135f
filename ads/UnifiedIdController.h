#pragma once

// A Unified ID 2.0 advertising token for the player, from the platform's API, handed to the ad
// stack as a targeting signal: to the mediation SDK as the extra parameter "uid2_token", to the
// MobileFuse SDK as an extended user id and to the InMobi SDK as a publisher-provided unified id,
// each only while the player's consent for it allows (IdentityConsent.h; a consent withdrawn takes
// the token back). The platform decides per player whether UID2 is used; every 5 s the token is
// refreshed once it has expired while a refresh is still allowed, else fetched anew. The token and
// its time stamps live in memory only and are never logged. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"
#include "kit/utils/TimeUtils.h"

namespace platform {
struct UnifiedIdTokenResponse;
}

namespace ads {

class UnifiedIdController : public kit::SingletonMonoless<UnifiedIdController> {
public:
    static constexpr double COOLDOWN = 5.0;
    static constexpr const char* EXTRA_PARAMETER = "uid2_token";

    ~UnifiedIdController() override;

    bool IsUnifiedIdEnabled();
    bool IsInitialized() const { return initialized; }
    bool IsUpdateInProgress() const { return isUpdateInProgress; }
    bool HasToken() const { return !_advertisingToken.empty(); }

    void Init();
    void UpdateToken();
    void RefreshToken();

    engine::Event<bool> OnStatusChanged{"UnifiedIdController.OnStatusChanged"};
    engine::Event<> OnTokenSet{"UnifiedIdController.OnTokenSet"};

protected:
    void StartService() override;
    void FixedTick() override;
    void OnDispose() override;

private:
    void SendTokenRequest(bool refresh);
    void SetupToken(const platform::UnifiedIdTokenResponse& token);
    // Hands the token to every SDK whose consent allows it and takes it back from the others.
    void HandOver();
    void CheckState();
    bool IsTokenExpired() const;
    bool CanRefresh() const;
    static void Log(const std::string& message);

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isUnifiedIdEnabled;
    std::string _advertisingToken;
    std::string identityExpires, refreshExpires, refreshFrom;
    bool initialized = false;
    bool isUpdateInProgress = false;
    double timer = 0;
    kit::ElapsedTimeTracker elapsedTimer;
    engine::CallbackId _consentChanged;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

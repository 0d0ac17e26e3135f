#pragma once

// Brings the ad stack up in a fixed order once the gates in front of it are open: region known,
// consent asked and set, the VPN gate passed, the cold-start app-open ad settled, the Liftoff
// first-party data handed over and the remote ad-unit ids known; then the ads facade is
// initialised with the ads consent and the Facebook SDK activated. First of the services.

#include <memory>
#include <string>

#include "ads/RemoteAdUnitsInitializer.h"
#include "engine/core/Routine.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

namespace ads {

// Passes the player's spend of the last seven days (from the platform's status reply) to the
// Liftoff (Vungle) network, when remote configuration lets it.
class VungleFpdIntegration {
public:
    VungleFpdIntegration(); // starts its wait at once
    ~VungleFpdIntegration();
    VungleFpdIntegration(const VungleFpdIntegration&) = delete;
    VungleFpdIntegration& operator=(const VungleFpdIntegration&) = delete;
    bool IsReady() const { return *_ready; }
    void SetData();

private:
    engine::Routine Wait();
    std::shared_ptr<bool> _ready = std::make_shared<bool>(false);
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isVungleFpdEnabled;
    engine::RoutineHandle _routine;
};

class MobileFuseIntegrator {
public:
    void OnPreMaxInitAction() {}
    // Whether the MobileFuse SDK's files are in the assets folder ("Plugins/MobileFuse/Ads" or
    // "MobileFuse/Scripts/Ads").
    static bool IsMobileFuseInstalled();
};

class ServicesInitializer : public kit::SingletonMonoless<ServicesInitializer> {
public:
    ~ServicesInitializer() override;
    void Initialize();
    static bool IsConsent();
    void FacebookActivateApp();
    void SetFbConsent();
    void OnConsent() { SetFbConsent(); }

    // Where the chain is (tests, logs): 0 before it starts, then the number of the step it waits in,
    // 11 when it has ended.
    int Step() const { return _step; }
    bool IsFbActivated() const { return isFbActivated; }

protected:
    void StartService() override;
    void Tick() override;
    void OnPauseChanged(bool pause) override;
    void OnDispose() override;

private:
    engine::Routine Wait();

    bool isFbActivated = false;
    bool _isStarted = false;
    bool _isConsentSubscribed = false;
    int _step = 0;
    int _vpnCondition = 0;
    engine::CallbackId _consentChanged;
    std::unique_ptr<VungleFpdIntegration> _vungle;
    std::unique_ptr<RemoteAdUnitsInitializer> _remoteAdUnits;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

#pragma once

// The player's e-mail hashes, which the platform's API provides, turned into a LiveRamp identity
// envelope through the LiveRamp ATS SDK and handed to the ad stack as a targeting signal: to the
// mediation SDK as an extra parameter, to MobileFuse as its LiveRamp envelope, to InMobi as a
// publisher-provided unified id and to PubMatic OpenWrap as an external user id, each only while
// the player's consent for it allows (IdentityConsent.h). It runs once per app run, when the remote
// switch is on, a configuration id is known, the player has given LiveRamp consent and the platform
// says the player is to be matched. The envelope lives in memory only and is never logged. Main
// thread only.

#include <memory>
#include <string>

#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"
#include "platform/client/ApiRecords.h"

namespace ads {

class LiveRampController : public kit::SingletonMonoless<LiveRampController> {
public:
    static constexpr const char* REMOTE_LIVERAMP_ENABLED = "liveramp_enabled";
    static constexpr const char* REMOTE_LIVERAMP_CONFIG_ID = "liveramp_config_id";
    static constexpr double CHECK_INTERVAL = 0.3;

    ~LiveRampController() override;

    // The last envelope received, or "".
    const std::string& Envelope() const { return _envelope; }

protected:
    void StartService() override;
    void Tick() override;
    void OnDispose() override;

private:
    engine::Routine WaitRoutine(std::shared_ptr<bool> alive);
    void Start();
    void SetupSdk();
    void OnSdkReady();
    void OnEnvelope(const std::string& envelope);
    // Hands the envelope to every SDK whose consent allows it and takes it back from the others
    // (OpenWrap keeps what it was given: it takes ids only).
    void HandOver();

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _liveRampEnabled;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<std::string>> _liveRampConfigId;
    std::string _configIdCached;
    platform::LiveRampEmailHashResponse _hashedEmailResponse;
    int _globalCallback = 0;
    bool _sdkCreated = false;
    bool _openWrapHanded = false;
    std::string _envelope;
    engine::CallbackId _consentChanged;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

/*
 * Obtains an identity envelope for the player's hashed e-mail and hands it to four ad SDKs
 * according to consent. After a wait for its inputs, Start asks the platform for the player's
 * status and then for the hashes; SetupSdk initialises the ATS SDK and OnSdkReady requests the
 * envelope. Each of these requests is made from the success callback of the one before, so a
 * failure ends the chain without an envelope. HandOver runs when the envelope arrives and again on
 * later consent changes.
 */
#include "ads/LiveRampController.h"

#include "ads/AdsEnvironment.h"
#include "ads/IdentityConsent.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "platform/client/TavrixApi.h"
#include "sdk/identity/Identity.h"
#include "sdk/mediation/Mediation.h"

namespace ads {

namespace {
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}
} // namespace

LiveRampController::~LiveRampController() {
    *_alive = false;
}

void LiveRampController::StartService() {
    sdk::identity::Sdks::LiveRamp().SetLogging(false);
    _liveRampEnabled = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>(REMOTE_LIVERAMP_ENABLED, false);
    _liveRampConfigId = std::make_unique<kit::FirebaseRemoteCachedValue<std::string>>(REMOTE_LIVERAMP_CONFIG_ID, "");
    std::weak_ptr<bool> alive = _alive;
    // A consent change before the envelope exists is ignored, and nothing is lost by it: HandOver
    // reads the current consents when the envelope arrives.
    _consentChanged = env::ConsentChanged().Add([this, alive] {
        if (auto flag = alive.lock(); flag && *flag && !_envelope.empty()) HandOver();
    });
    StartRoutine(WaitRoutine(_alive));
}

void LiveRampController::Tick() {
    if (_sdkCreated) sdk::identity::Sdks::LiveRamp().Update();
}

void LiveRampController::OnDispose() {
    if (!_consentChanged.IsEmpty()) env::ConsentChanged().Remove(_consentChanged);
    _consentChanged = engine::CallbackId();
    // The callback id is meaningful only after SetupSdk has run, so its removal and the SDK reset
    // depend on this flag. Clearing it also stops the updates in Tick.
    if (_sdkCreated) {
        sdk::identity::ILiveRampAts& ats = sdk::identity::Sdks::LiveRamp();
        ats.RemoveGlobalCallback(_globalCallback);
        ats.Reset();
        _sdkCreated = false;
    }
    *_alive = false;
}

// Ends once the service is disposed.
engine::Routine LiveRampController::WaitRoutine(std::shared_ptr<bool> alive) {
    // All three must hold in the same check: Start reads the switch and the configuration id from
    // remote config and tests the consent only once.
    auto ready = [] {
        return kit::FirebaseRemoteConfigController::IsUpdated() && env::AreIdGettersDone() && env::IsConsentSet();
    };
    while (!ready()) {
        co_await engine::WaitSeconds(CHECK_INTERVAL);
        if (!*alive) co_return;
    }
    Start();
}

// Leaving at one of these checks ends the flow. Consent given later only triggers the handler from
// StartService, which does nothing without an envelope.
void LiveRampController::Start() {
    if (!_liveRampEnabled->Value()) return;
    _configIdCached = _liveRampConfigId->Value();
    if (IsBlank(_configIdCached)) _configIdCached = LiveRampSettings::i().ConfigID;
    // The hashed e-mail goes to LiveRamp only with the player's consent for it.
    if (IsBlank(_configIdCached) || !env::IsConsentLiveramp()) return;
    platform::TavrixApi* api = platform::TavrixApi::Instance();
    if (!api) return;
    std::weak_ptr<bool> alive = _alive;
    // The hashes are requested only once the status asks for a match. The API instance is fetched
    // again in the callback because time has passed since the first check.
    api->CheckLiveRampStatus(
        [this, alive](const platform::LiveRampStatusResponse& status) {
            if (!alive.lock() || !*alive.lock() || !status.shouldUseRampId) return;
            platform::TavrixApi* api = platform::TavrixApi::Instance();
            if (!api) return;
            api->UpdateLiveRampHashedEmail(
                [this, alive](const platform::LiveRampEmailHashResponse& hashes) {
                    if (!alive.lock() || !*alive.lock()) return;
                    _hashedEmailResponse = hashes;
                    SetupSdk();
                },
                [](const platform::RequestError&) {});
        },
        [](const platform::RequestError&) {});
}

void LiveRampController::SetupSdk() {
    sdk::identity::ILiveRampAts& ats = sdk::identity::Sdks::LiveRamp();
    // Set before Initialize, so that Tick already updates the SDK while it initialises and
    // OnDispose resets it even when initialisation fails.
    _sdkCreated = true;
    _globalCallback = ats.AddGlobalCallback([](const std::string&) {}, [](const std::string&) {});
    sdk::identity::Sdks::MobileFuse().SetTestMode(false);
    sdk::identity::Sdks::InMobi().SetLogLevel(sdk::identity::LogLevel::None);
    sdk::identity::Sdks::OpenWrap().SetLogLevel(sdk::identity::LogLevel::Error);
    sdk::identity::AtsConfiguration configuration{_configIdCached, "", false, false};
    // Only a known "no" sets this: an empty optional means the GDPR state is unknown, and the
    // SDK's setting is then left alone.
    if (std::optional<bool> gdpr = env::IsGdpr(); gdpr && !*gdpr) ats.SetHasConsentForNoLegislation(true);
    std::weak_ptr<bool> alive = _alive;
    ats.Initialize(configuration, [this, alive](bool ok, const std::string&) {
        if (alive.lock() && *alive.lock() && ok) OnSdkReady();
    });
}

void LiveRampController::OnSdkReady() {
    sdk::identity::ILiveRampAts& ats = sdk::identity::Sdks::LiveRamp();
    // Read as the SDK reports itself; nothing depends on them.
    (void)ats.Version();
    (void)ats.IsTestMode();
    (void)ats.IsLogToFileEnabled();
    const sdk::identity::EmailHashes identifier{_hashedEmailResponse.SHA256, _hashedEmailResponse.SHA1,
                                                _hashedEmailResponse.MD5};
    std::weak_ptr<bool> alive = _alive;
    // A missing envelope is dropped here and a blank one in OnEnvelope, so a non-empty _envelope
    // means there is something to hand over.
    ats.GetEnvelope(identifier, [this, alive](std::optional<std::string> envelope, const std::string&) {
        if (alive.lock() && *alive.lock() && envelope) OnEnvelope(*envelope);
    });
}

void LiveRampController::OnEnvelope(const std::string& envelope) {
    if (IsBlank(envelope)) return;
    _envelope = envelope;
    HandOver();
}

void LiveRampController::HandOver() {
    const std::string& source = LiveRampSettings::i().sourceDomain;
    // Without consent an empty string is passed instead of skipping the call, so that a withdrawal
    // replaces the envelope set earlier. The next two calls follow the same rule.
    sdk::mediation::MediationSdk::Get().SetExtraParameter(source,
                                                          IdentityConsent::Mediation() ? _envelope : std::string());
    sdk::identity::Sdks::MobileFuse().SetLiveRampEnvelope(IdentityConsent::MobileFuse() ? _envelope : std::string());
    IdentityConsent::SetInMobiUnifiedId(source, IdentityConsent::InMobi() ? _envelope : std::string());
    // HandOver can run many times, and this call adds an id instead of replacing one, so the flag
    // limits it to once per controller. It is set only after a real hand-over, so consent given
    // later still takes effect.
    if (!_openWrapHanded && IdentityConsent::OpenWrap()) {
        sdk::identity::Sdks::OpenWrap().AddExternalUserId(source, _envelope);
        _openWrapHanded = true;
    }
}

} // namespace ads

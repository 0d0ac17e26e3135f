/*
 * Makes an RSA key pair on a worker thread, registers its public half with the platform and signs
 * text with the private half. The constructor starts the worker and a routine that waits for the
 * key, consent, the identifiers and remote configuration, then calls HandshakeCheck, which starts
 * the registration loop. The worker hands its result to the main thread through one atomic flag,
 * and the handshake status decides whether actions given to ExecuteOnReady run at once or wait. A
 * user id that has changed when the game resumes brings a new registration.
 */
#include "platform/client/ScoreEncryption.h"

#include "engine/device/AppInfo.h"
#include "kit/net/UrlBuilder.h"
#include "kit/net/ZeoWebRequest.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"
#include "kit/utils/EncryptionExt.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/UserIdController.h"

namespace platform {
namespace {

std::string CurrentUserId() {
    UserIdController* ids = UserIdController::Instance();
    return ids ? ids->UserId() : std::string();
}

} // namespace

ScoreEncryption::ScoreEncryption() {
    queueWaiting = std::make_unique<kit::ConditionWaitActionQueue>([this] { return IsReady(); }, 0.0f);
    // Only this thread writes the key fields, and only before the flag is set; the main thread
    // reads them only after it has seen the flag.
    _worker = std::thread([this] {
        auto pair = engine::RsaKeyPair::Generate(2048);
        // The flag then stays false, so WaitForThings never leaves its first loop, no registration
        // is sent and IsReady stays false for the whole run.
        if (!pair) return; // no key: no score of this run is signed
        _encodedPublic = pair->PublicKeyBase64();
        _encodedPublicUrlFriendly = kit::EncryptionExt::ToUrlFriendly(_encodedPublic);
        _key->pair = std::move(pair);
        _isInitializedKey.store(true, std::memory_order_release);
    });
    std::weak_ptr<bool> alive = _alive;
    _startRoutine = kit::Coroutines::StartRoutine(WaitForThings([this, alive] {
        if (alive.expired()) return;
        useridLast = CurrentUserId();
        HandshakeCheck();
    }));
}

// The worker writes members of this object, so it must be joined before they are destroyed; this
// blocks while a key is still being made.
ScoreEncryption::~ScoreEncryption() {
    _alive.reset();
    if (_startRoutine) kit::Coroutines::StopRoutine(_startRoutine);
    if (handshakeRoutine) kit::Coroutines::StopRoutine(handshakeRoutine);
    if (_worker.joinable()) _worker.join();
}

void ScoreEncryption::FinishKeyWork() {
    if (_worker.joinable()) _worker.join();
}

// Also gives an empty string when the signing itself fails, so a caller has to treat empty as "no
// signature".
std::string ScoreEncryption::GetSignature(const std::string& text) const {
    if (!IsKeyMade()) return {};
    auto signature = _key->pair->SignSha256(engine::AsBytes(text));
    return signature ? engine::Base64Encode(*signature) : std::string();
}

void ScoreEncryption::ExecuteOnReady(std::function<void()> action) {
    if (IsReady()) return action();
    queueWaiting->InvokeOnReady(std::move(action));
}

engine::Routine ScoreEncryption::WaitForThings(std::function<void()> callback) {
    std::weak_ptr<bool> alive = _alive;
    co_await engine::NextFrame();
    while (!alive.expired() && !IsKeyMade()) co_await engine::WaitSeconds(0.1);
    while (!PlatformGates::IsConsentSet()) co_await engine::WaitSeconds(0.1);
    // The key and consent are awaited without limit, but these two waits end after 0.5 and 3.0
    // even when their condition still fails, so a registration can go out without the identifiers
    // or fresh remote values.
    kit::WaitUntilWithTimeout getters(&UserIdController::GetIsReady, 0.5);
    co_await getters;
    kit::WaitUntilWithTimeout remote(&kit::FirebaseRemoteConfigController::IsUpdated, 3.0);
    co_await remote;
    if (callback) callback();
}

// The first call only takes the current id as the baseline. Later, with "a" remembered and "b"
// current, even a COMPLETED status drops to NONE and the key is registered again. FAILED needs
// nothing here, because the running routine retries by itself.
void ScoreEncryption::HandshakeCheck() {
    const std::string current = CurrentUserId();
    if (!isUserIdLastSet) {
        isUserIdLastSet = true;
        useridLast = current;
    }
    if (useridLast != current) {
        useridLast = current;
        _handshakeStatus = HandshakeStatus::NONE;
        return Register();
    }
    if (_handshakeStatus == HandshakeStatus::NONE) Register();
}

// Pausing stores the id, so the check after resuming finds a change made in between.
void ScoreEncryption::OnPause(bool paused) {
    if (paused) {
        useridLast = CurrentUserId();
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    kit::Coroutines::ActionDelayed([this, alive] {
        if (!alive.expired()) HandshakeCheck();
    });
}

// The old routine is stopped first, so that two of them never write the status in turn.
void ScoreEncryption::Register() {
    if (handshakeRoutine) kit::Coroutines::StopRoutine(handshakeRoutine);
    handshakeRoutine = kit::Coroutines::StartRoutine(HandshakeRoutine());
}

std::string ScoreEncryption::GetUrlScoreSend() const {
    UserIdController* ids = UserIdController::Instance();
    return kit::UrlBuilder::Build("post/game-key", kit::UrlParams{{"applicationId", engine::AppInfo::Identifier()},
                                                                  {"gameVersion", engine::AppInfo::Version()},
                                                                  {"gaid", ids ? ids->Gaid() : std::string()},
                                                                  {"userId", ids ? ids->UserId() : std::string()},
                                                                  {"idfv", ids ? ids->AppSetId() : std::string()},
                                                                  {"publicKey", _encodedPublicUrlFriendly}});
}

engine::Routine ScoreEncryption::HandshakeRoutine() {
    std::weak_ptr<bool> alive = _alive;
    for (;;) {
        _handshakeStatus = HandshakeStatus::IN_PROGRESS;
        co_await WaitForThings({});
        useridLast = CurrentUserId();
        // Shared with the callbacks, so a reply that comes after this routine was stopped still
        // writes to live memory.
        auto outcome = std::make_shared<std::optional<bool>>();
        kit::ZeoWebRequest::Create(
            GetUrlScoreSend(), [outcome](const std::string&) { *outcome = true; }, [outcome] { *outcome = false; })
            ->WithAuth()
            ->Run();
        engine::WaitUntil answered([outcome] { return outcome->has_value(); });
        co_await std::move(answered);
        if (alive.expired()) co_return;
        if (**outcome) {
            _handshakeStatus = HandshakeStatus::COMPLETED;
            break;
        }
        // Scores signed with an unregistered key would all be refused: register again later.
        _handshakeStatus = HandshakeStatus::FAILED;
        co_await engine::WaitSeconds(kHandshakeRetrySeconds);
    }
    co_await engine::NextFrame();
    handshakeRoutine = {};
}

} // namespace platform

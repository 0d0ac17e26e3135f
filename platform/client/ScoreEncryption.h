#pragma once

// The run's own signing key and its registration with the platform (the game-key handshake). A
// 2048-bit RSA key pair is made on a worker thread when the object is made, so no frame waits for
// it; once the key, consent, the identifiers and remote configuration are there, the public key is
// registered with a GET of "post/game-key". A registration that fails is tried again after a fixed
// pause; scores wait for a registered key. Each score query is signed with RSASSA-PKCS1-v1_5 over
// SHA-256 and the signature appended in standard Base64. The key is never stored.

#include "engine/core/Routine.h"
#include "engine/crypto/Crypto.h"
#include "kit/startup/ConditionWaitActionQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform {

enum class HandshakeStatus {
    NONE = 0,
    COMPLETED = 1,
    FAILED = 2,
    IN_PROGRESS = 9,
};

class ScoreEncryption {
public:
    static constexpr double kHandshakeRetrySeconds = 5.0;

    ScoreEncryption();
    ~ScoreEncryption();
    ScoreEncryption(const ScoreEncryption&) = delete;
    ScoreEncryption& operator=(const ScoreEncryption&) = delete;

    // Standard Base64 of the PKCS#1 v1.5 SHA-256 signature of the UTF-8 text with the run's key;
    // empty while the key is being made.
    std::string GetSignature(const std::string& text) const;
    bool IsKeySended() const { return _handshakeStatus == HandshakeStatus::COMPLETED; }
    bool IsReady() const { return IsKeySended(); }
    bool IsKeyMade() const { return _isInitializedKey.load(std::memory_order_acquire); }
    HandshakeStatus Status() const { return _handshakeStatus; }
    void ExecuteOnReady(std::function<void()> action);

    // Registers again when the player's user id changed since the last registration, or when no
    // registration has been made.
    void HandshakeCheck();
    // The user id the key was (or is being) registered under.
    const std::string& RegisteredUserId() const { return useridLast; }
    void OnPause(bool paused);
    // Waits until the key worker has ended. The program calls this before it exits: the
    // cryptography library is torn down at exit, under a worker still making the key.
    void FinishKeyWork();

    std::string GetUrlScoreSend() const;
    // The public key: Base64 of its DER SubjectPublicKeyInfo, and that with "+" and "/" escaped.
    const std::string& EncodedPublic() const { return _encodedPublic; }
    const std::string& EncodedPublicUrlFriendly() const { return _encodedPublicUrlFriendly; }

private:
    engine::Routine WaitForThings(std::function<void()> callback);
    engine::Routine HandshakeRoutine();
    void Register();

    struct Key {
        std::optional<engine::RsaKeyPair> pair;
    };
    std::unique_ptr<Key> _key = std::make_unique<Key>();
    std::string _encodedPublic, _encodedPublicUrlFriendly;
    std::atomic<bool> _isInitializedKey{false};
    std::thread _worker;

    std::string useridLast;
    bool isUserIdLastSet = false;
    engine::RoutineHandle handshakeRoutine;
    engine::RoutineHandle _startRoutine;
    HandshakeStatus _handshakeStatus = HandshakeStatus::NONE;
    std::unique_ptr<kit::ConditionWaitActionQueue> queueWaiting;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace platform

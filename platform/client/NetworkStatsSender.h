#pragma once

// The score sender: the game hands it one score record after every counted card move and at the
// end of a game. A record is dropped while the fair-play gate blocks the player; otherwise it waits,
// in order, until remote configuration and the identifiers are ready, a player id is valid and the
// run's signing key is registered, and goes out one per throttle interval (and only once the one
// before has been answered, so they arrive in order) as a signed score
// request, synchronous or (remote switch) asynchronous with command polling for the coin balance.
// Waiting records are kept in a bounded queue: when it is full the oldest is dropped (logged).
// A score request is signed over its fields and a timestamp in whole seconds, so a record equal to
// one already sent in the same second would go out byte for byte again and the platform would
// refuse it as a replay; such a record waits for the next second. (With a throttle of a second or
// more on a real clock it never has to; a shorter remote throttle, or a headless run whose frame
// clock runs ahead of the wall clock, can send equal amounts within one second.)

#include "engine/core/Event.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/SingletonMonoless.h"
#include "platform/client/ScoreEncryption.h"

#include <deque>
#include <memory>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct ScoreRecord {
    std::optional<int> score, amount;
    std::optional<bool> isNewRecord, isBoss;
    std::optional<int> milestone;

    bool operator==(const ScoreRecord&) const = default;
};

class NetworkStatsSender : public kit::SingletonMonoless<NetworkStatsSender> {
public:
    static constexpr std::size_t kMaxWaiting = 256;

    void SubmitData(std::optional<int> score, std::optional<int> amount, std::optional<bool> isNewRecord,
                    std::optional<bool> isBoss, std::optional<int> milestone);
    void WaitExec(std::function<void()> action);

    engine::Event<>& StatSendMessageSuccess() { return _success; }
    engine::Event<>& StatSendMessageFailed() { return _failed; }
    static engine::Event<int>& OnBalanceUpdated();
    static int Balance() { return _balance; }
    static bool IsInited() { return _isInited; }

    // Records waiting to be sent plus requests and commands not yet answered.
    int Pending() const { return static_cast<int>(_waiting.size()) + _inFlight; }
    std::size_t Waiting() const { return _waiting.size(); }
    ScoreEncryption* Encryption() { return _scoreEncryption.get(); }

protected:
    void Setup() override;
    void Tick() override;
    void OnPauseChanged(bool paused) override;
    void OnDispose() override;
    void OnQuit() override;

private:
    void Init();
    bool IsReady();
    bool ThrottlePassed() const;
    bool SentThisSecond(const ScoreRecord& record, std::int64_t second) const;
    void Send(const ScoreRecord& record);
    void Settle(bool success);

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isSendScoreAsync;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<float>> _throttleTime;
    std::unique_ptr<ScoreEncryption> _scoreEncryption;
    std::unique_ptr<kit::ConditionWaitActionQueue> _queueDependencies;
    std::deque<ScoreRecord> _waiting;
    std::optional<double> _lastSendTime;    // real time of the last send; none: the first passes at once
    std::int64_t _sentSecond = -1;          // wall-clock second (the requests' timestamp) of the last send
    std::vector<ScoreRecord> _sentInSecond; // the records sent in that second
    int _inFlight = 0;                      // requests and commands not yet answered
    bool _requestOut = false; // a score request awaits its reply: the next one waits, so they arrive in order
    engine::Event<> _success, _failed;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    static inline bool _isInited = false;
    static inline int _balance = -1;
};

} // namespace platform

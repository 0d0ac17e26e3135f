/*
 * Queues score records and sends them in order, with at most one request awaiting its reply.
 * SubmitData adds a record, and Tick, which has to be called repeatedly, initialises the sender
 * once its dependencies are ready and then releases the front record when the throttle, the user
 * id and the signing key allow it. Send signs the request through the score encryption and takes
 * one of two routes, chosen by a remote value. Setup must come before any of this, because it
 * creates the remote values that the sending code reads.
 */
#include "platform/client/NetworkStatsSender.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/WallClock.h"
#include "kit/log/ZeoLogger.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/ScoreSenderUtils.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/UserIdController.h"

namespace platform {
namespace {

// Without a current engine the time is 0, so callers need no null check.
double Now() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->RealTime() : 0.0;
}

bool DependenciesReady() {
    return kit::FirebaseRemoteConfigController::IsUpdated() && UserIdController::GetIsReady();
}

} // namespace

// A local static is built on first use, so listeners can subscribe at any point of start-up, and
// all senders share the one event.
engine::Event<int>& NetworkStatsSender::OnBalanceUpdated() {
    static engine::Event<int> event;
    return event;
}

void NetworkStatsSender::Setup() {
    _isInited = false;
    _isSendScoreAsync = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("score_send_async", false);
    _throttleTime = std::make_unique<kit::FirebaseRemoteCachedValue<float>>("score_submit_throttle_time", 1.0f);
}

void NetworkStatsSender::OnQuit() {
    if (_scoreEncryption) _scoreEncryption->FinishKeyWork();
}

void NetworkStatsSender::OnDispose() {
    *_alive = false;
    _scoreEncryption.reset();
    _isInited = false;
}

void NetworkStatsSender::Init() {
    // Clearing the last send time lets the first record go without waiting for the throttle.
    _lastSendTime.reset();
    _scoreEncryption = std::make_unique<ScoreEncryption>();
    _isInited = true;
}

// Runs the action at once when initialised, otherwise parks it in a queue that is created on first
// need and waits for the same condition that Tick checks before Init.
void NetworkStatsSender::WaitExec(std::function<void()> action) {
    if (_isInited) return action();
    if (!_queueDependencies)
        _queueDependencies = std::make_unique<kit::ConditionWaitActionQueue>(&DependenciesReady, 0.0f);
    _queueDependencies->InvokeOnReady(std::move(action));
}

void NetworkStatsSender::SubmitData(std::optional<int> score, std::optional<int> amount,
                                    std::optional<bool> isNewRecord, std::optional<bool> isBoss,
                                    std::optional<int> milestone) {
    if (PlatformGates::IsFraudBlocked()) {
        kit::ZeoLogger::Log("Score submission blocked - fraud detection triggered");
        return;
    }
    // Room is made before the push, so the queue never exceeds the limit and the newest score is
    // the one kept.
    if (_waiting.size() >= kMaxWaiting) {
        engine::Log::Warning("[ScoreSend]: the queue of waiting scores is full (" + std::to_string(kMaxWaiting) +
                             "); the oldest is dropped");
        _waiting.pop_front();
    }
    _waiting.push_back({score, amount, isNewRecord, isBoss, milestone});
    // A record that is alone in the queue gets an immediate attempt; with others ahead of it, it
    // waits for a later Tick.
    if (_waiting.size() == 1) Tick();
}

// More than a query: it can start a handshake check when the registered key belongs to another
// user id. Tick therefore asks it last, after finding a waiting record and a passed throttle.
bool NetworkStatsSender::IsReady() {
    UserIdController* ids = UserIdController::Instance();
    if (!ids || !ids->IsHasAnyValidId() || !_scoreEncryption) return false;
    // A key registered under another user id would not match the scores' user id.
    if (_scoreEncryption->IsKeySended() && _scoreEncryption->RegisteredUserId() != ids->UserId())
        _scoreEncryption->HandshakeCheck();
    return _scoreEncryption->IsKeySended();
}

bool NetworkStatsSender::ThrottlePassed() const {
    // The comparison is strict. With a throttle of 1.0 and a send at 10.0, a call at 11.0 is still
    // refused and one at 11.02 passes.
    return !_lastSendTime || Now() - *_lastSendTime > _throttleTime->Value();
}

bool NetworkStatsSender::SentThisSecond(const ScoreRecord& record, std::int64_t second) const {
    return second == _sentSecond &&
           std::find(_sentInSecond.begin(), _sentInSecond.end(), record) != _sentInSecond.end();
}

void NetworkStatsSender::Tick() {
    if (!_isInited && DependenciesReady()) Init();
    if (!_isInited || _waiting.empty() || _requestOut) return;
    if (!ThrottlePassed() || !IsReady()) return;
    const std::int64_t second = ScoreSenderUtils::DatetimeToTimestamp(engine::WallClock::UtcNow());
    // An equal record already sent in this second stays at the front and holds back those behind
    // it, which keeps the order. If it was first sent in second 1000, its twin can go in second
    // 1001, when the list is cleared.
    if (SentThisSecond(_waiting.front(), second)) return;
    if (second != _sentSecond) {
        _sentSecond = second;
        _sentInSecond.clear();
    }
    // Copied before the pop, which would leave a reference to the front dangling.
    ScoreRecord record = _waiting.front();
    _waiting.pop_front();
    _sentInSecond.push_back(record);
    Send(record);
}

void NetworkStatsSender::OnPauseChanged(bool paused) {
    if (_scoreEncryption) _scoreEncryption->OnPause(paused);
}

void NetworkStatsSender::Send(const ScoreRecord& r) {
    TavrixApi* api = TavrixApi::Instance();
    if (!api) return;
    // Stamped when the request starts, so the throttle measures from send to send and a slow reply
    // does not lengthen it.
    _lastSendTime = Now();
    ++_inFlight;
    _requestOut = true;
    ScoreEncryption* encryption = _scoreEncryption.get();
    std::weak_ptr<bool> alive = _alive;
    SignatureDelegate encoder = [encryption, alive](const std::string& text) {
        return alive.expired() ? std::string() : encryption->GetSignature(text);
    };
    // Shared by both routes. It frees the request slot so the next record can go; the failed one
    // has already left the queue and is not put back.
    auto onError = [this, alive](const RequestError&) {
        if (alive.expired()) return;
        _requestOut = false;
        engine::Log::Error("[ScoreSend]: Data send ERROR!");
        Settle(false);
    };
    if (_isSendScoreAsync->Value()) {
        api->SendGameScoreAsync(
            r.score, r.amount, r.isBoss, r.isNewRecord, r.milestone, encoder,
            [this, alive, api](const ScoreResponseAsync& reply) {
                if (alive.expired()) return;
                // The slot is freed as soon as the command id arrives, so another score may be
                // sent while this command is still running. The in-flight count stays raised until
                // the command ends, and can therefore exceed one.
                _requestOut = false;
                api->ExecuteCommand<CommandScoreResult>(
                    reply.commandId,
                    [this, alive](const CommandScoreResult& result) {
                        if (alive.expired()) return;
                        // Stored before the event is raised, so listeners that read the balance
                        // back see the new value.
                        _balance = result.balance;
                        OnBalanceUpdated().Raise(result.balance);
                        Settle(true);
                    },
                    [this, alive] {
                        if (alive.expired()) return;
                        engine::Log::Error("[ScoreSend]: Command FAIL");
                        --_inFlight;
                    });
            },
            onError);
    } else {
        api->SendGameScore(
            r.score, r.amount, r.isBoss, r.isNewRecord, r.milestone, encoder,
            [this, alive](const ScoreResponce&) {
                if (alive.expired()) return;
                _requestOut = false;
                Settle(true);
            },
            onError);
    }
}

void NetworkStatsSender::Settle(bool success) {
    // The count drops before the event, so a listener does not find the finished send still
    // counted.
    --_inFlight;
    (success ? _success : _failed).Raise();
}

} // namespace platform

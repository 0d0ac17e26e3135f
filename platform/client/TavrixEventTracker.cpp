/*
 * Turns what happens in the game and its sessions into platform events and hands them to the API
 * client. A call on the static facade first passes the fraud check, then reaches the installed
 * tracker, which builds an event under the session id, fills it in and sends it. Creating the
 * working tracker takes over the stored session data and opens a new session, and Start then
 * reports both. A reported score is held and normally goes out from the per-tick update once the
 * cooldown has passed. Counters live in the preferences, which is how a session's length lasts
 * until the next run reports it.
 */
#include "platform/client/TavrixEventTracker.h"

#include "engine/core/Engine.h"
#include "engine/crypto/Crypto.h"
#include "kit/log/ZeoLogger.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/TavrixApi.h"

#include "tavrix/gameapi/game-events.pb.h"

#include <cmath>

namespace platform {
namespace {

// These names become part of stored preference keys, so changing one would start its counter again
// from the default.
const char* Name(Difficulty d) {
    switch (d) {
    case Difficulty::Easy:
        return "Easy";
    case Difficulty::Medium:
        return "Medium";
    case Difficulty::Hard:
        return "Hard";
    case Difficulty::Expert:
        return "Expert";
    default:
        return "None";
    }
}

// Converts by number, so the values of the two enums must stay equal: Hard is 3 here and has to be
// 3 in the schema.
tavrix::gameapi::Difficulty ToSchema(Difficulty d) {
    return static_cast<tavrix::gameapi::Difficulty>(static_cast<int>(d));
}

// Makes a version 4 UUID: 32 hex digits cut 8-4-4-4-12, joined by four dashes.
std::string NewGuid() {
    auto bytes = engine::RandomBytes(16).value_or(engine::Bytes(16, 0));
    // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 the variant,
    // binary 10. A byte of 0xff becomes 0x4f in the first place and 0xbf in the second.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    const std::string h = engine::ToHex(bytes);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

} // namespace

PlayerStatsController::PlayerStatsController() : sessionStartTime(0) {
    if (engine::Engine* engine = engine::Engine::Current()) sessionStartTime = engine->RealTime();
}

std::string PlayerStatsController::Key(GameState state, Difficulty difficulty) {
    const char* s = state == GameState::Start ? "Start" : state == GameState::Complete ? "Complete" : "Fail";
    return std::string("TX_STATS_TOTAL_GAMES_") + s + "_BY_DIFFICULTY_" + Name(difficulty);
}

// A counter is made on first use and held through a pointer in the map, so a returned reference
// stays good when more counters are added.
kit::PlayerPrefsCachedVariableInt& PlayerStatsController::Games(GameState state, Difficulty difficulty) {
    const std::string key = Key(state, difficulty);
    auto& slot = _byDifficulty[key];
    if (!slot) slot = std::make_unique<kit::PlayerPrefsCachedVariableInt>(key, 0);
    return *slot;
}

double TavrixEventTrackerImpl::Now() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->RealTime() : 0.0;
}

// The stored id and length still belong to the previous session, so they must be read before the
// new values replace them. Each construction adds one to the session count.
TavrixEventTrackerImpl::TavrixEventTrackerImpl(TavrixApi& api_) : api(api_) {
    prevSessionId = stats.sessiodId.Value();
    prevSessionLength = stats.sessionLength.Value();
    totalSessionsCount = stats.totalSessionsPlayed.Value() + 1;
    stats.totalSessionsPlayed.Set(totalSessionsCount);
    sessionId = NewGuid();
    stats.sessiodId.Set(sessionId);
    stats.sessionLength.Set(0);
}

tavrix::gameapi::events::GameEvent TavrixEventTrackerImpl::Build(const std::string& session) const {
    return api.BuildGameEvent(session);
}

void TavrixEventTrackerImpl::Send(const tavrix::gameapi::events::GameEvent& ev) {
    api.TrackEvent(ev);
}

// The previous session's end goes first and carries that session's id, not the new one. With no
// stored id, as on a fresh install, it is left out.
void TavrixEventTrackerImpl::Start() {
    if (!prevSessionId.empty()) {
        auto ev = Build(prevSessionId);
        ev.mutable_session_end()->mutable_length()->set_seconds(std::max(0, prevSessionLength));
        Send(ev);
    }
    auto start = Build(sessionId);
    // Asking for the mutable message is enough to mark it as present, even with no field filled
    // in.
    start.mutable_session_start();
    Send(start);
    // The constructor has already counted this session, so the very first one reads 1 here, not 0.
    if (totalSessionsCount == 1) {
        auto first = Build(sessionId);
        first.mutable_first_launch();
        Send(first);
    }
    needSendScoreUpdate = false;
    timeSinceLastSending = Now();
}

void TavrixEventTrackerImpl::Update(double) {
    const int length = static_cast<int>(std::max(0.0, std::floor(Now() - stats.sessionStartTime)));
    if (length != stats.sessionLength.Value()) stats.sessionLength.Set(length);
    if (needSendScoreUpdate && Now() - timeSinceLastSending >= cooldown.Value()) TrackScore();
}

// A score of 0 sends nothing and leaves the pending flag and the last sending time as they were.
// Otherwise timeSinceLastSending takes the moment of sending, not a duration, so with a cooldown
// of 30 an update sent at 100 holds the next waiting one until 130.
void TavrixEventTrackerImpl::TrackScore() {
    if (currentScore == 0) return;
    auto ev = Build(sessionId);
    ev.mutable_score_update()->set_score(currentScore);
    Send(ev);
    needSendScoreUpdate = false;
    timeSinceLastSending = Now();
}

// With a limit of 500, a score of 480 re-arms the report, 510 is sent at once, and 530 waits for
// the cooldown unless the caller asks for immediate sending. A score equal to the limit counts as
// reached. The early return keeps sendImmediately from sending the same score twice.
void TavrixEventTrackerImpl::ReportScore(int score, bool sendImmediately) {
    currentScore = score;
    needSendScoreUpdate = true;
    if (challengeLimit > 0) {
        if (score < challengeLimit) {
            challengeLimitAchivedReported = false;
        } else if (!challengeLimitAchivedReported) {
            challengeLimitAchivedReported = true;
            TrackScore();
            return;
        }
    }
    if (sendImmediately) TrackScore();
}

// Raises both the overall count and the count for this difficulty; the event carries the second.
void TavrixEventTrackerImpl::GameStart(Difficulty d) {
    stats.totalGamesPlayed.Set(stats.totalGamesPlayed.Value() + 1);
    auto& started = stats.Games(PlayerStatsController::GameState::Start, d);
    started.Set(started.Value() + 1);
    currentScore = 0;
    auto ev = Build(sessionId);
    auto* p = ev.mutable_game_start();
    p->set_difficulty(ToSchema(d));
    p->set_total_games_played(started.Value());
    Send(ev);
}

void TavrixEventTrackerImpl::GameComplete(int score, bool isHighScore, Difficulty d) {
    auto& completed = stats.Games(PlayerStatsController::GameState::Complete, d);
    completed.Set(completed.Value() + 1);
    auto ev = Build(sessionId);
    auto* p = ev.mutable_game_win();
    p->set_difficulty(ToSchema(d));
    p->set_score(score);
    p->set_is_highscore(isHighScore);
    p->set_total_games_completed(completed.Value());
    Send(ev);
    // An update still waiting must not follow the result with the old score, and TrackScore sends
    // nothing at 0.
    currentScore = 0;
}

void TavrixEventTrackerImpl::GameFail(int score, bool isHighScore, Difficulty d) {
    auto& failed = stats.Games(PlayerStatsController::GameState::Fail, d);
    failed.Set(failed.Value() + 1);
    auto ev = Build(sessionId);
    auto* p = ev.mutable_game_fail();
    p->set_difficulty(ToSchema(d));
    p->set_score(score);
    p->set_is_highscore(isHighScore);
    p->set_total_games_completed(failed.Value());
    Send(ev);
    currentScore = 0;
}

void TavrixEventTrackerImpl::LevelStart(int levelIdx, bool isBoss, Difficulty d) {
    auto ev = Build(sessionId);
    auto* p = ev.mutable_level_start();
    p->set_index(levelIdx);
    p->set_is_boss(isBoss);
    p->set_difficulty(ToSchema(d));
    Send(ev);
}

void TavrixEventTrackerImpl::LevelComplete(int levelIdx, bool isBoss, int score, int stars, Difficulty d) {
    auto ev = Build(sessionId);
    auto* p = ev.mutable_level_complete();
    p->set_index(levelIdx);
    // Score and stars are messages of their own, so a value of 0 still arrives as present.
    p->mutable_score()->set_value(score);
    p->mutable_stars()->set_value(stars);
    p->set_is_boss(isBoss);
    p->set_difficulty(ToSchema(d));
    Send(ev);
    currentScore = 0;
}

void TavrixEventTrackerImpl::LevelFailed(int levelIdx, bool isBoss, int score, int stars, Difficulty d) {
    auto ev = Build(sessionId);
    auto* p = ev.mutable_level_fail();
    p->set_index(levelIdx);
    p->mutable_score()->set_value(score);
    p->mutable_stars()->set_value(stars);
    p->set_is_boss(isBoss);
    p->set_difficulty(ToSchema(d));
    Send(ev);
    currentScore = 0;
}

void TavrixEventTrackerImpl::QuestComplete(int levelIndex, int taskId) {
    auto ev = Build(sessionId);
    auto* p = ev.mutable_quest_complete();
    p->set_level_index(levelIndex);
    p->set_task_id(taskId);
    Send(ev);
}

// Never returns null: until Init installs the working tracker, or after Reset, callers get one
// that does nothing.
ITavrixEventTracker& TavrixEventTracker::Instance() {
    if (!_instance) _instance = std::make_unique<TavrixEventTrackerEmpty>();
    return *_instance;
}

// Each successful call opens and counts a new session. Without an API client the current tracker
// stays in place.
void TavrixEventTracker::Init() {
    TavrixApi* api = TavrixApi::Instance();
    if (!api) return;
    _instance = std::make_unique<TavrixEventTrackerImpl>(*api);
    _instance->Start();
}

void TavrixEventTracker::Reset() {
    _instance.reset();
}

bool TavrixEventTracker::IsFraudBlocked(const std::string& eventName) {
    if (!PlatformGates::IsFraudBlocked()) return false;
    kit::ZeoLogger::Log(eventName + " event blocked - fraud detection triggered");
    return true;
}

void TavrixEventTracker::GameStart(Difficulty d) {
    if (!IsFraudBlocked("GameStart")) Instance().GameStart(d);
}
void TavrixEventTracker::GameComplete(int score, bool isHighScore, Difficulty d) {
    if (!IsFraudBlocked("GameComplete")) Instance().GameComplete(score, isHighScore, d);
}
void TavrixEventTracker::GameFail(int score, bool isHighScore, Difficulty d) {
    if (!IsFraudBlocked("GameFail")) Instance().GameFail(score, isHighScore, d);
}
void TavrixEventTracker::ReportScore(int score, bool sendImmediately) {
    if (!IsFraudBlocked("ReportScore")) Instance().ReportScore(score, sendImmediately);
}
void TavrixEventTracker::LevelStart(int levelIdx, bool isBoss, Difficulty d) {
    if (!IsFraudBlocked("LevelStart")) Instance().LevelStart(levelIdx, isBoss, d);
}
void TavrixEventTracker::LevelComplete(int levelIdx, bool isBoss, int score, int stars, Difficulty d) {
    if (!IsFraudBlocked("LevelComplete")) Instance().LevelComplete(levelIdx, isBoss, score, stars, d);
}
void TavrixEventTracker::LevelFailed(int levelIdx, bool isBoss, int score, int stars, Difficulty d) {
    if (!IsFraudBlocked("LevelFailed")) Instance().LevelFailed(levelIdx, isBoss, score, stars, d);
}
void TavrixEventTracker::QuestComplete(int levelIndex, int taskId) {
    if (!IsFraudBlocked("QuestComplete")) Instance().QuestComplete(levelIndex, taskId);
}

void TavrixEventTrackerInitializer::Setup() {
    _enabled = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("tx_analytics_enabled", true);
}

// The switch is read when the client becomes ready, not when this service starts, and a later
// change to it does not remove an installed tracker.
void TavrixEventTrackerInitializer::StartService() {
    TavrixApi* api = TavrixApi::Instance();
    if (!api) return;
    api->ExecuteWhenInited([this] {
        if (_enabled->Value()) TavrixEventTracker::Init();
    });
}

void TavrixEventTrackerInitializer::Tick() {
    engine::Engine* engine = engine::Engine::Current();
    TavrixEventTracker::Update(engine ? engine->DeltaTime() : 0.0);
}

} // namespace platform

#pragma once

// The platform event tracker: sessions (the previous one's end with its length, this one's start,
// the first ever), game starts and wins and score updates, posted as game events through the API
// client. The static facade drops calls until the working tracker is installed (once the client is
// initialised, when the remote switch "tx_analytics_enabled" allows) and while the fraud block is
// on. Score updates wait for a remote cooldown, except when the challenge limit is first reached.
// Session lengths come from the engine's real-time clock (monotonic), never the calendar. Main
// thread only.

#include "kit/prefs/PlayerPrefsCachedVariable.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

#include <map>
#include <memory>
#include <string>

namespace tavrix::gameapi::events {
class GameEvent;
}

namespace platform {

class TavrixApi;

// The schema's difficulty values.
enum class Difficulty {
    None = 0,
    Easy = 1,
    Medium = 2,
    Hard = 3,
    Expert = 4,
};

class ITavrixEventTracker {
public:
    virtual ~ITavrixEventTracker() = default;
    virtual void GameComplete(int score, bool isHighScore, Difficulty difficulty) = 0;
    virtual void GameFail(int score, bool isHighScore, Difficulty difficulty) = 0;
    virtual void GameStart(Difficulty difficulty) = 0;
    virtual void LevelComplete(int levelIdx, bool isBoss, int score, int stars, Difficulty difficulty) = 0;
    virtual void LevelFailed(int levelIdx, bool isBoss, int score, int stars, Difficulty difficulty) = 0;
    virtual void LevelStart(int levelIdx, bool isBoss, Difficulty difficulty) = 0;
    virtual void Start() = 0;
    virtual void Update(double deltaTime) = 0;
    virtual void ReportScore(int score, bool sendImmediately) = 0;
    virtual void SetChallengeScoreLimit(int limit) = 0;
    virtual void QuestComplete(int levelIndex, int taskId) = 0;
};

class TavrixEventTrackerEmpty final : public ITavrixEventTracker {
public:
    void GameComplete(int, bool, Difficulty) override {}
    void GameFail(int, bool, Difficulty) override {}
    void GameStart(Difficulty) override {}
    void LevelComplete(int, bool, int, int, Difficulty) override {}
    void LevelFailed(int, bool, int, int, Difficulty) override {}
    void LevelStart(int, bool, Difficulty) override {}
    void Start() override {}
    void Update(double) override {}
    void ReportScore(int, bool) override {}
    void SetChallengeScoreLimit(int) override {}
    void QuestComplete(int, int) override {}
};

// Session and game counters, kept in the preferences under bare keys.
class PlayerStatsController {
public:
    enum class GameState {
        Start = 0,
        Complete = 1,
        Fail = 2,
    };
    PlayerStatsController();
    kit::PlayerPrefsCachedVariableInt totalSessionsPlayed{"TX_STATS_TOTAL_SESSIONS_PLAYED", 0};
    kit::PlayerPrefsCachedVariableInt totalGamesPlayed{"TX_STATS_TOTAL_GAMES_PLAYED", 0};
    kit::PlayerPrefsCachedVariableInt sessionLength{"TX_SESSION_LENGTH", 0};
    kit::PlayerPrefsCachedVariableString sessiodId{"TX_SESSION_ID", ""};
    double sessionStartTime = 0; // the engine's real time when the counters were made
    // The counter of games in a state at a difficulty ("TX_STATS_TOTAL_GAMES_Start_BY_DIFFICULTY_None").
    kit::PlayerPrefsCachedVariableInt& Games(GameState state, Difficulty difficulty);
    static std::string Key(GameState state, Difficulty difficulty);

private:
    std::map<std::string, std::unique_ptr<kit::PlayerPrefsCachedVariableInt>> _byDifficulty;
};

class TavrixEventTrackerImpl final : public ITavrixEventTracker {
public:
    explicit TavrixEventTrackerImpl(TavrixApi& api);
    void GameComplete(int score, bool isHighScore, Difficulty difficulty) override;
    void GameFail(int score, bool isHighScore, Difficulty difficulty) override;
    void GameStart(Difficulty difficulty) override;
    void LevelComplete(int levelIdx, bool isBoss, int score, int stars, Difficulty difficulty) override;
    void LevelFailed(int levelIdx, bool isBoss, int score, int stars, Difficulty difficulty) override;
    void LevelStart(int levelIdx, bool isBoss, Difficulty difficulty) override;
    void Start() override;
    void Update(double deltaTime) override;
    void ReportScore(int score, bool sendImmediately) override;
    void SetChallengeScoreLimit(int limit) override { challengeLimit = limit; }
    void QuestComplete(int levelIndex, int taskId) override;

    const std::string& SessionId() const { return sessionId; }
    bool IsScoreUpdatePending() const { return needSendScoreUpdate; }

private:
    void TrackScore();
    void Send(const tavrix::gameapi::events::GameEvent& ev);
    tavrix::gameapi::events::GameEvent Build(const std::string& session) const;
    static double Now();

    kit::FirebaseRemoteCachedValue<int> cooldown{"tx_score_update_cooldown", 30};
    std::string sessionId;
    std::string prevSessionId;
    int prevSessionLength = 0;
    int totalSessionsCount = 0;
    PlayerStatsController stats;
    TavrixApi& api;
    bool needSendScoreUpdate = false;
    double timeSinceLastSending = 0;
    int currentScore = 0;
    bool challengeLimitAchivedReported = false;
    int challengeLimit = 0;
};

class TavrixEventTracker {
public:
    static void Init();
    static ITavrixEventTracker& Instance();
    static void Update(double deltaTime) { Instance().Update(deltaTime); }
    static void SetChallengeScoreLimit(int value) { Instance().SetChallengeScoreLimit(value); }
    static void GameStart(Difficulty difficulty);
    static void GameComplete(int score, bool isHighScore, Difficulty difficulty);
    static void GameFail(int score, bool isHighScore, Difficulty difficulty);
    static void ReportScore(int score, bool sendImmediately);
    static void LevelStart(int levelIdx, bool isBoss, Difficulty difficulty);
    static void LevelComplete(int levelIdx, bool isBoss, int score, int stars, Difficulty difficulty);
    static void LevelFailed(int levelIdx, bool isBoss, int score, int stars, Difficulty difficulty);
    static void QuestComplete(int levelIndex, int taskId);
    static bool IsFraudBlocked(const std::string& eventName);
    // Back to the tracker that does nothing (tests; a fresh start).
    static void Reset();

private:
    static inline std::unique_ptr<ITavrixEventTracker> _instance;
};

class TavrixEventTrackerInitializer : public kit::SingletonMonoless<TavrixEventTrackerInitializer> {
protected:
    void Setup() override;
    void StartService() override;
    void Tick() override;

private:
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _enabled;
};

} // namespace platform

#pragma once

// The studio tracker's session and game counters: sessions, games started, and per difficulty the
// games started, completed and failed, with the id and length of the current session. Every counter
// is a cached preference variable (read once, written and saved on change). The session length is
// measured on a monotonic clock, so a change of the device's calendar clock does not bend it.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "studio_sdk/tracker/AnalyticsBackend.h"
#include "studio_sdk/utils/PlayerPrefsCachedVariable.h"

namespace norrel {

class PlayerStatsController {
public:
    enum class GameState {
        Start = 0,
        Complete = 1,
        Fail = 2
    };

    // Seconds on a monotonic clock. Empty: the engine's real time, else the steady clock.
    using MonotonicClock = std::function<double()>;
    explicit PlayerStatsController(MonotonicClock clock = {});

    // One more session and a new random session id (36-character lower-case GUID), returned.
    std::string OnSessionStart();
    // Whole seconds since the controller was made, truncated.
    void UpdateSessionLength();
    // Each returns the count at that difficulty, this game included.
    int OnGameStart(Difficulty difficulty);
    int OnGameComplete(Difficulty difficulty);
    int OnGameFail(Difficulty difficulty);

    int TotalGamesPlayed(Difficulty difficulty);
    int TotalGamesComplete(Difficulty difficulty);
    int TotalGamesFail(Difficulty difficulty);
    int TotalSessionsPlayed() const { return totalSessionsPlayed.Value(); }
    int TotalGames() const { return totalGamesPlayed.Value(); }
    int SessionLengthInSec() const { return sessionLength.Value(); }
    const std::string& SessionId() const { return sessiodId.Text(); }

    // "NORREL_STATS_TOTAL_GAMES_{state}_BY_DIFFICULTY_{difficulty}"
    static std::string CounterKey(GameState state, Difficulty difficulty);

private:
    PlayerPrefsCachedVariableInt& Counter(GameState state, Difficulty difficulty);
    double Now() const;

    MonotonicClock _clock;
    PlayerPrefsCachedVariableInt totalSessionsPlayed{"NORREL_STATS_TOTAL_SESSIONS_PLAYED", 0};
    PlayerPrefsCachedVariableInt totalGamesPlayed{"NORREL_STATS_TOTAL_GAMES_PLAYED", 0};
    std::map<std::string, std::unique_ptr<PlayerPrefsCachedVariableInt>> totalGamesFailedPlayedByDifficulty;
    std::map<std::string, std::unique_ptr<PlayerPrefsCachedVariableInt>> totalGamesCompletePlayedByDifficulty;
    std::map<std::string, std::unique_ptr<PlayerPrefsCachedVariableInt>> totalGamesStartedPlayedByDifficulty;
    PlayerPrefsCachedVariableInt sessionLength{"NORREL_SESSION_LENGTH", 0};
    PlayerPrefsCachedVariableString sessiodId{"NORREL_SESSION_ID", std::string()};
    double sessionStartTime;
};

// A new random GUID in its 36-character hyphenated lower-case form.
std::string NewGuid();

} // namespace norrel

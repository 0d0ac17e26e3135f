/*
 * Keeps the session and game counters in saved preference variables and measures the session on a
 * monotonic clock. A game report turns state and difficulty into a preference key, finds or
 * creates the counter for that key, increments it and returns the new count. The session length is
 * a snapshot: it moves only when UpdateSessionLength runs.
 */
#include "studio_sdk/tracker/PlayerStatsController.h"

#include <chrono>
#include <cmath>
#include <random>

#include "engine/core/Engine.h"

namespace norrel {

std::string NewGuid() {
    // One generator per thread, seeded on that thread's first call, so no lock is needed.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t high = generator(), low = generator();
    // Clears bits 12 to 15 and sets them to 4; they print as the first digit of the third group,
    // as in xxxxxxxx-xxxx-4xxx.
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;   // RFC 4122 variant
    // 32 digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

PlayerStatsController::PlayerStatsController(MonotonicClock clock) : _clock(std::move(clock)) {
    sessionStartTime = Now();
}

double PlayerStatsController::Now() const {
    if (_clock) return _clock();
    if (engine::Engine* engine = engine::Engine::Current()) return engine->RealTime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string PlayerStatsController::CounterKey(GameState state, Difficulty difficulty) {
    // Indexed by the numeric value of GameState, so the order here must follow the enumeration.
    // The words are part of the saved keys: changing one leaves the counts stored under the old
    // key unread.
    static const char* states[] = {"Start", "Complete", "Fail"};
    return std::string("NORREL_STATS_TOTAL_GAMES_") + states[static_cast<int>(state)] + "_BY_DIFFICULTY_" +
           std::string(DifficultyName(difficulty));
}

PlayerPrefsCachedVariableInt& PlayerStatsController::Counter(GameState state, Difficulty difficulty) {
    auto& map = state == GameState::Start      ? totalGamesStartedPlayedByDifficulty
                : state == GameState::Complete ? totalGamesCompletePlayedByDifficulty
                                               : totalGamesFailedPlayedByDifficulty;
    std::string key = CounterKey(state, difficulty);
    auto it = map.find(key);
    // Made on the first use of a key, starting from the saved count or 0; later calls reuse the
    // same object.
    if (it == map.end()) it = map.emplace(key, std::make_unique<PlayerPrefsCachedVariableInt>(key, 0)).first;
    return *it->second;
}

std::string PlayerStatsController::OnSessionStart() {
    totalSessionsPlayed.Inc();
    sessiodId.Set(NewGuid());
    return sessiodId.Text();
}

void PlayerStatsController::UpdateSessionLength() {
    // Truncation drops the started second: 59.9 gives 59.
    sessionLength.Set(static_cast<int>(std::trunc(Now() - sessionStartTime)));
}

int PlayerStatsController::OnGameStart(Difficulty difficulty) {
    // The overall total grows at the start only, so a game that is neither completed nor failed
    // still counts.
    totalGamesPlayed.Inc();
    return Counter(GameState::Start, difficulty).Inc();
}
int PlayerStatsController::OnGameComplete(Difficulty difficulty) {
    return Counter(GameState::Complete, difficulty).Inc();
}
int PlayerStatsController::OnGameFail(Difficulty difficulty) {
    return Counter(GameState::Fail, difficulty).Inc();
}

int PlayerStatsController::TotalGamesPlayed(Difficulty difficulty) {
    return Counter(GameState::Start, difficulty).Value();
}
int PlayerStatsController::TotalGamesComplete(Difficulty difficulty) {
    return Counter(GameState::Complete, difficulty).Value();
}
int PlayerStatsController::TotalGamesFail(Difficulty difficulty) {
    return Counter(GameState::Fail, difficulty).Value();
}

} // namespace norrel

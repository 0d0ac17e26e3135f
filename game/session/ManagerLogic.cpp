/*
 * Keeps the score, moves and clock of one game and passes changes to the status bar, the score
 * tracker and the statistics. InitScoring prepares a deal, StartCountGame marks it as started, and
 * Tick then advances the clock until the game is won. The scoring mode is read from the shared
 * GameSettings flags on each call, so they should stay the same from the start of a deal until its
 * results are stored.
 */
#include "game/session/ManagerLogic.h"

#include "game/session/GameSettings.h"
#include "game/session/StatsSettings.h"

namespace session {

int ManagerLogic::GetSolitaireType() {
    const GameSettings& s = GameSettings::Instance();
    // The flags are tested in order, so Standard wins over Vegas and Vegas over cumulative Vegas
    // if several are set. Vegas with draw three gives 2 + 1 = 3.
    int pair = s.isStandardSet ? 0 : s.isVegasSet ? 2 : s.isCumulativeVegasSet ? 4 : -1;
    if (pair < 0) return 0;
    return pair + (s.isOneCardSet ? 0 : 1);
}

int ManagerLogic::TimeBonus(double seconds) {
    // A game won within its first second (or a clock that never ran) shows 0 s: no bonus rather
    // than a division by zero.
    if (!(seconds >= 1.0)) return 0;
    // The fraction is cut off, not rounded: 120 seconds give 83.33, so a bonus of 83.
    float inverse = 1.0f / static_cast<float>(seconds);
    return static_cast<int>(inverse * 10000.0f);
}

void ManagerLogic::InitScoring() {
    GameSettings& s = GameSettings::Instance();
    moves = 0;
    timer = 0;
    score = 0;
    // Cumulative Vegas carries on from the total of the current draw mode, which
    // SetStopStatsAndSetting later replaces.
    if (!s.isStandardSet && !s.isVegasSet && s.isCumulativeVegasSet) score = s.CumulativeVegasTotal();
    // Adding nothing still shows and reports the starting score.
    if (!s.isStandardSet) AddScore(0);
    scoreIncreaseTimer.Clear();
    hintTimer.Clear();
    isAllowBlinkHint = true;
    // Lets StartCountGame count the new deal as a played game, and holds the clock in Tick until
    // then.
    s.isGameStarted = false;
    isGameWin = false;
    isAllowAutoComplete = true;
    isAllowFinish = true;
}

void ManagerLogic::AddScore(int value) {
    score += value;
    // A Standard score of 1 with a penalty of 2 ends at 0, while the Vegas modes may go below
    // zero.
    if (GameSettings::Instance().isStandardSet && score < 0) score = 0;
    SetScore(score);
}

void ManagerLogic::SetScore(int value) {
    score = value;
    if (_bar) _bar->SetScore(score);
    _tracker->ReportScore(score, false);
}

void ManagerLogic::SetBeginTimer(int seconds) {
    timer = seconds;
    if (_bar) _bar->SetTime(seconds);
}

void ManagerLogic::SetBeginMove(int count) {
    moves = count;
    if (_bar) _bar->SetMove(moves);
}

void ManagerLogic::AddMoves() {
    ++moves;
    if (_bar) _bar->SetMove(moves);
}

void ManagerLogic::StartCountGame() {
    hintTimer.Clear();
    isAllowBlinkHint = true;
    GameSettings& s = GameSettings::Instance();
    // Later actions of the same deal skip this block, so gamesPlayed rises once per deal.
    if (!s.isGameStarted) {
        s.isGameStarted = true;
        StatsSettings::Instance().UpdateStats(GetSolitaireType(), StatsType::gamesPlayed, 1);
    }
}

bool ManagerLogic::Tick(double dt) {
    GameSettings& s = GameSettings::Instance();
    if (!s.isGameStarted || isGameWin) return false;
    int before = static_cast<int>(timer);
    timer += dt;
    // The bar is updated only when the whole second changes: going from 4.98 to 5.01 shows 5,
    // going from 5.01 to 5.04 shows nothing new.
    if (_bar && static_cast<int>(timer) != before) _bar->SetTime(static_cast<int>(timer));
    // The mode is tested first, so the penalty timer does not advance outside Standard.
    if (s.isStandardSet && scoreIncreaseTimer.Tick(dt)) AddScore(SCORE_TIME_DECREASE);
    return hintTimer.Tick(dt);
}

void ManagerLogic::SetStopStatsAndSetting() {
    GameSettings& s = GameSettings::Instance();
    s.isGameWon = isGameWin;
    // Assigned, not added, because the score already includes the old total: starting at 40 and
    // gaining 15 stores 55.
    if (!s.isStandardSet && !s.isVegasSet && s.isCumulativeVegasSet) s.CumulativeVegasTotal() = score;
}

// Relies on isGameWin being final. Current streaks are passed as steps, plus one or minus the
// present value, while the longest streak is passed as a whole value.
void ManagerLogic::SetStatsStreak() {
    StatsSettings& stats = StatsSettings::Instance();
    int t = GetSolitaireType();
    if (isGameWin) {
        stats.UpdateStats(t, StatsType::currentWinningStreak, 1);
        stats.UpdateStats(t, StatsType::currentLosingStreak, -stats.Get(t, StatsType::currentLosingStreak));
        // Read after the update above, so this win is included in the comparison.
        int current = stats.Get(t, StatsType::currentWinningStreak);
        if (current > stats.Get(t, StatsType::maxWinningStreak))
            stats.UpdateStats(t, StatsType::maxWinningStreak, current);
    } else {
        stats.UpdateStats(t, StatsType::currentLosingStreak, 1);
        stats.UpdateStats(t, StatsType::currentWinningStreak, -stats.Get(t, StatsType::currentWinningStreak));
    }
}

void ManagerLogic::SetStatsScoreAndTime(int finalScore, int time, int moveCount) {
    StatsSettings& stats = StatsSettings::Instance();
    int t = GetSolitaireType();
    stats.UpdateStats(t, StatsType::gamesWon, 1);
    if (finalScore > stats.Get(t, StatsType::topScore)) stats.UpdateStats(t, StatsType::topScore, finalScore);
    int shortest = stats.Get(t, StatsType::shortestTime);
    // Zero means no time recorded yet, so a first win in 95 seconds is stored; after that 120 is
    // ignored and 80 replaces it. The move count below works the same way.
    if (shortest == 0 || shortest > time) stats.UpdateStats(t, StatsType::shortestTime, time);
    int fewest = stats.Get(t, StatsType::moves);
    if (fewest == 0 || fewest > moveCount) stats.UpdateStats(t, StatsType::moves, moveCount);
}

bool ManagerLogic::HasDeckTurn() const {
    const GameSettings& s = GameSettings::Instance();
    bool cumulative = !s.isStandardSet && !s.isVegasSet && s.isCumulativeVegasSet;
    // With a limit of 2, counts 0 and 1 allow another turn and 2 does not; with the cumulative
    // limit of 0, even a count of 0 is refused.
    return s.countDeckTurn < (cumulative ? DECK_TURN_LIMIT_VEGAS_CUMULATIVE : DECK_TURN_LIMIT);
}

} // namespace session

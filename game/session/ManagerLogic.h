#pragma once

// The score keeper of one game: score, moves and clock, the Standard time penalty and the hint
// timer, the recycle allowance and the statistics of a game's start and win.

#include "game/session/SessionPorts.h"
#include "game/ui/fx/Timer.h"

namespace session {

// What the score keeper shows (the HUD's status bar).
class IStatusBar {
public:
    virtual ~IStatusBar() = default;
    virtual void SetScore(int score) = 0;
    virtual void SetTime(int seconds) = 0;
    virtual void SetMove(int moves) = 0;
};

class ManagerLogic {
public:
    static constexpr int SCORE_TIME_DECREASE = -2;
    static constexpr double SCORE_TIME = 10.0;
    static constexpr double HINT_TIME = 10.0;
    static constexpr int DECK_TURN_LIMIT = 2;
    static constexpr int DECK_TURN_LIMIT_VEGAS_CUMULATIVE = 0;

    ManagerLogic(IEventTracker& tracker, IStatusBar* bar) : _tracker(&tracker), _bar(bar) {}
    void SetStatusBar(IStatusBar* bar) { _bar = bar; }

    int moves = 0;
    double timer = 0;
    int score = 0;
    gameui::Timer scoreIncreaseTimer{SCORE_TIME};
    gameui::Timer hintTimer{HINT_TIME};
    bool isGameWin = false;
    bool isAllowBlinkHint = true;
    bool isAllowAutoComplete = true;
    bool isAllowFinish = true;

    // 0/1 Standard, 2/3 Vegas, 4/5 cumulative Vegas (draw one / draw three); 0 with no scoring flag.
    static int GetSolitaireType();
    static int GetGameTypeIndex() { return GetSolitaireType(); }
    // The win's time bonus: the integer part of 10000 / seconds; 0 for a clock that shows no time.
    static int TimeBonus(double seconds);

    void InitScoring();
    // Adds, keeps Standard at 0 or above, shows and reports the score.
    void AddScore(int value);
    // Sets the score (shown and reported like every change), without the floor.
    void SetScore(int value);
    void SetBeginTimer(int seconds);
    void SetBeginMove(int count);
    void AddMoves();
    // Re-arms the automatic hint; the first counted action of a deal starts the game.
    void StartCountGame();
    // One frame of play: clock, Standard penalty. True when the hint timer fired.
    bool Tick(double dt);
    void SetStopStatsAndSetting();
    void SetStatsStreak();
    void SetStatsScoreAndTime(int score, int time, int moves);
    bool HasDeckTurn() const;

private:
    IEventTracker* _tracker;
    IStatusBar* _bar;
};

} // namespace session

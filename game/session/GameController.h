#pragma once

// The controller of the game scene (StageManager): it owns the deal in play (rules model, command
// builder, undo history, score keeper), turns the player's taps, drops, stock presses and buttons into
// commands, records every counted action for resume, runs the clock, the automatic hint, the
// auto-complete and win checks, the win sequence and the other ends of a game, hints and the
// solution replay, and rebuilds a stored game from its deal.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/rules/CommandBuilder.h"
#include "game/rules/SolutionAsset.h"
#include "game/rules/Solitaire.h"
#include "game/session/BoardView.h"
#include "game/session/CommandPlayers.h"
#include "game/session/ContinueModeGame.h"
#include "game/session/GameHud.h"
#include "game/session/ManagerLogic.h"
#include "game/session/SessionPorts.h"

namespace session {

class GameFlowDispatcher;
class DebugGame;

// Choices of one run that override the stored settings for the next new game.
struct GameOptions {
    std::optional<bool> isOneCardSet;       // the draw mode
    std::optional<int> dealIndex;           // the library deal of the draw mode
    std::optional<game::DealPair> dealPair; // a given deal (tests)
    std::optional<uint64_t> seed;           // the random source of deal choices and taps
};

// The deal library of a draw mode, read once per run (the calendar draws its days from it too).
const game::SolutionAsset& DealLibrary(engine::Engine& engine, bool isOneCardSet);

class GameController : public engine::Component, public ICardActions, public game::IManagerBaseCommands {
public:
    static constexpr double kCheckDelay = 0.5;
    static constexpr double kSolutionDealWait = 1.6;

    void Setup(BoardView& board, ContinueModeGame& resume, CommandListUpdater& listPlayer,
               const SessionServices& services, IGameHud* hud, GameOptions options);
    void SetFlow(GameFlowDispatcher* flow) { _flow = flow; }
    // The consistency harness, when the scene holds one; restarted at every deal and restart.
    void SetDebugGame(DebugGame* debug) { _debug = debug; }
    // Plays all but the last five steps of the deal's solution at once, with undo (test scenes).
    void OnComplete80();

    // The game flow's entries.
    void OnNewGame();
    void OnRestartGame();
    void OnPause() {}

    // ICardActions
    void OnClickCard(int id, int parent_id) override;
    void OnDropCard(int id, int parent_id, const std::vector<int>& near_ids) override;
    void OnClickDeck() override;
    void OnTurnDeck() override;
    void OnClickAnywhere() override;
    void OnAutoCompleteCard(int id, int parent_id) override;

    // The HUD's actions.
    void OnNewGamePressed();
    void OnRestartPressed();
    void OnUndoPressed();
    void OnHintsPressed();
    void OnSolutionPressed();
    void OnExitSolution();
    void OnNoUsefulHintsPressed();
    void OnBackToMenuPressed();
    void OnDailyChallengePressed() { BreakToCalendar(); }
    void OnAuto();
    // The replay's pause, play and speed (1 to 3).
    void SetSolutionPaused(bool paused);
    void SetSolutionSpeed(int speed);
    void GeneralRestartGame();
    void ResetAllowAutoComplete(bool allow) { _logic->isAllowAutoComplete = allow; }
    void OnSolutionNewGame();
    void OnSolutionRestart();

    // IManagerBaseCommands (the model half of the commands)
    void Move(int idFrom, int idTo) override;
    void TurnCard(int id) override;
    void ShiftDeck() override;
    void UndoShiftDeck() override;
    void ReverseDeck(bool isOpenCard) override;
    void Score(int score) override;
    void SetThronCardMove(int id, bool isMoved) override;
    void SetCommunityCardMove(int id, bool isMoved) override;

    // The state of the game in play.
    bool HasGame() const { return _solitaire != nullptr; }
    game::Solitaire* GetSolitaire() const { return _solitaire.get(); }
    ManagerLogic& GetManagerLogic() { return *_logic; }
    const DealInMatch& Deal() const { return _deal; }
    bool HasHint() const;
    bool IsBestTime() const { return _isBestTime; }
    bool IsRestoring() const { return _restoring; }
    bool WasResumed() const { return _resumed; }
    // The game is ready for the player's actions (dealt, loaded, not rebuilding).
    bool IsReady() const;
    std::size_t UndoCount() const { return _executor.Count(); }
    // The steps played since the deal (the resume's step list).
    const DataCardResumeGroup& Steps() const { return _resume->Steps(); }
    // Raised when a game has ended and its end was reported (true for a win).
    engine::Event<bool> GameEnded{"GameEnded"};

protected:
    void Update() override;

private:
    engine::Routine DealSetup();
    engine::Routine Delayed(double seconds, int what);
    engine::Routine SolutionReplay();
    engine::Routine VisibleButtonCompleteRoutine();
    bool InitSolitaire();
    void BuildModel(const game::ParsedDeal& parsed);
    bool Restore(const StoredGame& stored);
    bool ReplayStep(const DataCardResume& step);
    void NewGameFlow();
    void ResetActivity();
    void OnGameCompleted();
    void OnCardDance();
    void OnGameCompletedAction();
    void OnWinDealGame();
    void ShowCalendarResult();
    void BreakToCalendar();
    void PlayMove(int id, int destination, int parentId);
    void AfterCountedAction();
    void SetDeckImage();
    void SaveProgress();
    void RestartDebugGame();
    bool ActsOnModel() const;
    bool ParentOpen(int parentId) const;
    void ShowMenuResult();
    void Speed(SmoothMovementManager::Speed speed) { _board->movementManager.SetMovingSpeed(speed); }

    BoardView* _board = nullptr;
    ContinueModeGame* _resume = nullptr;
    CommandListUpdater* _listPlayer = nullptr;
    GameFlowDispatcher* _flow = nullptr;
    DebugGame* _debug = nullptr;
    SessionServices _services;
    IGameHud* _hud = nullptr;
    NoHud _noHud;
    GameOptions _options;
    game::Random _random;

    std::unique_ptr<game::Solitaire> _solitaire;
    std::unique_ptr<game::CommandBuilder> _builder;
    CommandExecutor _executor;
    std::unique_ptr<ManagerLogic> _logic;
    DealInMatch _deal;
    std::vector<std::vector<std::string>> _dealContract;
    bool _isWinLastGame = false;
    bool _isBestTime = false;
    bool _restoring = false;
    bool _resumed = false;
    bool _solutionPlaying = false;
    bool _setupPending = false;
    engine::RoutineHandle _setup;
    static inline bool isFirstInitFixed = false;
};

} // namespace session

#pragma once

// The game flow of the scene: menu, game, calendar or settings; new games and restarts go through
// it, and each raises the studio SDK's game-started event. The first game of the scene starts
// 500 ms after the dispatcher does.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "game/session/SessionPorts.h"

namespace session {

class GameController;

enum class TX_SolitaireState {
    None = 0,
    Menu = 1,
    Game = 2,
    Calendar = 3,
    Settings = 4
};

const char* StateName(TX_SolitaireState state);

class GameFlowDispatcher : public engine::Component {
public:
    static constexpr double kFirstGameDelay = 0.5;

    void Setup(GameController& stageManager, IGameEvent& gameStarted);
    // What the screens open when the controller sends the player to the menu or the calendar.
    void SetWindows(std::function<void()> showMenu, std::function<void()> showCalendar);
    TX_SolitaireState State() const { return _state; }

    void FromMenuToGame();
    void FromMenuToSettings();
    void FromMenuToCalendar();
    void FromSettingsToGame();
    void FromSettingsToGameNoChanges() { SetState(TX_SolitaireState::Game); }
    void FromManagerToNewGame();
    void FromManagerToRestartGame() { RestartGame(); }
    void FromManagerToCalendar();
    void FromManagerToMenu();
    void FromManagerToSettings();
    void FromCalendarToGame();
    void GoBack() { SetState(TX_SolitaireState::Game); }

protected:
    void Start() override;

private:
    engine::Routine FirstGame();
    void NewGame();
    void RestartGame();
    void SetState(TX_SolitaireState state);

    GameController* _stageManager = nullptr;
    IGameEvent* _gameStarted = nullptr;
    TX_SolitaireState _state = TX_SolitaireState::None;
    std::function<void()> _showMenu, _showCalendar;
};

} // namespace session

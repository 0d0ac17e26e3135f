/*
 * Moves the player between the menu, game, calendar and settings states and starts games on the
 * way. Transitions adjust the shared GameSettings flags, deal through NewGame where a deal is due
 * and record the result through SetState; a restart leaves the state as it is. Setup has to come
 * before the first deal, because NewGame and RestartGame do nothing while no controller is set.
 */
#include "game/session/GameFlow.h"

#include "game/session/GameController.h"
#include "game/session/GameSettings.h"
#include "kit/log/TXLog.h"

namespace session {

const char* StateName(TX_SolitaireState state) {
    switch (state) {
    case TX_SolitaireState::None:
        return "None";
    case TX_SolitaireState::Menu:
        return "Menu";
    case TX_SolitaireState::Game:
        return "Game";
    case TX_SolitaireState::Calendar:
        return "Calendar";
    case TX_SolitaireState::Settings:
        return "Settings";
    }
    return "None";
}

// Keeps plain pointers to both arguments, so they must outlive their use by the dispatcher.
void GameFlowDispatcher::Setup(GameController& stageManager, IGameEvent& gameStarted) {
    _stageManager = &stageManager;
    _gameStarted = &gameStarted;
    stageManager.SetFlow(this);
}

void GameFlowDispatcher::SetWindows(std::function<void()> showMenu, std::function<void()> showCalendar) {
    _showMenu = std::move(showMenu);
    _showCalendar = std::move(showCalendar);
}

void GameFlowDispatcher::Start() {
    StartRoutine(FirstGame());
}

engine::Routine GameFlowDispatcher::FirstGame() {
    co_await engine::WaitSeconds(kFirstGameDelay);
    FromMenuToGame();
}

void GameFlowDispatcher::SetState(TX_SolitaireState state) {
    kit::TXLog::Log(std::string("SetState: ") + StateName(state));
    _state = state;
}

void GameFlowDispatcher::NewGame() {
    // One check covers both pointers, since Setup sets them together. The event is raised after
    // the controller has handled the call.
    if (!_stageManager) return;
    _stageManager->OnNewGame();
    _gameStarted->Raise();
}

void GameFlowDispatcher::RestartGame() {
    if (!_stageManager) return;
    _stageManager->OnRestartGame();
    _gameStarted->Raise();
}

void GameFlowDispatcher::FromMenuToGame() {
    GameSettings& s = GameSettings::Instance();
    s.isMenu = false;
    // A game already under way is resumed, not dealt over. This also covers the delayed first
    // game: if play has begun during the wait, no second deal follows.
    if (!s.isGameStarted) NewGame();
    SetState(TX_SolitaireState::Game);
}

void GameFlowDispatcher::FromMenuToSettings() {
    GameSettings::Instance().isMenu = true;
    SetState(TX_SolitaireState::Settings);
}

void GameFlowDispatcher::FromMenuToCalendar() {
    GameSettings::Instance().isMenu = false;
    SetState(TX_SolitaireState::Calendar);
}

void GameFlowDispatcher::FromSettingsToGame() {
    GameSettings& s = GameSettings::Instance();
    if (s.isCriticalChanges) {
        // Cleared before dealing, so one change of options costs the player one game, and the next
        // return from settings keeps the deal.
        s.isCriticalChanges = false;
        NewGame();
    }
    SetState(TX_SolitaireState::Game);
}

void GameFlowDispatcher::FromManagerToNewGame() {
    NewGame();
    SetState(TX_SolitaireState::Game);
}

void GameFlowDispatcher::FromManagerToMenu() {
    GameSettings::Instance().isMenu = true;
    if (_showMenu) _showMenu();
    SetState(TX_SolitaireState::Menu);
}

void GameFlowDispatcher::FromManagerToCalendar() {
    if (_showCalendar) _showCalendar();
    SetState(TX_SolitaireState::Calendar);
}

void GameFlowDispatcher::FromManagerToSettings() {
    GameSettings::Instance().isMenu = false;
    SetState(TX_SolitaireState::Settings);
}

void GameFlowDispatcher::FromCalendarToGame() {
    GameSettings& s = GameSettings::Instance();
    // The earlier game no longer counts as started, and the calendar flag must be set before
    // NewGame so that the controller deals with it in place.
    s.isGameStarted = false;
    s.isCalendarGame = true;
    NewGame();
    SetState(TX_SolitaireState::Game);
}

} // namespace session

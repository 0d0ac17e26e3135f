/*
 * Keeps the steps of the running game and the gate that decides whether they are saved. With a
 * stored game Awake leaves the gate closed for whoever restores it; otherwise a routine opens it
 * after two seconds.
 */
#include "game/session/ContinueModeGame.h"

#include "game/session/GameSettings.h"

namespace session {

void ContinueModeGame::Awake() {
    _stored = ResumeStore::Load(&_corrupt);
    if (_stored) {
        _isDataInMatch = true;
        return;
    }
    StartRoutine(NewGameWait());
}

engine::Routine ContinueModeGame::NewGameWait() {
    co_await engine::WaitSeconds(kNewGameWait);
    _loadSuccess = true;
    _steps.dataCardResumes.clear();
}

void ContinueModeGame::RestoreDone() {
    _stored.reset();
    _isDataInMatch = false;
}

void ContinueModeGame::AddDataStep(int id, int bestPlaceId, int parentID, bool isOpen) {
    _steps.dataCardResumes.push_back({id, bestPlaceId, parentID, isOpen});
}

void ContinueModeGame::UndoCardInMatch() {
    if (!_steps.dataCardResumes.empty()) _steps.dataCardResumes.pop_back();
}

void ContinueModeGame::Save(const DealInMatch& deal, const game::Board& board, const StatusInMatch& status) {
    // While the gate is closed nothing is written, so a half-restored game cannot replace the
    // stored one.
    if (!_loadSuccess) return;
    ResumeStore::Save(deal, _steps, board, status);
}

void ContinueModeGame::ClearAllDataCard(bool resetGameData) {
    if (resetGameData) {
        GameSettings::Instance().calendarData = {};
        PlayerPrefAPI::Set();
    }
    _steps.dataCardResumes.clear();
    ResumeStore::Clear();
    _loadSuccess = true;
    _isDataInMatch = false;
    // Callers holding a reference into the stored game lose it here.
    _stored.reset();
}

} // namespace session

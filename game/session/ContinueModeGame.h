#pragma once

// The game in progress across runs: the load gate the commands and the board obey, the steps played
// since the deal, and the stored game read when the scene starts. Every counted action stores the
// records (ResumeRecords.h) with the store saved at once.

#include <optional>

#include "engine/core/Engine.h"
#include "game/session/ResumeRecords.h"

namespace session {

class ContinueModeGame : public engine::Component {
public:
    static constexpr double kNewGameWait = 2.0;

    bool LoadSuccess() const { return _loadSuccess; }
    void SetLoadSuccess(bool value) { _loadSuccess = value; }
    bool HasDataInMatch() const { return _isDataInMatch; }
    // The stored game read at the start of the scene (none when there was none or it was corrupt).
    const std::optional<StoredGame>& Stored() const { return _stored; }
    bool StoredWasCorrupt() const { return _corrupt; }
    // A restore has completed (or was given up): the stored game is no longer pending.
    void RestoreDone();

    DataCardResumeGroup& Steps() { return _steps; }
    const DataCardResumeGroup& Steps() const { return _steps; }
    void AddDataStep(int id, int bestPlaceId, int parentID, bool isOpen);
    void UndoCardInMatch();
    // Stores steps, position, status and deal, when the gate is open.
    void Save(const DealInMatch& deal, const game::Board& board, const StatusInMatch& status);
    // Forgets the game in progress; with resetGameData also the deal of the settings (the next new
    // game draws another).
    void ClearAllDataCard(bool resetGameData);

protected:
    void Awake() override;

private:
    engine::Routine NewGameWait();

    bool _loadSuccess = false;
    bool _isDataInMatch = false;
    bool _corrupt = false;
    std::optional<StoredGame> _stored;
    DataCardResumeGroup _steps;
};

} // namespace session

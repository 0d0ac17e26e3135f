#pragma once

// The statistics screen: for each of the six game types the games played and won, the win rate,
// the best score, the shortest winning time and the streaks, with a reset behind a dialog, and
// the daily challenge's totals (days won, months of ten won days). Main thread only.

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "game/screens/PopUpManager.h"

namespace screens {

// Win rate in whole percent, computed in integers (97 of 97 is 100); none when it cannot be
// computed (no game played, or more won than played: a damaged record).
std::optional<int> WinRate(int played, int won);

class StatsScreen {
public:
    // Builds the screen (hidden) under the window stack's holder.
    void Build(engine::Engine& engine, PopUpManager& windows);
    // Recounts the win rates and shows the screen.
    void Open();
    // Recounts and redraws.
    void Init();

    engine::GameObject* Window() const { return _window; }
    // The text of a cell: row = game type 0..5, column = "Played", "Won", "WinRate", "TopScore",
    // "ShortestTime", "Streak", "LosingStreak", "MaxStreak".
    std::string Cell(int row, const std::string& column) const;

private:
    engine::Engine* _engine = nullptr;
    PopUpManager* _windows = nullptr;
    engine::GameObject* _window = nullptr;
};

} // namespace screens

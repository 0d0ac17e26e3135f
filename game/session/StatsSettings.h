#pragma once

// The statistics of the six game types (Standard, Vegas, cumulative Vegas, each in draw one and draw
// three), kept under the preferences key "StatsGame".

#include <array>
#include <string>

namespace session {

enum class StatsType {
    moves = 0,
    topScore = 1,
    gamesPlayed = 2,
    gamesWon = 3,
    winRate = 4,
    shortestTime = 5,
    currentWinningStreak = 6,
    currentLosingStreak = 7,
    maxWinningStreak = 8
};

class StatsSettings {
public:
    static constexpr int kGameTypes = 6;
    static constexpr const char* kKey = "StatsGame";
    using Row = std::array<int, kGameTypes>;

    // The statistics of the run, loaded on first use.
    static StatsSettings& Instance();

    // Replaces or adds value (by the kind of statistic) and saves.
    void UpdateStats(int position, StatsType type, int value);
    int Get(int position, StatsType type) const;
    void ResetAllStats();
    // Reads the stored record; a record that cannot be read is replaced by a reset one (logged).
    void Load();
    void Save();
    int GetGamesWonTotal() const;

private:
    std::array<Row, 9> _rows{};
};

} // namespace session

/*
 * Keeps a table of nine statistics by six game types in memory and mirrors it in the preferences
 * as one string. UpdateStats and ResetAllStats change the table and write the whole of it back
 * through Save, while Load fills it from the stored text or falls back to a reset. The stored form
 * is JSON within JSON: an outer record of nine strings, each of them a record with a list of six
 * integers.
 */
#include "game/session/StatsSettings.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"

namespace session {

namespace {

struct IntArray {
    std::vector<int> private_ad;
};
TX_JSON_RECORD(IntArray, private_ad)

struct StatsData {
    std::string movesData, topScoreData, gamesPlayedData, gamesWonData, winRateData, shortestTimeData,
        currentWinningStreakData, currentLosingStreakData, maxWinningStreakData;
};
TX_JSON_RECORD(StatsData, movesData, topScoreData, gamesPlayedData, gamesWonData, winRateData, shortestTimeData,
               currentWinningStreakData, currentLosingStreakData, maxWinningStreakData)

std::array<std::string*, 9> Members(StatsData& d) {
    // The order must follow the numbers of StatsType, because Load and Save pair position k with
    // _rows[k]. The pointers are good only while d lives.
    return {&d.movesData,           &d.topScoreData,     &d.gamesPlayedData,          &d.gamesWonData,
            &d.winRateData,         &d.shortestTimeData, &d.currentWinningStreakData, &d.currentLosingStreakData,
            &d.maxWinningStreakData};
}

// True when a new value overwrites the stored one. The four counters listed here are added to
// instead, so taking a streak of 3 back to zero needs an update of -3.
bool IsReplaced(StatsType type) {
    switch (type) {
    case StatsType::gamesPlayed:
    case StatsType::gamesWon:
    case StatsType::currentWinningStreak:
    case StatsType::currentLosingStreak:
        return false;
    default:
        return true;
    }
}

} // namespace

StatsSettings& StatsSettings::Instance() {
    static StatsSettings stats = [] {
        StatsSettings s;
        s.Load();
        return s;
    }();
    return stats;
}

void StatsSettings::UpdateStats(int position, StatsType type, int value) {
    int index = static_cast<int>(type);
    if (index < 0 || index > 8 || position < 0 || position >= kGameTypes) return;
    if (type == StatsType::currentWinningStreak) engine::Log::Info("Current Winning");
    int& cell = _rows[index][position];
    cell = IsReplaced(type) ? value : cell + value;
    Save();
}

int StatsSettings::Get(int position, StatsType type) const {
    int index = static_cast<int>(type);
    if (index < 0 || index > 8 || position < 0 || position >= kGameTypes) return 0;
    return _rows[index][position];
}

void StatsSettings::ResetAllStats() {
    _rows = {};
    // Row 0 is moves, which starts at 9999 while the other eight rows start at zero.
    _rows[0].fill(9999);
    Save();
}

void StatsSettings::Load() {
    std::string text = engine::PlayerPrefs::GetString(kKey);
    if (text.empty()) {
        ResetAllStats();
        return;
    }
    std::optional<StatsData> data = engine::FromJson<StatsData>(text);
    // Rows are gathered here and reach _rows only once all nine have been read, so a bad record
    // cannot leave a half-read table.
    std::array<Row, 9> rows{};
    bool ok = data.has_value();
    if (ok) {
        auto members = Members(*data);
        for (int k = 0; k < 9 && ok; ++k) {
            std::optional<IntArray> array = engine::FromJson<IntArray>(*members[k]);
            if (!array || array->private_ad.size() != kGameTypes) {
                ok = false;
                break;
            }
            for (int t = 0; t < kGameTypes; ++t) rows[k][t] = array->private_ad[t];
        }
    }
    if (!ok) {
        engine::Log::Warning("[StatsSettings] the stored statistics cannot be read; they start again from zero");
        ResetAllStats();
        return;
    }
    _rows = rows;
}

void StatsSettings::Save() {
    StatsData data;
    auto members = Members(data);
    for (int k = 0; k < 9; ++k)
        *members[k] = engine::ToJson(IntArray{std::vector<int>(_rows[k].begin(), _rows[k].end())});
    engine::PlayerPrefs::SetString(kKey, engine::ToJson(data));
}

int StatsSettings::GetGamesWonTotal() const {
    int total = 0;
    for (int v : _rows[static_cast<int>(StatsType::gamesWon)]) total += v;
    return total;
}

} // namespace session

#pragma once

// The player's options, the deal in play and the state of the current run, with the settings
// record that keeps the persistent part under the preferences key "Setting".

#include <array>
#include <string>
#include <vector>

#include "game/ui/layout/OrientationType.h"

namespace session {

class GameSettings {
public:
    // The orientation watcher's setting.
    using OrientationType = gameui::OrientationType;
    enum class MedalType {
        None = 0,
        Bronze = 1,
        Silver = 2,
        Gold = 3
    };

    // The one settings object of the run.
    static GameSettings& Instance();
    // Back to the values the app is built with (tests and the debug data wipe).
    static void ResetToAsset();

    OrientationType orientationType = OrientationType::Auto;
    bool isSoundSet = true;
    bool isStandardSet = true;
    bool isVegasSet = false;
    bool isCumulativeVegasSet = false;
    bool isOneCardSet = false;
    bool isAutoTapMoveSet = true;
    bool isAutoHintSet = true;
    bool isHandSet = false;
    bool isScoreSet = true;
    bool isMoveTimeSet = true;
    bool isEffectSet = true;
    bool randomDeal = true;
    bool isSolutionMode = false;
    bool isAutoCompleteSet = true;
    bool isCongratsScreenSet = true;
    int visualPlayBackgroundSet = 0;
    int visualCardBacksSet = 0;
    int visualCardFacesSet = 1;
    int scoreComulativeVegasOne = 0;
    int scoreComulativeVegasThree = 0;
    int danceCurrentCounter = 0;
    int countDeckTurn = 0;
    std::vector<int> calendarRankLevelUp{5, 15, 25};
    int danceTotalCounter = 31;
    std::string textAssetOneCard = "deals/textAssetOneCard";
    std::string textAssetThreeCards = "deals/textAssetThreeCards";
    std::string deviceUniqueIdentifier;
    std::string playerName;
    int startDay = 1, startMonth = 11, startYear = 2019;
    int cellCurrentDay = 0;
    bool isCalendarGame = false;
    bool isGameWon = false;
    std::array<std::string, 2> calendarData;
    int calendarGameDay = 0, calendarGameMonth = 0, calendarGameYear = 0;
    int calendarTryEarnPoints = 0;
    bool calendarIsOneCardSet = true;
    bool isGameStarted = false;
    bool isMenu = false;
    bool isCriticalChanges = false;

    // The running total of cumulative Vegas of the draw mode in play.
    int& CumulativeVegasTotal() { return isOneCardSet ? scoreComulativeVegasOne : scoreComulativeVegasThree; }
};

// The settings record (PrefMainData) and the raw texts of the game in progress.
class PlayerPrefAPI {
public:
    static constexpr const char* kSettingKey = "Setting";

    // Loads the record into the settings object; the defaults of a first run when there is none,
    // and also (with a log line) when the stored text cannot be read.
    static void Get();
    static void ApplyDefaultGameSettings();
    // Writes the record and saves the store at once.
    static void Set();

    // The record's JSON text of the settings object, and the reading of one (false for a text that
    // is not a settings record; the object is then unchanged).
    static std::string RecordText(const GameSettings& settings);
    static bool ApplyRecordText(const std::string& text, GameSettings& settings);
};

} // namespace session

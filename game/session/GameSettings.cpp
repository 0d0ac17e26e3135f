/*
 * Holds the single settings object and converts its persistent part to and from a JSON record in
 * PlayerPrefs. Get reads the stored text through ApplyRecordText and falls back to
 * ApplyDefaultGameSettings, while Set writes what RecordText produces. RecordPref stands between
 * the object and the text, so a new persistent option needs a field there, an entry in the macro
 * list and a line in both copying functions. Changes to the object reach the store only when Set
 * is called.
 */
#include "game/session/GameSettings.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ui/art/CardArt.h"
#include "kit/remote/FirebaseRemoteConfigController.h"

namespace session {

namespace {

// The stored form of the options. Its members start as false, 0 or empty, unlike those of
// GameSettings, so these are not the game's defaults; ApplyDefaultGameSettings supplies them.
struct RecordPref {
    bool isSoundSet = false;
    bool isStandardSet = false;
    bool isVegasSet = false;
    // Spelled differently from isCumulativeVegasSet in GameSettings; the two copying functions
    // match them up.
    bool isComulativeVegasSet = false;
    bool isOneCardSet = false;
    bool isAutoTapMoveSet = false;
    bool isAutoHintSet = false;
    bool isHandSet = false;
    bool isScoreSet = false;
    bool isMoveTimeSet = false;
    bool isEffectSet = false;
    bool isAutoCompleteSet = false;
    bool isCongratsScreenSet = false;
    int visualPlayBackgroundSet = 0;
    int visualCardBacksSet = 0;
    int visualCardFacesSet = 0;
    int orientationType = 0;
    std::string data1;
    std::string data2;
    int scoreComulativeVegasOne = 0;
    int scoreComulativeVegasThree = 0;
    int countDeckTurn = 0;
    // Statistics live in their own record; these stay empty.
    std::string moves, topScore, gamesPlayed, gamesWon, winRate, shortestTime, currentWinningStreak,
        currentLosingStreak, maxWinningStreak;
    int danceCurrentCounter = 0;
};
TX_JSON_RECORD(RecordPref, isSoundSet, isStandardSet, isVegasSet, isComulativeVegasSet, isOneCardSet, isAutoTapMoveSet,
               isAutoHintSet, isHandSet, isScoreSet, isMoveTimeSet, isEffectSet, isAutoCompleteSet, isCongratsScreenSet,
               visualPlayBackgroundSet, visualCardBacksSet, visualCardFacesSet, orientationType, data1, data2,
               scoreComulativeVegasOne, scoreComulativeVegasThree, countDeckTurn, moves, topScore, gamesPlayed,
               gamesWon, winRate, shortestTime, currentWinningStreak, currentLosingStreak, maxWinningStreak,
               danceCurrentCounter)

struct PrefMainData {
    // Optional, so that a text without settings can be told from one whose options are all off;
    // ApplyRecordText refuses the former.
    std::optional<RecordPref> settings;
};
TX_JSON_RECORD(PrefMainData, settings)

constexpr int kDefaultBackground = 0, kDefaultCardBack = 0, kDefaultCardFace = 1;

// The count itself is already out of range: with five pictures, 0 to 4 pass, while 5 and -1 give
// the fallback and a warning.
int InRange(int value, int count, int fallback) {
    if (value >= 0 && value < count) return value;
    engine::Log::Warning("[PlayerPrefAPI] a stored picture choice " + std::to_string(value) +
                         " is out of range; the default applies");
    return fallback;
}

GameSettings& Object() {
    // Built on the first call and kept until the program ends, so references from Instance stay
    // valid.
    static GameSettings settings;
    return settings;
}

} // namespace

GameSettings& GameSettings::Instance() {
    return Object();
}

void GameSettings::ResetToAsset() {
    // Assigns new values into the existing object instead of replacing it, so references held
    // elsewhere see the reset. The stored record is not touched.
    Object() = GameSettings();
}

// Sets only the fields listed here; others, such as orientationType, isAutoCompleteSet and
// countDeckTurn, keep what the object already holds. Nothing is written to the store.
void PlayerPrefAPI::ApplyDefaultGameSettings() {
    GameSettings& s = GameSettings::Instance();
    // The draw mode of a fresh profile can be chosen remotely; false, passed as the default, means
    // draw three.
    bool oneCard = kit::FirebaseRemoteConfigController::GetValue<bool>("is_one_card_set_default", false);
    engine::Log::Info(std::string("isOneCard = ") + (oneCard ? "True" : "False"));
    s.isSoundSet = true;
    s.isStandardSet = true;
    s.isVegasSet = false;
    s.isCumulativeVegasSet = false;
    s.isOneCardSet = oneCard;
    s.isAutoTapMoveSet = true;
    s.isAutoHintSet = true;
    s.isHandSet = false;
    s.isScoreSet = true;
    s.isMoveTimeSet = true;
    s.isEffectSet = true;
    s.isCongratsScreenSet = true;
    s.visualPlayBackgroundSet = kDefaultBackground;
    s.visualCardFacesSet = kDefaultCardFace;
    s.visualCardBacksSet = kDefaultCardBack;
    s.calendarData = {};
    s.scoreComulativeVegasOne = 0;
    s.scoreComulativeVegasThree = 0;
    s.danceCurrentCounter = 0;
}

// Copies field by field, so an option left out here would be stored with RecordPref's initial
// value and lost on the next load.
std::string PlayerPrefAPI::RecordText(const GameSettings& s) {
    RecordPref r;
    r.isSoundSet = s.isSoundSet;
    r.isStandardSet = s.isStandardSet;
    r.isVegasSet = s.isVegasSet;
    r.isComulativeVegasSet = s.isCumulativeVegasSet;
    r.isOneCardSet = s.isOneCardSet;
    r.isAutoTapMoveSet = s.isAutoTapMoveSet;
    r.isAutoHintSet = s.isAutoHintSet;
    r.isHandSet = s.isHandSet;
    r.isScoreSet = s.isScoreSet;
    r.isMoveTimeSet = s.isMoveTimeSet;
    r.isEffectSet = s.isEffectSet;
    r.isAutoCompleteSet = s.isAutoCompleteSet;
    r.isCongratsScreenSet = s.isCongratsScreenSet;
    r.visualPlayBackgroundSet = s.visualPlayBackgroundSet;
    r.visualCardBacksSet = s.visualCardBacksSet;
    r.visualCardFacesSet = s.visualCardFacesSet;
    // Stored as a plain number, which ApplyRecordText checks before turning it back into the
    // enumeration; renumbering the enumeration would change the meaning of stored records.
    r.orientationType = static_cast<int>(s.orientationType);
    // The two calendar texts travel as data1 and data2, and their order must match the reading
    // side.
    r.data1 = s.calendarData[0];
    r.data2 = s.calendarData[1];
    r.scoreComulativeVegasOne = s.scoreComulativeVegasOne;
    r.scoreComulativeVegasThree = s.scoreComulativeVegasThree;
    r.countDeckTurn = s.countDeckTurn;
    r.danceCurrentCounter = s.danceCurrentCounter;
    return engine::ToJson(PrefMainData{r});
}

bool PlayerPrefAPI::ApplyRecordText(const std::string& text, GameSettings& s) {
    std::optional<PrefMainData> data = engine::FromJson<PrefMainData>(text);
    // Both checks come before the first assignment, which is what leaves the object unchanged on
    // failure.
    if (!data || !data->settings) return false;
    const RecordPref& r = *data->settings;
    s.isSoundSet = r.isSoundSet;
    s.isStandardSet = r.isStandardSet;
    s.isVegasSet = r.isVegasSet;
    s.isCumulativeVegasSet = r.isComulativeVegasSet;
    s.isOneCardSet = r.isOneCardSet;
    s.isAutoTapMoveSet = r.isAutoTapMoveSet;
    s.isAutoHintSet = r.isAutoHintSet;
    s.isHandSet = r.isHandSet;
    s.isScoreSet = r.isScoreSet;
    s.isMoveTimeSet = r.isMoveTimeSet;
    s.isEffectSet = r.isEffectSet;
    s.isAutoCompleteSet = r.isAutoCompleteSet;
    s.isCongratsScreenSet = r.isCongratsScreenSet;
    // Each picker choice indexes its list of pictures: one past the list takes the default.
    s.visualPlayBackgroundSet = InRange(r.visualPlayBackgroundSet, gameui::kBackgroundStyles, kDefaultBackground);
    s.visualCardBacksSet = InRange(r.visualCardBacksSet, gameui::kBackStyles, kDefaultCardBack);
    // The fallback for faces is 1, not 0 as for backgrounds and backs.
    s.visualCardFacesSet = InRange(r.visualCardFacesSet, gameui::kFaceStyles, kDefaultCardFace);
    // A number outside 0 to 2 leaves the current orientation in place, without a warning and
    // without rejecting the rest of the record.
    if (r.orientationType >= 0 && r.orientationType <= 2)
        s.orientationType = static_cast<GameSettings::OrientationType>(r.orientationType);
    s.calendarData = {r.data1, r.data2};
    s.scoreComulativeVegasOne = r.scoreComulativeVegasOne;
    s.scoreComulativeVegasThree = r.scoreComulativeVegasThree;
    s.countDeckTurn = r.countDeckTurn;
    s.danceCurrentCounter = r.danceCurrentCounter;
    return true;
}

void PlayerPrefAPI::Get() {
    // A missing key is the normal first run and is handled without a warning; only an unreadable
    // text is logged. Neither case writes the defaults back, so the key stays as it was until Set
    // runs.
    if (!engine::PlayerPrefs::HasKey(kSettingKey)) {
        ApplyDefaultGameSettings();
        return;
    }
    if (!ApplyRecordText(engine::PlayerPrefs::GetString(kSettingKey), GameSettings::Instance())) {
        engine::Log::Warning("[PlayerPrefAPI] the stored settings record cannot be read; the defaults apply");
        ApplyDefaultGameSettings();
    }
}

void PlayerPrefAPI::Set() {
    engine::PlayerPrefs::SetString(kSettingKey, RecordText(GameSettings::Instance()));
    engine::PlayerPrefs::Save();
}

} // namespace session

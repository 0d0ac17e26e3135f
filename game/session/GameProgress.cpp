/*
 * Prepares the player's profile at start-up and counts launches. InitAll loads the settings record
 * first, then the name and the first calendar date, filling the shared GameSettings object from
 * PlayerPrefs. Values missing from the store are created once and saved, so later starts read back
 * the same id, name and date. The debug wipe reuses the same steps after deleting the keys.
 */
#include "game/session/GameProgress.h"

#include <cstdio>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/WallClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/session/GameSettings.h"
#include "game/session/ResumeRecords.h"
#include "game/session/StatsSettings.h"

namespace session {

using engine::PlayerPrefs;

// The stored id wins; a new one is made only when the stored text is empty, and it is saved at
// once so that the next call returns the same id.
std::string GameProgress::InstallId() {
    std::string id = PlayerPrefs::GetString(kInstallIdKey);
    if (!id.empty()) return id;
    std::random_device device;
    // Four numbers of eight hex digits each make 32 characters, plus one for the terminating zero.
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    id = text;
    PlayerPrefs::SetString(kInstallIdKey, id);
    PlayerPrefs::Save();
    return id;
}

std::string GameProgress::NameOf(const std::string& id) {
    return "ID" + id.substr(0, 10);
}

std::string GameProgress::StartDateText(int year, int month, int day) {
    // January has no earlier month in its own year: 15 January 2024 becomes 2023:12:15, while 15
    // May 2024 becomes 2024:4:15.
    if (month == 1) return std::to_string(year - 1) + ":12:" + std::to_string(day);
    return std::to_string(year) + ":" + std::to_string(month - 1) + ":" + std::to_string(day);
}

void GameProgress::InitPlayerPref() {
    // The load comes first because the lines below reset run fields in the same object.
    PlayerPrefAPI::Get();
    GameSettings& s = GameSettings::Instance();
    s.deviceUniqueIdentifier = InstallId();
    s.isCalendarGame = false;
    s.isGameWon = false;
    s.calendarData = {};
    s.calendarGameDay = s.calendarGameMonth = s.calendarGameYear = 0;
    s.calendarTryEarnPoints = 0;
    s.isGameStarted = false;
    s.isMenu = false;
    s.isCriticalChanges = false;
}

void GameProgress::InitNamePref() {
    // The default name is written only when no name is stored, so a stored name is kept.
    if (!PlayerPrefs::HasKey(kNameKey)) {
        PlayerPrefs::SetString(kNameKey, NameOf(InstallId()));
        PlayerPrefs::Save();
    }
    GameSettings::Instance().playerName = PlayerPrefs::GetString(kNameKey);
}

void GameProgress::InitCalendarPref() {
    if (!PlayerPrefs::HasKey(kStartDateKey)) {
        engine::LocalDateTime today = engine::WallClock::ToLocal(engine::WallClock::UtcNow());
        PlayerPrefs::SetString(kStartDateKey, StartDateText(today.year, today.month, today.day));
        PlayerPrefs::Save();
    }
    std::string text = PlayerPrefs::GetString(kStartDateKey);
    int year = 0, month = 0, day = 0;
    char tail = 0;
    GameSettings& s = GameSettings::Instance();
    // The extra character catches trailing text: 2024:4:15 yields three fields and is accepted,
    // 2024:4:15x yields four and is rejected.
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &year, &month, &day, &tail) == 3 && month >= 1 && month <= 12 &&
        day >= 1 && day <= 31) {
        s.startYear = year;
        s.startMonth = month;
        s.startDay = day;
        return;
    }
    // Unreadable: made again from today.
    engine::Log::Warning("[GameProgress] the stored first calendar date cannot be read; it is made again");
    // Without this deletion the call below would find the same bad text again and never end. With
    // the key gone it writes a well-formed date, so it recurses only once.
    PlayerPrefs::DeleteKey(kStartDateKey);
    InitCalendarPref();
}

void GameProgress::InitAll() {
    InitPlayerPref();
    InitNamePref();
    InitCalendarPref();
}

#ifndef NDEBUG
// The install id is not among the deleted keys, so the default name made again here is the same as
// before.
void GameProgress::Clear() {
    for (const char* key : {PlayerPrefAPI::kSettingKey, StatsSettings::kKey, ResumeStore::kClickCard,
                            ResumeStore::kDataInMatch, ResumeStore::kStatusInMatch, ResumeStore::kDealInMatch, kNameKey,
                            kStartDateKey, "launchCount", "lastShowedDay", "userAccess"})
        PlayerPrefs::DeleteKey(key);
    PlayerPrefs::Save();
    InitNamePref();
    InitPlayerPref();
    // These lines come after InitPlayerPref because it applies the defaults, which would overwrite
    // them; the draw-one and hand options differ from those defaults. They change memory only, and
    // the settings record is not written.
    GameSettings& s = GameSettings::Instance();
    s.isSoundSet = true;
    s.isStandardSet = true;
    s.isVegasSet = false;
    s.isOneCardSet = true;
    s.isAutoTapMoveSet = true;
    s.isAutoHintSet = true;
    s.isHandSet = true;
    s.isScoreSet = true;
    s.isMoveTimeSet = true;
    s.isEffectSet = true;
    s.isCongratsScreenSet = true;
    s.visualPlayBackgroundSet = 0;
    s.visualCardBacksSet = 0;
    s.scoreComulativeVegasOne = 0;
    s.scoreComulativeVegasThree = 0;
    s.danceCurrentCounter = 0;
    s.startDay = 1;
    s.startMonth = 11;
    s.startYear = 2019;
}
#endif

void RateUsCounters::Load() {
    // A missing key leaves the member's initial value, so a first launch counts from 0 and popup
    // access starts as true.
    if (PlayerPrefs::HasKey("launchCount")) gameLaunchTimes = PlayerPrefs::GetInt("launchCount");
    if (PlayerPrefs::HasKey("lastShowedDay")) lastShowedDay = PlayerPrefs::GetInt("lastShowedDay");
    if (PlayerPrefs::HasKey("userAccess")) userAccessNextShow = PlayerPrefs::GetInt("userAccess") == 1;
}

void RateUsCounters::Save() const {
    PlayerPrefs::SetInt("launchCount", gameLaunchTimes);
    PlayerPrefs::SetInt("lastShowedDay", lastShowedDay);
    PlayerPrefs::SetInt("userAccess", userAccessNextShow ? 1 : 0);
}

// Loads before adding, so the stored count carries on: a stored 4 is returned and written back as
// 5, and a first launch gives 1.
RateUsCounters RateUsCounters::CountLaunch() {
    RateUsCounters counters;
    counters.Load();
    ++counters.gameLaunchTimes;
    counters.Save();
    return counters;
}

} // namespace session

#pragma once

// The profile start-up of the game (settings, player name, first calendar date) and the game's
// launch counters for its rate-us popup.

#include <string>

namespace session {

class GameProgress {
public:
    static constexpr const char* kNameKey = "Name";
    static constexpr const char* kStartDateKey = "StartCallendarDate";
    static constexpr const char* kInstallIdKey = "InstallId";

    // Settings record, the install's id, then the run fields reset.
    static void InitPlayerPref();
    static void InitNamePref();
    // The first playable calendar date: the previous month of today (device wall clock), same day.
    static void InitCalendarPref();
    // All three, in this order.
    static void InitAll();
    // A random id made once per install (never a device identifier).
    static std::string InstallId();
    static std::string NameOf(const std::string& id);
    static std::string StartDateText(int year, int month, int day);

#ifndef NDEBUG
    // Debug builds only: forgets the game's own keys (settings, statistics, game in progress,
    // profile, counters) and sets the options of a fresh start in memory.
    static void Clear();
#endif
};

// Launch counters of the game's rate-us popup ("launchCount", "lastShowedDay", "userAccess").
struct RateUsCounters {
    int gameLaunchTimes = 0;
    int lastShowedDay = 0;
    bool userAccessNextShow = true;

    void Load();
    void Save() const;
    // One more launch, stored.
    static RateUsCounters CountLaunch();
};

} // namespace session

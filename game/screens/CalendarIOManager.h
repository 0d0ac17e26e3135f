#pragma once

// The daily challenge's storage and medal arithmetic: one result per calendar day and one deal per
// day in the preferences store under keys built from the date, the months of the tournament list
// and the medal each month earns. Every stored value is checked as it is read: a result other
// than 0, 1 or 2 reads as 0, and a day's deal that cannot be parsed is drawn again. Dates come from
// the device's wall clock (engine/device), which tests set. Main thread only.

#include <array>
#include <compare>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/SolutionAsset.h"
#include "game/session/GameSettings.h"

namespace screens {

using MedalType = session::GameSettings::MedalType;

struct CalendarDate {
    int day = 0;
    int month = 0; // 1..12
    int year = 0;

    // Year, then month, then day.
    auto operator<=>(const CalendarDate& o) const {
        if (year != o.year) return year <=> o.year;
        if (month != o.month) return month <=> o.month;
        return day <=> o.day;
    }
    bool operator==(const CalendarDate&) const = default;
};

// One month of the tournament list.
struct CalendarMonthData {
    int year = -1;
    int month = -1;
    MedalType medal = MedalType::None;
    int earn = -1;  // sum of the month's day results
    int total = -1; // days in the month
};

// What the ranking panel shows.
struct CalendarInfoData {
    MedalType medal = MedalType::None;
    int needToNext = 0;
    int earn = 0;
    int total = 0;
};

// A day's deal with the draw mode its solution was made for.
struct DayChallenge {
    game::DealPair pair;
    bool isOneCardSet = true;
};

// Calendar arithmetic (the proleptic Gregorian calendar).
int DaysInMonth(int month, int year);
// Weekday of a date counted from Monday 0 to Sunday 6.
int WeekdayFromMonday(int day, int month, int year);
// The month after and before, wrapping at the year's ends.
void NextMonth(int& month, int& year);
void PrevMonth(int& month, int& year);
// Today on the device's wall clock, in its time zone.
CalendarDate Today();

class CalendarIOManager {
public:
    static constexpr int kMonthSlots = 31;
    static constexpr int kFirstTournamentMonth = 10, kFirstTournamentYear = 2019;

    // Draws a pre-solved deal of the draw mode for a day that has none.
    using DrawDeal = std::function<game::DealPair(bool isOneCardSet)>;
    // Finds the draw mode of a stored deal whose mode was not stored (true: draw one).
    using ModeOfDeal = std::function<std::optional<bool>(const game::DealPair&)>;

    // thresholds: the medal thresholds per month (Bronze, Silver, Gold), ascending.
    CalendarIOManager(std::vector<int> thresholds, DrawDeal draw, ModeOfDeal modeOf = {});

    // The key of day d of month m of year y: d and m with a leading "0" only below 9 (8 gives
    // "08", 9 gives "9"), then the year: (0, 1, 2025) gives "00012025".
    static std::string CalendarDayKey(int d, int m, int y);

    bool HasMonthRanking(int month, int year) const;
    // The results of the month's days (index day - 1), 31 slots, the rest 0.
    std::array<int, kMonthSlots> LoadMonthRanking(int month, int year) const;
    // Writes one result for every day of the month.
    void SaveMonthRanking(int month, int year, const std::array<int, kMonthSlots>& values) const;
    int GetDayMedal(int day, int month, int year) const;
    // Marks a day won (value) when it has no result yet; the month is written whole. False when the
    // day already had one or the date is not a date.
    bool PutWin(const CalendarDate& date, int value) const;

    static int CountMedals(const std::array<int, kMonthSlots>& values);
    MedalType GetMedalType(int earn, int months) const;
    int MedalToNextType(int earn, int months) const;

    CalendarMonthData CreateTournamentData(int month, int year) const;
    // From October 2019 the first month with a record (never past today's month), then every
    // following month as long as it has one.
    std::vector<CalendarMonthData> InitTournament() const;
    CalendarInfoData GetMonthRankingData(int month, int year, const std::vector<CalendarMonthData>& list) const;
    // The totals of a whole list: earn and days summed, the medal for that many months.
    CalendarInfoData GetGlobalRankingData(const std::vector<CalendarMonthData>& list) const;

    // The deal of a day (day of month from 1): the stored one, else a new one drawn for the current
    // draw mode and stored, so the day always replays the deal it got first.
    DayChallenge GetDayChallenge(int day, int month, int year, bool currentIsOneCardSet) const;

    // The daily totals of the statistics: days won (result exactly 1) and months with at least
    // kTrophyDays of them, from January of startYear to today's month. A start year before
    // kEarliestYear counts from then.
    struct DailyTotals {
        int crowns = 0;
        int trophies = 0;
    };
    static constexpr int kTrophyDays = 10, kEarliestYear = 2016;
    static DailyTotals CountDaily(int startYear, const CalendarDate& today);
    // Forgets every day's result and deal from January of fromYear to today's month (the debug
    // data wipe).
    static void ForgetDays(int fromYear, const CalendarDate& today);

    static bool IsToday(int day, int month, int year);
    // A stored result: 0, 1 or 2; anything else reads as 0.
    static int CheckedResult(int value);

    const std::vector<int>& Thresholds() const { return _thresholds; }

private:
    int MedalStep(int earn, int months) const;

    std::vector<int> _thresholds;
    DrawDeal _draw;
    ModeOfDeal _modeOf;
};

// The medal thresholds of the asset "CalendarSettings" ({"calendarRankLevelUp": [..]}): three
// positive ascending values; anything else gives fallback.
std::vector<int> LoadMedalThresholds(const std::string& assetText, const std::vector<int>& fallback);

} // namespace screens

/*
 * Keeps the calendar's results and deals in the preferences and turns the results into medals. A
 * month counts as recorded once its first slot has a key, which is why a save writes the whole
 * month, zeros included. PutWin loads, changes and saves such a month, and the tournament list is
 * built by walking from one recorded month to the next. A deal is looked up first and drawn only
 * when none can be read, then stored for the next request.
 */
#include "game/screens/CalendarIOManager.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/device/WallClock.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"

namespace screens {

using engine::PlayerPrefs;

namespace {

// Part of the spelling of every stored key, so a change to the padding would leave existing
// results and deals unfound.
std::string TwoDigits(int value) {
    return value < 9 ? "0" + std::to_string(value) : std::to_string(value);
}

// The draw mode of a day's deal is kept beside it: 1 or 3 cards.
std::string ModeKey(const std::string& key) {
    return key + "DM";
}

// Guards the array index in PutWin: a date that passes has a day from 1 to at most 31, so day - 1
// is a slot that SaveMonthRanking really writes. 30 February fails here.
bool IsDate(const CalendarDate& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.month, d.year);
}

struct CalendarSettingsRecord {
    std::vector<int> calendarRankLevelUp;
};
TX_JSON_RECORD(CalendarSettingsRecord, calendarRankLevelUp)

} // namespace

int DaysInMonth(int month, int year) {
    using namespace std::chrono;
    // Gives 0 for a month that does not exist, so the loops over its days do nothing.
    if (month < 1 || month > 12) return 0;
    auto last = year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{unsigned(month)}}};
    return static_cast<int>(unsigned(last.day()));
}

int WeekdayFromMonday(int day, int month, int year) {
    using namespace std::chrono;
    // 1 January 2025 is a Wednesday with c_encoding 3, and (3 + 6) % 7 gives 2, the third column
    // of a week that starts on Monday. The date is not checked here, so the caller must pass a
    // real one.
    weekday w{
        sys_days{std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::day{unsigned(day)}}};
    // c_encoding: Sunday 0 .. Saturday 6.
    return static_cast<int>((w.c_encoding() + 6) % 7);
}

void NextMonth(int& month, int& year) {
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

void PrevMonth(int& month, int& year) {
    if (--month < 1) {
        month = 12;
        --year;
    }
}

CalendarDate Today() {
    engine::LocalDateTime now = engine::WallClock::ToLocal(engine::WallClock::UtcNow());
    return {now.day, now.month, now.year};
}

CalendarIOManager::CalendarIOManager(std::vector<int> thresholds, DrawDeal draw, ModeOfDeal modeOf)
    : _thresholds(std::move(thresholds)), _draw(std::move(draw)), _modeOf(std::move(modeOf)) {}

std::string CalendarIOManager::CalendarDayKey(int d, int m, int y) {
    return TwoDigits(d) + TwoDigits(m) + std::to_string(y);
}

int CalendarIOManager::CheckedResult(int value) {
    return value >= 0 && value <= 2 ? value : 0;
}

// Slot 0 belongs to the first day of the month. Its key exists after any save, even when no day
// was won, so it tells a recorded month from one never saved.
bool CalendarIOManager::HasMonthRanking(int month, int year) const {
    return PlayerPrefs::HasKey(CalendarDayKey(0, month, year));
}

std::array<int, CalendarIOManager::kMonthSlots> CalendarIOManager::LoadMonthRanking(int month, int year) const {
    std::array<int, kMonthSlots> values{};
    int days = DaysInMonth(month, year);
    for (int i = 0; i < days && i < kMonthSlots; ++i)
        values[i] = CheckedResult(PlayerPrefs::GetInt(CalendarDayKey(i, month, year), 0));
    return values;
}

void CalendarIOManager::SaveMonthRanking(int month, int year, const std::array<int, kMonthSlots>& values) const {
    int days = DaysInMonth(month, year);
    for (int i = 0; i < days && i < kMonthSlots; ++i) PlayerPrefs::SetInt(CalendarDayKey(i, month, year), values[i]);
    PlayerPrefs::Save();
}

int CalendarIOManager::GetDayMedal(int day, int month, int year) const {
    if (!HasMonthRanking(month, year) || day < 1) return 0;
    return LoadMonthRanking(month, year)[std::min(day, kMonthSlots) - 1];
}

bool CalendarIOManager::PutWin(const CalendarDate& date, int value) const {
    if (!IsDate(date)) return false;
    std::array<int, kMonthSlots> values = LoadMonthRanking(date.month, date.year);
    // The first result of a day stands: a second win changes nothing, so callers may report the
    // same win more than once.
    if (values[date.day - 1] != 0) return false;
    values[date.day - 1] = CheckedResult(value);
    SaveMonthRanking(date.month, date.year, values);
    return true;
}

// Adds up the results rather than counting days, so a day stored as 2 weighs twice: 1, 2 and 0
// give 3.
int CalendarIOManager::CountMedals(const std::array<int, kMonthSlots>& values) {
    int sum = 0;
    for (int v : values) sum += v;
    return sum;
}

// The number of thresholds reached, each scaled by the months counted. With thresholds 10, 20 and
// 30 over two months the limits are 20, 40 and 60, so 25 earned gives step 1. A value equal to a
// limit has reached it.
int CalendarIOManager::MedalStep(int earn, int months) const {
    for (std::size_t i = 0; i < _thresholds.size(); ++i)
        if (earn < _thresholds[i] * months) return static_cast<int>(i);
    return static_cast<int>(_thresholds.size());
}

MedalType CalendarIOManager::GetMedalType(int earn, int months) const {
    // The thresholds are checked on load, so the step is a medal; a longer list still caps at Gold.
    return static_cast<MedalType>(std::min(MedalStep(earn, months), static_cast<int>(MedalType::Gold)));
}

// What is missing to the next limit, or 0 when the last one is reached. In the same example, 25
// earned over two months is at step 1 and needs 20 * 2 - 25 = 15 more.
int CalendarIOManager::MedalToNextType(int earn, int months) const {
    int i = MedalStep(earn, months);
    if (i >= static_cast<int>(_thresholds.size())) return 0;
    return _thresholds[i] * months - earn;
}

CalendarMonthData CalendarIOManager::CreateTournamentData(int month, int year) const {
    int earn = CountMedals(LoadMonthRanking(month, year));
    return {year, month, GetMedalType(earn, 1), earn, DaysInMonth(month, year)};
}

std::vector<CalendarMonthData> CalendarIOManager::InitTournament() const {
    std::vector<CalendarMonthData> list;
    CalendarDate today = Today();
    int month = kFirstTournamentMonth, year = kFirstTournamentYear;
    auto notPastToday = [&] { return year < today.year || (year == today.year && month <= today.month); };
    while (notPastToday() && !HasMonthRanking(month, year)) NextMonth(month, year);
    if (!notPastToday()) return list;
    // The list has no gaps: it ends at the first month without a record, even if later months have
    // one.
    while (HasMonthRanking(month, year)) {
        list.push_back(CreateTournamentData(month, year));
        NextMonth(month, year);
    }
    return list;
}

CalendarInfoData CalendarIOManager::GetMonthRankingData(int month, int year,
                                                        const std::vector<CalendarMonthData>& list) const {
    CalendarMonthData data;
    for (const CalendarMonthData& entry : list)
        if (entry.year == year && entry.month == month) data = entry;
    return {data.medal, MedalToNextType(data.earn, 1), data.earn, data.total};
}

CalendarInfoData CalendarIOManager::GetGlobalRankingData(const std::vector<CalendarMonthData>& list) const {
    int earn = 0, total = 0, months = static_cast<int>(list.size());
    for (const CalendarMonthData& entry : list) {
        earn += entry.earn;
        total += entry.total;
    }
    return {GetMedalType(earn, months), MedalToNextType(earn, months), earn, total};
}

DayChallenge CalendarIOManager::GetDayChallenge(int day, int month, int year, bool currentIsOneCardSet) const {
    std::string key = CalendarDayKey(day, month, year);
    std::string deck = key + "D1", solution = key + "D2";
    if (PlayerPrefs::HasKey(deck) && PlayerPrefs::HasKey(solution)) {
        DayChallenge stored{{PlayerPrefs::GetString(deck), PlayerPrefs::GetString(solution)}, currentIsOneCardSet};
        // Only a deal that parses is replayed. One that does not falls through to the drawing
        // below, which overwrites it under the same keys.
        if (game::ParseDeal(stored.pair).Ok()) {
            // A missing or unknown mode is looked up through _modeOf, and a find is stored so that
            // the search runs once. If nothing is found, the current mode is returned without
            // being stored, and the next request searches again.
            int mode = PlayerPrefs::GetInt(ModeKey(key), 0);
            if (mode == 1 || mode == 3) {
                stored.isOneCardSet = mode == 1;
            } else if (std::optional<bool> found = _modeOf ? _modeOf(stored.pair) : std::nullopt) {
                stored.isOneCardSet = *found;
                PlayerPrefs::SetInt(ModeKey(key), *found ? 1 : 3);
                PlayerPrefs::Save();
            }
            return stored;
        }
        engine::Log::Warning("[CalendarIOManager] the stored deal of " + key + " cannot be read; another is drawn");
    }
    DayChallenge drawn{_draw ? _draw(currentIsOneCardSet) : game::DealPair{}, currentIsOneCardSet};
    // An empty draw is returned but not stored, so the day stays without a deal and a later
    // request can draw one.
    if (drawn.pair[0].empty()) return drawn;
    PlayerPrefs::SetString(deck, drawn.pair[0]);
    PlayerPrefs::SetString(solution, drawn.pair[1]);
    PlayerPrefs::SetInt(ModeKey(key), currentIsOneCardSet ? 1 : 3);
    PlayerPrefs::Save();
    return drawn;
}

namespace {

// Every month from January of fromYear (not before the earliest year) to today's month.
template <typename F>
void ForEachMonth(int fromYear, const CalendarDate& today, F each) {
    // Starts in January even if play began later in that year; the extra months simply have no
    // keys. A year after today's gives no calls at all.
    int month = 1, year = std::max(fromYear, CalendarIOManager::kEarliestYear);
    while (year < today.year || (year == today.year && month <= today.month)) {
        each(month, year);
        NextMonth(month, year);
    }
}

} // namespace

CalendarIOManager::DailyTotals CalendarIOManager::CountDaily(int startYear, const CalendarDate& today) {
    DailyTotals totals;
    ForEachMonth(startYear, today, [&totals](int month, int year) {
        int won = 0;
        // Results are stored by day - 1, hence the loop from 0. A stored 2 is not counted here,
        // unlike in CountMedals.
        for (int d = 0; d < DaysInMonth(month, year); ++d)
            if (PlayerPrefs::GetInt(CalendarDayKey(d, month, year), 0) == 1) ++won;
        totals.crowns += won;
        if (won >= kTrophyDays) ++totals.trophies;
    });
    return totals;
}

void CalendarIOManager::ForgetDays(int fromYear, const CalendarDate& today) {
    ForEachMonth(fromYear, today, [](int month, int year) {
        for (int d = 0; d < DaysInMonth(month, year); ++d) {
            PlayerPrefs::DeleteKey(CalendarDayKey(d, month, year));
            // Results are keyed by day - 1 but deals by the day itself, so one pass needs two
            // keys. For 1 January 2025 the result is under "00012025" and the deal under
            // "01012025D1".
            std::string key = CalendarDayKey(d + 1, month, year);
            for (const char* suffix : {"D1", "D2", "DM"}) PlayerPrefs::DeleteKey(key + suffix);
        }
    });
    PlayerPrefs::Save();
}

bool CalendarIOManager::IsToday(int day, int month, int year) {
    return Today() == CalendarDate{day, month, year};
}

std::vector<int> LoadMedalThresholds(const std::string& assetText, const std::vector<int>& fallback) {
    CalendarSettingsRecord record;
    if (!engine::FromJsonOverwrite(assetText, record, "CalendarSettings")) return fallback;
    const std::vector<int>& t = record.calendarRankLevelUp;
    if (t.size() != 3) return fallback;
    // Each value must lie in 1 to 31 and exceed the one before, so 10, 20, 20 is refused as a
    // whole. MedalStep relies on this order, since it stops at the first limit not reached.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] <= 0 || t[i] > CalendarIOManager::kMonthSlots || (i > 0 && t[i] <= t[i - 1])) return fallback;
    return t;
}

} // namespace screens

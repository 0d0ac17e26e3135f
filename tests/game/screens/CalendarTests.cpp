// The daily-challenge calendar: its keys, the medal arithmetic and the tournament list, stored
// values checked as they are read, the days' deals, and the screen driven by clicks on its named
// nodes on a fixed wall clock.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/device/WallClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/screens/CalendarIOManager.h"
#include "game/screens/CalendarScreen.h"
#include "game/screens/Widgets.h"
#include "game/session/GameSettings.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using engine::PlayerPrefs;
using engine::WallClock;
using session::GameSettings;

// Pins the zone offset to zero and the clock to noon UTC, so that the date under test does not
// depend on the machine's zone or the hour of the run. Both overrides are global and stay in force
// until the fixture's TearDown lifts them.
void SetToday(int year, int month, int day) {
    WallClock::SetZoneOffset(std::chrono::minutes(0));
    WallClock::SetFixedNow(WallClock::FromUtc({year, month, day, 12, 0, 0}));
}

// Two distinct parseable deals, one per draw mode, from the game's own libraries.
game::DealPair LibraryDeal(bool oneCard, int k);

// Preferences, settings and clock are process-wide, so each test gets an empty store, default
// settings and the date 20 April 2025. Expectations such as "days up to 20 are playable" rest on
// that date.
class CalendarStore : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        GameSettings::Instance() = GameSettings{};
        SetToday(2025, 4, 20);
    }
    void TearDown() override {
        WallClock::SetFixedNow(std::nullopt);
        WallClock::SetZoneOffset(std::nullopt);
    }
    // The draw callback holds a pointer to the fixture, so the manager must not outlive the test.
    // It counts its calls in draws, which lets a test tell a deal read back from the store from
    // one drawn anew, and it reads one and three only when it runs.
    CalendarIOManager Make(std::vector<int> thresholds = {10, 20, 28}) {
        return CalendarIOManager(std::move(thresholds), [this](bool oneCard) {
            ++draws;
            return oneCard ? one : three;
        });
    }
    // Takes days counted from 1 and writes the whole month, with zero for each day not listed. A
    // second call for the same month therefore replaces the first instead of adding to it.
    void Results(int month, int year, const std::vector<int>& wonDays, int value = 1) {
        std::array<int, CalendarIOManager::kMonthSlots> values{};
        // Slots count from zero, so day 10 goes to slot 9. There is no range check here: a day 0
        // or one past the slots would write outside the array.
        for (int d : wonDays) values[d - 1] = value;
        Make().SaveMonthRanking(month, year, values);
    }
    int draws = 0;
    // These strings are not readable deals, so they suit a test that only looks at what was
    // written. A test that asks for the same day twice has to put library deals here, because a
    // stored pair is checked when it is read back.
    game::DealPair one = {"deck-one", "solution-one"}, three = {"deck-three", "solution-three"};
};

TEST_F(CalendarStore, DayKeysKeepTheirStoredForm) {
    struct Case {
        int d, m, y;
        std::string key;
    };
    // A zero goes before 0, 1 and 8 but not before 9: day 8 of month 8 gives 0808, day 9 of month
    // 9 gives just 99. The uneven padding is part of the stored format, and evening it out would
    // cut players off from the results they already have.
    for (const Case& c : {Case{0, 1, 2025, "00012025"}, Case{9, 9, 2025, "992025"}, Case{12, 10, 2025, "12102025"},
                          Case{8, 8, 2025, "08082025"}, Case{9, 1, 2025, "9012025"}, Case{10, 1, 2025, "10012025"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CalendarIOManager::CalendarDayKey(c.d, c.m, c.y), c.key);
    }
    // 10 January 2025: its result under day index 9, its deal under the day itself.
    CalendarIOManager io = Make();
    Results(1, 2025, {10});
    EXPECT_EQ(PlayerPrefs::GetInt("9012025"), 1);
    EXPECT_EQ(io.GetDayMedal(10, 1, 2025), 1);
    // The deal's key begins with 10012025, which by itself is the key for the result of 11
    // January, day index 10. Only the endings D1 and D2 keep one day's deal apart from the next
    // day's result.
    io.GetDayChallenge(10, 1, 2025, true);
    EXPECT_EQ(PlayerPrefs::GetString("10012025D1"), "deck-one");
    EXPECT_EQ(PlayerPrefs::GetString("10012025D2"), "solution-one");
}

TEST_F(CalendarStore, MedalByThresholds) {
    struct Case {
        int earn;
        MedalType medal;
        int need;
    };
    CalendarIOManager io = Make({10, 20, 28});
    // A threshold is reached when the count equals it, and the need is the distance to the next
    // threshold: at 20 wins the medal is Silver and 28 - 20 = 8 are left. From Gold on the need
    // stays 0 and does not go negative, as 31 shows.
    for (const Case& c : {Case{0, MedalType::None, 10}, Case{9, MedalType::None, 1}, Case{10, MedalType::Bronze, 10},
                          Case{19, MedalType::Bronze, 1}, Case{20, MedalType::Silver, 8},
                          Case{27, MedalType::Silver, 1}, Case{28, MedalType::Gold, 0}, Case{31, MedalType::Gold, 0}}) {
        SCOPED_TRACE(c.earn);
        EXPECT_EQ(io.GetMedalType(c.earn, 1), c.medal);
        EXPECT_EQ(io.MedalToNextType(c.earn, 1), c.need);
    }
    // Over three months the thresholds count three times.
    EXPECT_EQ(io.GetMedalType(59, 3), MedalType::Bronze);
    // The bars for three months are 30, 60 and 84, so 59 wins are one short of Silver.
    EXPECT_EQ(io.MedalToNextType(59, 3), 1);
    EXPECT_EQ(io.GetMedalType(60, 3), MedalType::Silver);
    // The next bar is 3 * 28 = 84, and 84 - 60 leaves 24.
    EXPECT_EQ(io.MedalToNextType(60, 3), 24);
}

TEST_F(CalendarStore, ThresholdsAssetIsCheckedOnLoad) {
    std::vector<int> fallback{5, 15, 25};
    struct Case {
        std::string text;
        std::vector<int> expected;
    };
    // The list is taken whole or not at all: one bad entry brings back the full fallback, never a
    // mixture. The refused texts have too few values, too many, a falling order, a first bar of 0
    // that a month without wins would reach, a bar of 40 that no month is long enough for, and no
    // JSON at all.
    for (const Case& c : {Case{R"({"calendarRankLevelUp":[10,20,28]})", {10, 20, 28}},
                          Case{R"({"calendarRankLevelUp":[10,20]})", fallback},
                          Case{R"({"calendarRankLevelUp":[10,20,28,30]})", fallback},
                          Case{R"({"calendarRankLevelUp":[20,10,28]})", fallback},
                          Case{R"({"calendarRankLevelUp":[0,10,28]})", fallback},
                          Case{R"({"calendarRankLevelUp":[10,20,40]})", fallback}, Case{"not json", fallback}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadMedalThresholds(c.text, fallback), c.expected);
    }
}

TEST_F(CalendarStore, StoredResultsOutOfRangeReadAsNotWon) {
    CalendarIOManager io = Make();
    // Writes a complete month first, so that the next lines can spoil single days of an existing
    // record. The keys there take the zero-based index, which means that index 1 is 2 April.
    Results(4, 2025, {1, 2, 3});
    PlayerPrefs::SetInt(CalendarIOManager::CalendarDayKey(1, 4, 2025), 7);
    PlayerPrefs::SetInt(CalendarIOManager::CalendarDayKey(2, 4, 2025), -3);
    PlayerPrefs::SetInt(CalendarIOManager::CalendarDayKey(3, 4, 2025), 2);
    auto values = io.LoadMonthRanking(4, 2025);
    // Both 7 and -3 turn into 0 while 2 is kept, so the check accepts more than the plain win
    // value of 1.
    EXPECT_EQ((std::vector<int>{values[0], values[1], values[2], values[3]}), (std::vector<int>{1, 0, 0, 2}));
    // The values are added up, 1 + 0 + 0 + 2 = 3, although only two days hold a result.
    EXPECT_EQ(CalendarIOManager::CountMedals(values), 3);
    // A day beyond the month's slots reads its last one.
    EXPECT_EQ(io.GetDayMedal(40, 4, 2025), 0);
    EXPECT_EQ(io.GetDayMedal(1, 5, 2025), 0) << "a month without a record";
}

TEST_F(CalendarStore, AWinIsStoredOnlyOnADayWithoutAResult) {
    CalendarIOManager io = Make();
    Results(4, 2025, {5});
    // The return value says whether the win was stored. A day that already has a result refuses a
    // second one, so replaying it cannot change the record.
    EXPECT_FALSE(io.PutWin({5, 4, 2025}, 1));
    EXPECT_TRUE(io.PutWin({6, 4, 2025}, 1));
    EXPECT_EQ(io.GetDayMedal(6, 4, 2025), 1);
    EXPECT_FALSE(io.PutWin({31, 4, 2025}, 1)) << "not a date";
    // All zeros is how the settings look when no calendar day is in play, so it must be refused
    // like any other impossible date.
    EXPECT_FALSE(io.PutWin({0, 0, 0}, 1));
    // The month is written whole: one key per day, none past it.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(PlayerPrefs::HasKey(CalendarIOManager::CalendarDayKey(i, 4, 2025)));
    EXPECT_FALSE(PlayerPrefs::HasKey(CalendarIOManager::CalendarDayKey(30, 4, 2025)));
}

TEST_F(CalendarStore, TournamentListFromTheFirstMonthWithARecord) {
    // December and January follow each other across the year's end, February 2020 is left out, and
    // March has a record again. The gap ends the list, so March must not appear even though its
    // wins are in the store.
    Results(12, 2019, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Results(1, 2020, {1});
    Results(3, 2020, {1, 2});
    CalendarIOManager io = Make();
    std::vector<CalendarMonthData> list = io.InitTournament();
    ASSERT_EQ(list.size(), 2u) << "the list stops at the first month without a record";
    EXPECT_EQ(list[0].month, 12);
    EXPECT_EQ(list[0].year, 2019);
    EXPECT_EQ(list[0].earn, 10);
    EXPECT_EQ(list[0].total, 31);
    EXPECT_EQ(list[0].medal, MedalType::Bronze);
    EXPECT_EQ(list[1].earn, 1);
    // A month outside the list answers -1 for both numbers, which cannot be mistaken for a listed
    // month with 0 wins.
    CalendarInfoData missing = io.GetMonthRankingData(3, 2020, list);
    EXPECT_EQ(missing.earn, -1);
    EXPECT_EQ(missing.total, -1);
    // The sums run over the two listed months: 10 + 1 wins of 31 + 31 days. Bronze then takes 2 *
    // 10 = 20 wins, so 11 earn no medal and 9 are missing, although December alone was Bronze.
    CalendarInfoData all = io.GetGlobalRankingData(list);
    EXPECT_EQ(all.earn, 11);
    EXPECT_EQ(all.total, 62);
    EXPECT_EQ(all.medal, MedalType::None);
    EXPECT_EQ(all.needToNext, 9);

    // The records written above are still in the store. The list is empty only because the
    // device's date now lies before them.
    SetToday(2019, 9, 30);
    EXPECT_TRUE(io.InitTournament().empty()) << "a device date before October 2019";
    EXPECT_EQ(io.GetMonthRankingData(9, 2019, {}).total, -1);
}

TEST_F(CalendarStore, ADayKeepsItsFirstDealAndItsDrawMode) {
    // Library deals are needed because the second request reads the stored pair back and checks
    // it. Placeholder text would be drawn again and the count of draws would be 2.
    one = LibraryDeal(true, 1);
    three = LibraryDeal(false, 1);
    CalendarIOManager io = Make();
    DayChallenge first = io.GetDayChallenge(3, 4, 2025, false);
    EXPECT_EQ(first.pair, three);
    EXPECT_FALSE(first.isOneCardSet);
    // The request asks for draw one, but the stored deal and its stored mode win over the
    // argument. Handing out the deal in the other mode could leave the player with a day that has
    // no known solution.
    DayChallenge again = io.GetDayChallenge(3, 4, 2025, true);
    EXPECT_EQ(again.pair, three) << "a draw-mode switch keeps the deal the day got first";
    EXPECT_FALSE(again.isOneCardSet) << "and the mode it was solved for";
    EXPECT_EQ(draws, 1);
}

TEST_F(CalendarStore, AStoredDayDealIsCheckedOnLoad) {
    game::DealPair real = LibraryDeal(true, 0);
    one = real;
    CalendarIOManager io = Make();
    std::string key = CalendarIOManager::CalendarDayKey(4, 4, 2025);
    // Both halves are spoiled under the very keys the manager reads, so the day has a stored deal
    // that cannot be used. The new draw has to overwrite it, or each later visit would draw once
    // more.
    PlayerPrefs::SetString(key + "D1", "garbage");
    PlayerPrefs::SetString(key + "D2", "garbage");
    DayChallenge drawn = io.GetDayChallenge(4, 4, 2025, true);
    EXPECT_EQ(drawn.pair, real) << "an unreadable stored deal is drawn again";
    EXPECT_EQ(PlayerPrefs::GetString(key + "D1"), real[0]);
    EXPECT_EQ(draws, 1);

    // A readable deal without its mode: the mode comes from the library that holds it.
    PlayerPrefs::DeleteKey(key + "DM");
    // The draw function is left empty on purpose, so the answer can come only from the stored pair
    // and the lookup. The lookup returns the mode of the library that holds the pair, or nothing
    // for a pair it does not know.
    CalendarIOManager lookup({10, 20, 28}, {}, [&real](const game::DealPair& pair) {
        return pair == real ? std::optional<bool>(true) : std::nullopt;
    });
    // The request passes false and still gets draw one, which shows that the mode comes from the
    // lookup and not from the caller.
    EXPECT_TRUE(lookup.GetDayChallenge(4, 4, 2025, false).isOneCardSet);
    // The mode found is written back next to the deal, so the record is complete again.
    EXPECT_EQ(PlayerPrefs::GetInt(key + "DM"), 1);
}

TEST_F(CalendarStore, DailyTotalsOfTheStatistics) {
    struct Case {
        int wonDays, value, crowns, trophies;
    };
    // A crown stands for a day with the value 1, a trophy for a month with at least ten such days:
    // 9 wins give none, 10 give one. Twelve days of value 2 give neither, so this count differs
    // from the sum that CountMedals makes.
    for (const Case& c : {Case{9, 1, 9, 0}, Case{10, 1, 10, 1}, Case{12, 2, 0, 0}, Case{0, 1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.wonDays) + " of value " + std::to_string(c.value));
        PlayerPrefs::DeleteAll();
        std::vector<int> days;
        for (int d = 1; d <= c.wonDays; ++d) days.push_back(d);
        Results(2, 2025, days, c.value);
        // Two wins in the year before add two crowns when the count starts in 2024 and nothing
        // when it starts in 2025. Being fewer than ten, they never add a trophy.
        Results(11, 2024, {1, 2});
        CalendarIOManager::DailyTotals totals = CalendarIOManager::CountDaily(2024, Today());
        EXPECT_EQ(totals.crowns, c.crowns + 2);
        EXPECT_EQ(totals.trophies, c.trophies);
        EXPECT_EQ(CalendarIOManager::CountDaily(2025, Today()).crowns, c.crowns) << "from the start year only";
    }
    // Days after today's month and before the earliest year are not counted; a start year far in
    // the past counts from the earliest year.
    Results(5, 2025, {1});
    Results(12, 2015, {1});
    // The last case left February without wins, so the 2 crowns are the ones of November 2024. A
    // start year of -100000 also shows that the walk through the months is bounded.
    EXPECT_EQ(CalendarIOManager::CountDaily(-100000, Today()).crowns, 2);

    CalendarIOManager::ForgetDays(CalendarIOManager::kEarliestYear, Today());
    EXPECT_FALSE(PlayerPrefs::HasKey(CalendarIOManager::CalendarDayKey(0, 11, 2024)));
    EXPECT_EQ(CalendarIOManager::CountDaily(2016, Today()).crowns, 0);
}

TEST(CalendarDates, GridShiftAndMonthLengths) {
    struct Case {
        int month, year, shift, days;
    };
    // June 2025 starts on a Sunday, September 2025 on a Monday.
    for (const Case& c : {Case{6, 2025, 6, 30}, Case{9, 2025, 0, 30}, Case{2, 2024, 3, 29}, Case{2, 2025, 5, 28},
                          Case{1, 2000, 5, 31}, Case{2, 1900, 3, 28}}) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        // The shift counts weekdays from Monday as 0 to Sunday as 6, which is the number of blank
        // grid cells before the 1st. For example, 1 February 2024 is a Thursday and gives 3.
        EXPECT_EQ(WeekdayFromMonday(1, c.month, c.year), c.shift);
        // February has 29 days in 2024 but 28 in 1900, since a century year is a leap year only
        // when 400 divides it.
        EXPECT_EQ(DaysInMonth(c.month, c.year), c.days);
    }
    int month = 12, year = 2024;
    // Both arguments are changed in place, and December carries into the next year. Going back
    // from January must undo exactly that.
    NextMonth(month, year);
    EXPECT_EQ(std::make_pair(month, year), std::make_pair(1, 2025));
    PrevMonth(month, year);
    EXPECT_EQ(std::make_pair(month, year), std::make_pair(12, 2024));
}

// ---- the screen, in the game scene ----

using testing::HudRun;

// Adds a running game scene and a start date of 15 March 2025 to the store fixture. With today at
// 20 April, the playable days run from the middle of one month to the middle of the next, so both
// ends of the range can be tested with one arrow click.
class CalendarWindow : public CalendarStore {
protected:
    void SetUp() override {
        // The base has to go first: it replaces the whole settings object and would wipe a start
        // date set before it.
        CalendarStore::SetUp();
        GameSettings& s = GameSettings::Instance();
        s.startDay = 15;
        s.startMonth = 3;
        s.startYear = 2025;
        run = std::make_unique<HudRun>();
        ASSERT_TRUE(run->Ready());
    }
    void TearDown() override {
        // The scene goes before the base lifts the fixed clock, so nothing in it runs on the real
        // date.
        run.reset();
        CalendarStore::TearDown();
    }
    CalendarScreen& Calendar() { return run->hud->Calendar(); }
    // A failed ASSERT in here leaves only this helper, and the calling test goes on. The steps
    // after the click give the window time to appear.
    void OpenFromHud() {
        ASSERT_TRUE(run->Click("ButtonNew"));
        ASSERT_TRUE(run->Click("MenuDaily"));
        run->Step(40);
        ASSERT_TRUE(run->Shown("CalendarWindow"));
    }
    // The result holds for the month shown at the time of the call. In April 2025 the shift is 1
    // and day 20 is in cell 20; in March the shift is 5 and day 15 is in cell 19. A cell number
    // must not be kept across an arrow click.
    int CellOf(int day) { return day - 1 + Calendar().CellBaseShift(); }
    // True means that the node took the click, not that the day was selected: a future day returns
    // true as well.
    bool ClickDay(int day) { return run->Click("Cell" + std::to_string(CellOf(day))); }
    std::unique_ptr<HudRun> run;
};

TEST_F(CalendarWindow, ActiveDaysAndArrowsBetweenTheStartDateAndToday) {
    OpenFromHud();
    EXPECT_EQ(Calendar().ShownMonth(), 4);
    EXPECT_EQ(Calendar().Text("MonthYear"), "APRIL 2025");
    for (int d = 1; d <= 30; ++d) EXPECT_EQ(Calendar().CellActive(CellOf(d)), d <= 20) << "April " << d;
    EXPECT_TRUE(run->Shown("ArrowPrev"));
    EXPECT_FALSE(run->Shown("ArrowNext"));
    // The first showing of a month writes a result for each of its days.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(PlayerPrefs::HasKey(CalendarIOManager::CalendarDayKey(i, 4, 2025)));

    ASSERT_TRUE(run->Click("ArrowPrev"));
    EXPECT_EQ(Calendar().Text("MonthYear"), "MARCH 2025");
    // The start date cuts the month from below, as today cuts April from above. CellOf already
    // uses March's shift, because the arrow was clicked first.
    for (int d = 1; d <= 31; ++d) EXPECT_EQ(Calendar().CellActive(CellOf(d)), d >= 15) << "March " << d;
    EXPECT_FALSE(run->Shown("ArrowPrev"));
    EXPECT_TRUE(run->Shown("ArrowNext"));
    EXPECT_EQ(Calendar().CellBaseShift(), 5) << "1 March 2025 is a Saturday";
    EXPECT_FALSE(Calendar().CellActive(CellOf(1) - 1)) << "the cell before the 1st";
}

TEST_F(CalendarWindow, TheLastPlayableDayWithoutAResultIsSelected) {
    // Today already has a result, so the selection has to step back to the 19th, the latest day
    // still open.
    Results(4, 2025, {20});
    OpenFromHud();
    ASSERT_TRUE(Calendar().SelectedDay());
    EXPECT_EQ(*Calendar().SelectedDay(), 19);
    EXPECT_TRUE(Calendar().CellHasHalo(CellOf(19)));
    EXPECT_TRUE(Calendar().CellHasMedal(CellOf(20)));
    EXPECT_EQ(Calendar().Text("SelectedDate"), "April 19");

    // A click on a day in the future does nothing; on a playable day it moves the selection only.
    EXPECT_TRUE(ClickDay(25));
    EXPECT_EQ(*Calendar().SelectedDay(), 19);
    EXPECT_TRUE(ClickDay(3));
    EXPECT_EQ(*Calendar().SelectedDay(), 3);
    EXPECT_TRUE(Calendar().CellHasHalo(CellOf(3)));
    EXPECT_FALSE(Calendar().CellHasHalo(CellOf(19)));
    const GameSettings& s = GameSettings::Instance();
    EXPECT_FALSE(s.isCalendarGame) << "a click only selects";
    EXPECT_EQ(s.calendarGameDay, 0);
}

TEST_F(CalendarWindow, NoHaloWhenEveryPlayableDayHasAResult) {
    std::vector<int> all;
    for (int d = 1; d <= 20; ++d) all.push_back(d);
    Results(4, 2025, all);
    OpenFromHud();
    EXPECT_FALSE(Calendar().SelectedDay());
    for (int c = 0; c < CalendarScreen::kCells; ++c) EXPECT_FALSE(Calendar().CellHasHalo(c));
    // The deal on the table is remembered before the click, because a wrongly started game would
    // show only as a change of deal.
    std::string deal = run->stage.controller->Deal().data1;
    ASSERT_TRUE(run->Click("CalendarPlay"));
    EXPECT_EQ(run->stage.controller->Deal().data1, deal) << "Play without a selected day starts nothing";
    EXPECT_FALSE(GameSettings::Instance().isCalendarGame);
    // The month's ranking: 20 of 30 days is Silver, half the bar and more.
    EXPECT_EQ(Calendar().Text("RankMedalName"), "SILVER");
    EXPECT_EQ(Calendar().Text("RankProgress"), "20/30");
    EXPECT_TRUE(run->Shown("Mark0"));
    EXPECT_TRUE(run->Shown("Mark1"));
    EXPECT_FALSE(run->Shown("Mark2"));
}

TEST_F(CalendarWindow, RankingByMonthAndOverAllMonths) {
    Results(3, 2025, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    Results(4, 2025, {1, 2, 3});
    OpenFromHud();
    EXPECT_EQ(Calendar().Text("RankMedalName"), "NONE");
    EXPECT_EQ(Calendar().Text("RankProgress"), "3/30");
    EXPECT_FALSE(run->Shown("Mark0"));
    ASSERT_TRUE(run->Click("ButtonRankAll"));
    // The total counts whole months, 31 + 30 = 61, even though the days before the start date
    // cannot be played. The wins are 10 + 3.
    EXPECT_EQ(Calendar().Text("RankProgress"), "13/61");
    EXPECT_EQ(Calendar().Text("RankMedalName"), "NONE") << "13 is below 10 for each of two months";
    EXPECT_TRUE(run->Shown("Mark0")) << "13 of 61 is more than a fifth";
    ASSERT_TRUE(run->Click("ArrowPrev"));
    EXPECT_EQ(Calendar().Text("RankMedalName"), "BRONZE") << "a month change shows the month again";
    EXPECT_EQ(Calendar().Text("RankProgress"), "10/31");
    EXPECT_EQ(Calendar().Text("RankName"), GameSettings::Instance().playerName);
}

TEST_F(CalendarWindow, PlayStartsTheSelectedDaysDealInItsDrawMode) {
    GameSettings& s = GameSettings::Instance();
    s.isOneCardSet = false;
    OpenFromHud();
    ASSERT_TRUE(ClickDay(17));
    ASSERT_TRUE(run->Click("CalendarPlay"));
    ASSERT_TRUE(run->Ready());
    std::string key = CalendarIOManager::CalendarDayKey(17, 4, 2025);
    EXPECT_EQ(run->stage.controller->Deal().data1, PlayerPrefs::GetString(key + "D1"));
    EXPECT_TRUE(s.isCalendarGame);
    EXPECT_EQ(s.calendarGameDay, 17);
    EXPECT_EQ(s.calendarGameMonth, 4);
    EXPECT_FALSE(s.isOneCardSet);
    EXPECT_TRUE(run->Shown("HUD"));
    EXPECT_FALSE(run->Shown("CalendarWindow"));
    EXPECT_EQ(run->Node("PlayMode")->GetComponent<engine::Text>()->GetText(), Tr("txt_mode_daily"));

    // Played again after a switch to draw one: the same deal, in draw three.
    s.isOneCardSet = true;
    OpenFromHud();
    ASSERT_TRUE(ClickDay(17));
    ASSERT_TRUE(run->Click("CalendarPlay"));
    ASSERT_TRUE(run->Ready());
    EXPECT_EQ(run->stage.controller->Deal().data1, PlayerPrefs::GetString(key + "D1"));
    // Starting the day sets the global draw mode back to the one its deal was solved for, so the
    // setting and the deal on the table agree.
    EXPECT_FALSE(s.isOneCardSet);
    EXPECT_FALSE(run->stage.controller->Deal().isOneCardSet);
}

TEST_F(CalendarWindow, AWonDayIsStoredAndItsMedalAnimatedOnce) {
    struct Case {
        int before; // the day's result before the win
        int animations;
    };
    // In the second case the day already has a result, so there is nothing new to store. The medal
    // is still animated, because the animation follows the game just won and not the change in the
    // store.
    for (Case c : {Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.before);
        Results(4, 2025, c.before ? std::vector<int>{12} : std::vector<int>{}, c.before);
        GameSettings& s = GameSettings::Instance();
        // These fields imitate what a won calendar game leaves behind. Open reads them, stores the
        // win and clears them.
        s.isCalendarGame = true;
        s.isGameWon = true;
        s.calendarGameDay = 12;
        s.calendarGameMonth = 4;
        s.calendarGameYear = 2025;
        s.calendarTryEarnPoints = 0; // as after a resume: the win still counts
        // The counter keeps growing through both cases, so only the difference to this value is
        // compared.
        int before = Calendar().MedalAnimations();
        Calendar().Open();
        EXPECT_EQ(Calendar().IO().GetDayMedal(12, 4, 2025), 1);
        EXPECT_TRUE(Calendar().CellHasMedal(CellOf(12)));
        EXPECT_EQ(Calendar().MedalAnimations() - before, c.animations);
        EXPECT_FALSE(s.isGameWon);
        EXPECT_EQ(s.calendarGameDay, 0) << "the date in play is cleared";
        run->hud->Windows().Close();
        run->Step(40);
        // A second opening without a win must not animate again. It relies on the first one having
        // cleared the win flag and the date.
        s.isCalendarGame = false;
        Calendar().Open();
        EXPECT_EQ(Calendar().MedalAnimations() - before, c.animations) << "once only";
        run->hud->Windows().Close();
        run->Step(40);
    }
}

TEST_F(CalendarWindow, AWonChallengeShowsItsRecordWindowThenTheCalendarWithTheMedal) {
    OpenFromHud();
    ASSERT_TRUE(ClickDay(8));
    ASSERT_TRUE(run->Click("CalendarPlay"));
    ASSERT_TRUE(run->Ready());
    // Turns the card dance off, so that the way from the win to the record window is short.
    GameSettings::Instance().isCongratsScreenSet = false;
    int animations = Calendar().MedalAnimations();
    run->PlayToTheEnd();
    ASSERT_TRUE(run->RunUntil([this] { return run->Shown("ResultWindow"); }, 20000));
    // Checked before the calendar is opened, so the win does not depend on the player going on to
    // that window.
    EXPECT_EQ(Calendar().IO().GetDayMedal(8, 4, 2025), 1) << "stored with the record window";
    EXPECT_EQ(
        run->Node("ResultWindow")->FindChild("Panel")->FindChild("Title")->GetComponent<engine::Text>()->GetText(),
        Tr("txt_total_score"));
    ASSERT_TRUE(run->Click("Button0"));
    run->Step(40);
    ASSERT_TRUE(run->Shown("CalendarWindow"));
    EXPECT_TRUE(Calendar().CellHasMedal(CellOf(8)));
    EXPECT_EQ(Calendar().MedalAnimations(), animations + 1);
    EXPECT_FALSE(GameSettings::Instance().isCalendarGame);
}

TEST_F(CalendarWindow, TheStatisticsCountTheWonDays) {
    std::vector<int> days;
    for (int d = 1; d <= 10; ++d) days.push_back(d);
    Results(4, 2025, days);
    // One win in March raises the crowns to 11 but is far from ten in its month, so April's trophy
    // stays the only one.
    Results(3, 2025, {20});
    run->hud->Stats().Open();
    run->Step(40);
    auto text = [this](const char* node) { return run->Node(node)->GetComponent<engine::Text>()->GetText(); };
    EXPECT_EQ(text("Crowns"), Tr("txt_stats_crowns") + ": 11");
    EXPECT_EQ(text("Trophies"), Tr("txt_stats_trophies") + ": 1");
}

TEST_F(CalendarWindow, ThePlayersNameIsEditedWithLettersAndDigitsOnly) {
    GameSettings& s = GameSettings::Instance();
    s.playerName = "Old1";
    OpenFromHud();
    struct Case {
        std::string typed;
        bool accepted;
        std::string shown;
    };
    // The cases build on each other: the refused names must leave Old1 in place until Player7 is
    // accepted. A space, Cyrillic letters and punctuation are refused. An empty text closes the
    // editor like a valid one but keeps the name, so the last case still shows Player7.
    for (const Case& c : {Case{"Ann 2", false, "Old1"}, Case{"Иван", false, "Old1"}, Case{"x;DROP", false, "Old1"},
                          Case{"Player7", true, "Player7"}, Case{"", true, "Player7"}}) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(run->Click("RankName"));
        run->Step(2);
        ASSERT_TRUE(run->Shown("NameWindow"));
        run->Node("NameInput")->GetComponent<engine::InputField>()->SetText(c.typed);
        ASSERT_TRUE(run->Click("NameSave"));
        run->Step(2);
        EXPECT_EQ(run->Shown("NameWindow"), !c.accepted) << "an invalid name leaves the editor open";
        if (!c.accepted) {
            // The editor is still open after a refusal and has to be closed, or the next case
            // could not start from the calendar.
            ASSERT_TRUE(run->Click("NameCancel"));
        }
        run->Step(2);
        EXPECT_FALSE(run->Shown("NameWindow"));
        EXPECT_EQ(Calendar().Text("RankName"), c.shown);
        EXPECT_EQ(s.playerName, c.shown);
    }
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Player7");
}

TEST_F(CalendarWindow, TheBackKeyClosesItAndTheHudComesBack) {
    OpenFromHud();
    EXPECT_FALSE(run->Shown("HUD"));
    run->Back();
    EXPECT_FALSE(run->Shown("CalendarWindow"));
    EXPECT_TRUE(run->Shown("HUD"));
}

TEST_F(CalendarWindow, TheLayoutFollowsTheOrientation) {
    OpenFromHud();
    // Reads the grid's right edge as a fraction of its parent's width. The node is looked up at
    // each call, so the value belongs to the current layout.
    auto gridRight = [this] { return engine::RectTransform::Ensure(*run->Node("Grid")).AnchorMax().x; };
    auto& input = engine::UiSystem::Of(run->engine).GetInput();
    EXPECT_NEAR(gridRight(), 0.97f, 1e-4) << "portrait: the grid spans the panel";
    input.PushResize(1920, 1080);
    run->Step(90);
    EXPECT_NEAR(gridRight(), 0.6f, 1e-4) << "landscape: the grid on the left, the ranking on the right";
    input.PushResize(1080, 1920);
    run->Step(90);
    EXPECT_NEAR(gridRight(), 0.97f, 1e-4);
}

// Opening replaces the whole date with today's instead of clamping its parts: clamping would turn
// month 13 into December, while the test expects 20 April 2025.
TEST_F(CalendarWindow, AnInvalidDateInPlayIsFixed) {
    GameSettings& s = GameSettings::Instance();
    s.isCalendarGame = true;
    s.calendarGameDay = 45;
    s.calendarGameMonth = 13;
    Calendar().Open();
    EXPECT_EQ(s.calendarGameMonth, 4);
    EXPECT_EQ(s.calendarGameDay, 20);
    EXPECT_EQ(s.calendarGameYear, 2025);
}

// Builds an engine just to read the library from the source tree, and returns the pair by value,
// so it stays valid after that engine is gone. The same mode and index give the same deal, which
// the tests use to compare pairs.
game::DealPair LibraryDeal(bool oneCard, int k) {
    engine::Engine engine;
    engine.GetResources().SetRoot(std::string(TX_SOURCE_DIR) + "/assets");
    return session::DealLibrary(engine, oneCard).GetPair(k);
}

} // namespace
} // namespace screens

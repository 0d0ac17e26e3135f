// The model side of a game session: score keeper, settings record, command players, resume records
// and score reporting.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/rules/SolutionAsset.h"
#include "game/session/CommandPlayers.h"
#include "game/session/GameSettings.h"
#include "game/session/ManagerLogic.h"
#include "game/session/ResumeRecords.h"
#include "game/session/ScoreSubmitLogic.h"
#include "game/ui/art/CardArt.h"
#include "game/session/StatsSettings.h"
#include "tests/game/session/SessionTestSupport.h"

namespace session {
namespace {

using testing::RecordingScores;
using testing::RecordingTracker;

enum class Mode {
    Standard,
    Vegas,
    Cumulative
};

// Sets all three mode flags together so that exactly one is true; leaving an old one on would make
// the game type ambiguous.
void SetMode(Mode mode, bool oneCard) {
    GameSettings& s = GameSettings::Instance();
    s.isStandardSet = mode == Mode::Standard;
    s.isVegasSet = mode == Mode::Vegas;
    s.isCumulativeVegasSet = mode == Mode::Cumulative;
    s.isOneCardSet = oneCard;
}

// One row of the table: the settings to apply, then what the score keeper must report for them.
// The type index is two per mode plus one for three-card draw, so Vegas with three cards is 2 + 1
// = 3.
struct ScoreCase {
    Mode mode;
    bool oneCard;
    int carried;   // running total of cumulative Vegas
    int start;     // score at the deal
    int after25s;  // after 25 s of play without points
    int typeIndex; // game type
    int recycles;  // recycles allowed
};

class ScoringByMode : public ::testing::TestWithParam<ScoreCase> {};

// Runs one game per row through the score keeper: deal, 25 s of idle play, then the recycle limit
// and the statistics.
TEST_P(ScoringByMode, StartPenaltyFloorTypeAndRecycles) {
    const ScoreCase& c = GetParam();
    SetMode(c.mode, c.oneCard);
    // Comes after SetMode, because the one-card and three-card games keep separate totals, and
    // before InitScoring, which takes the total as the starting score.
    GameSettings::Instance().CumulativeVegasTotal() = c.carried;
    RecordingTracker tracker;
    ManagerLogic logic(tracker, nullptr);
    logic.InitScoring();
    EXPECT_EQ(logic.score, c.start);
    // Read before the game starts counting, so the check at the end sees an increase of exactly
    // one whatever was stored before.
    int played = StatsSettings::Instance().Get(c.typeIndex, StatsType::gamesPlayed);
    logic.StartCountGame();
    // 1500 frames make 25 s, enough for two time penalties in Standard mode. With no points to
    // take, the score has to stay at 0 there.
    for (int frame = 0; frame < 25 * 60; ++frame) logic.Tick(1.0 / 60);
    EXPECT_EQ(logic.score, c.after25s);
    EXPECT_NEAR(logic.timer, 25.0, 1e-6);
    EXPECT_EQ(ManagerLogic::GetSolitaireType(), c.typeIndex);
    int allowed = 0;
    // Counts recycles by raising countDeckTurn until HasDeckTurn refuses. The bound of 10 ends the
    // loop if it never does, so a missing limit shows up as a failed check and not as a hang.
    for (GameSettings::Instance().countDeckTurn = 0; logic.HasDeckTurn() && allowed < 10;
         ++GameSettings::Instance().countDeckTurn)
        ++allowed;
    EXPECT_EQ(allowed, c.recycles);
    EXPECT_EQ(StatsSettings::Instance().Get(c.typeIndex, StatsType::gamesPlayed), played + 1);
}

// The carried totals, -52 and 30, must come back unchanged as both the start score and the score
// after 25 s: the floor at 0 does not lift a negative cumulative total, and idle time costs
// nothing there. Cumulative games allow no recycles, the others two.
INSTANTIATE_TEST_SUITE_P(Modes, ScoringByMode,
                         ::testing::Values(ScoreCase{Mode::Standard, true, 0, 0, 0, 0, 2},
                                           ScoreCase{Mode::Standard, false, 0, 0, 0, 1, 2},
                                           ScoreCase{Mode::Vegas, true, 0, 0, 0, 2, 2},
                                           ScoreCase{Mode::Vegas, false, 0, 0, 0, 3, 2},
                                           ScoreCase{Mode::Cumulative, true, -52, -52, -52, 4, 0},
                                           ScoreCase{Mode::Cumulative, false, 30, 30, 30, 5, 0}));

// 35 s hold three full spans of 10 s, so 15 - 3 * 2 = 9. The tracker must have been told the
// reduced score as well, since the last value it received is compared.
TEST(ScoreKeeper, StandardPenaltyTakesPointsAboveTheFloor) {
    SetMode(Mode::Standard, true);
    RecordingTracker tracker;
    ManagerLogic logic(tracker, nullptr);
    logic.InitScoring();
    logic.StartCountGame();
    logic.AddScore(15);
    for (int frame = 0; frame < 35 * 60; ++frame) logic.Tick(1.0 / 60);
    EXPECT_EQ(logic.score, 9); // three penalties of 2
    EXPECT_EQ(tracker.scores.back(), 9);
}

// Ticks before StartCountGame are ignored, not saved up: 120 frames leave the timer at exactly 0,
// and the first tick after the start counts from there.
TEST(ScoreKeeper, ClockRunsOnlyOnceTheGameStarted) {
    SetMode(Mode::Standard, true);
    RecordingTracker tracker;
    ManagerLogic logic(tracker, nullptr);
    logic.InitScoring();
    for (int frame = 0; frame < 120; ++frame) logic.Tick(1.0 / 60);
    EXPECT_EQ(logic.timer, 0.0);
    logic.StartCountGame();
    logic.Tick(0.5);
    EXPECT_NEAR(logic.timer, 0.5, 1e-9);
}

// The timer fires when its time passes the limit, not when it reaches it. Twenty ticks of 0.5 add
// up to exactly 10.0 and stay quiet; the 21st makes 10.5 and fires. Steps of 0.5 have no rounding
// error, so the edge can be tested exactly.
TEST(ScoreKeeper, HintTimerFiresAfterTenSecondsAndClearRestartsIt) {
    gameui::Timer timer(10);
    int fired = 0;
    for (int tick = 1; tick <= 21; ++tick) {
        if (timer.Tick(0.5)) {
            EXPECT_EQ(tick, 21);
            ++fired;
        }
    }
    EXPECT_EQ(fired, 1);
    // Firing sets the time to 0 and drops the 0.5 s excess.
    EXPECT_EQ(timer.CurrentTime(), 0.0);
    // Five seconds have run when Clear is called. Without it the 11th of the following ticks would
    // reach 10.5 and fire; with it, 20 ticks stop at exactly 10.0.
    for (int tick = 0; tick < 10; ++tick) timer.Tick(0.5);
    timer.Clear();
    for (int tick = 0; tick < 20; ++tick) EXPECT_FALSE(timer.Tick(0.5));
}

// The bonus is 10000 divided by the seconds, cut to a whole number: 10000 / 7 = 1428.57 gives
// 1428. Times below one second earn nothing, so 0 causes no division by zero and 0.4 does not earn
// 25000.
TEST(ScoreKeeper, TimeBonus) {
    struct Case {
        double seconds;
        int bonus;
    };
    for (Case c : {Case{125, 80}, Case{7, 1428}, Case{1, 10000}, Case{0, 0}, Case{0.4, 0}})
        EXPECT_EQ(ManagerLogic::TimeBonus(c.seconds), c.bonus) << c.seconds;
}

// Index 3 is Vegas with three-card draw. The arguments of SetStatsScoreAndTime are score, seconds
// and moves.
TEST(ScoreKeeper, WinStatisticsAndBestTimeRecords) {
    SetMode(Mode::Vegas, false);
    RecordingTracker tracker;
    ManagerLogic logic(tracker, nullptr);
    // Stays true for both rounds, so each SetStatsStreak call counts as a win and the streak grows
    // to 2.
    logic.isGameWin = true;
    logic.SetStatsStreak();
    logic.SetStatsScoreAndTime(100, 90, 120);
    logic.SetStatsStreak();
    // Worse in score and time but better in moves than the first win. Every record is judged by
    // itself, so the best values end up coming from different games: 100 points and 90 s from the
    // first, 100 moves from the second.
    logic.SetStatsScoreAndTime(50, 120, 100);
    StatsSettings& stats = StatsSettings::Instance();
    EXPECT_EQ(stats.Get(3, StatsType::gamesWon), 2);
    EXPECT_EQ(stats.Get(3, StatsType::topScore), 100);
    EXPECT_EQ(stats.Get(3, StatsType::shortestTime), 90);
    EXPECT_EQ(stats.Get(3, StatsType::moves), 100);
    EXPECT_EQ(stats.Get(3, StatsType::maxWinningStreak), 2);
    EXPECT_EQ(stats.GetGamesWonTotal(), 2);
    // Stored and read back.
    StatsSettings again;
    // A fresh object has nothing in memory from the games above, so the 90 can only come from the
    // store.
    again.Load();
    EXPECT_EQ(again.Get(3, StatsType::shortestTime), 90);
}

// The final score replaces the running total instead of being added to it: the game starts at -52,
// gains 25 and leaves -27. Adding would give -79. The three-card total must not move.
TEST(ScoreKeeper, CumulativeTotalTakesTheFinalScore) {
    SetMode(Mode::Cumulative, true);
    GameSettings::Instance().scoreComulativeVegasOne = -52;
    RecordingTracker tracker;
    ManagerLogic logic(tracker, nullptr);
    logic.InitScoring();
    logic.AddScore(25);
    logic.SetStopStatsAndSetting();
    EXPECT_EQ(GameSettings::Instance().scoreComulativeVegasOne, -27);
    EXPECT_EQ(GameSettings::Instance().scoreComulativeVegasThree, 0);
}

// Get without a stored record fills in the defaults but writes nothing, so the key is still
// missing afterwards. The second half changes values, stores them and reads them back.
TEST(SettingsRecord, FirstRunDefaultsAndRoundTrip) {
    PlayerPrefAPI::Get();
    GameSettings& s = GameSettings::Instance();
    EXPECT_FALSE(s.isOneCardSet); // the remote default before any fetch
    EXPECT_TRUE(s.isStandardSet && s.isSoundSet && s.isAutoTapMoveSet && s.isAutoHintSet);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Setting"));

    s.isVegasSet = true;
    s.isStandardSet = false;
    s.isOneCardSet = true;
    s.visualCardBacksSet = 2;
    s.orientationType = GameSettings::OrientationType::LandSpace;
    s.calendarData = {"deck", "solution"};
    s.scoreComulativeVegasThree = -17;
    s.countDeckTurn = 1;
    PlayerPrefAPI::Set();
    // Wipes the values in memory so that the checks below can only pass through the stored text.
    // The reference s stays usable because the reset refills the same instance.
    GameSettings::ResetToAsset();
    PlayerPrefAPI::Get();
    EXPECT_TRUE(s.isVegasSet);
    EXPECT_FALSE(s.isStandardSet);
    EXPECT_TRUE(s.isOneCardSet);
    EXPECT_EQ(s.visualCardBacksSet, 2);
    EXPECT_EQ(s.orientationType, GameSettings::OrientationType::LandSpace);
    EXPECT_EQ(s.calendarData[1], "solution");
    EXPECT_EQ(s.scoreComulativeVegasThree, -17);
    EXPECT_EQ(s.countDeckTurn, 1);
    std::string text = engine::PlayerPrefs::GetString("Setting");
    // The record also carries a gamesPlayed field, written as an empty string.
    EXPECT_NE(text.find("\"gamesPlayed\":\"\""), std::string::npos);
}

// One bad field does not reject the record: the call still succeeds and only the orientation keeps
// what the target held before. The target starts as Auto, which differs from the stored Portrait,
// so the two outcomes can be told apart.
TEST(SettingsRecord, OutOfRangeOrientationKeepsTheCurrentValue) {
    GameSettings s;
    s.orientationType = GameSettings::OrientationType::Portrait;
    std::string text = PlayerPrefAPI::RecordText(s);
    // 19 is the length of the searched text, from the opening quote to the digit. If the field
    // were written differently, find would return npos and replace would throw.
    text.replace(text.find("\"orientationType\":1"), 19, "\"orientationType\":3");
    GameSettings read;
    read.orientationType = GameSettings::OrientationType::Auto;
    ASSERT_TRUE(PlayerPrefAPI::ApplyRecordText(text, read));
    EXPECT_EQ(read.orientationType, GameSettings::OrientationType::Auto);
}

// A stored picker choice indexes its list of pictures; one outside the list takes the default
// instead of reading past it.
TEST(SettingsRecord, PickerChoicesOutOfRangeTakeTheDefaults) {
    // The first three numbers are stored, the last three are expected after reading.
    struct Case {
        int background, back, face;
        int wantBackground, wantBack, wantFace;
    };
    const int last = gameui::kFaceStyles - 1;
    // The rows cover the last valid face, negative values, the first index past each list and a
    // huge one. The defaults are 0, 0 and 1. The last row keeps face 0, which is a valid choice
    // even though it is not the default.
    for (const Case& c : {Case{2, 2, last, 2, 2, last}, Case{-1, -5, -1, 0, 0, 1},
                          Case{gameui::kBackgroundStyles, gameui::kBackStyles, gameui::kFaceStyles, 0, 0, 1},
                          Case{1000000, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.background) + "/" + std::to_string(c.back) + "/" + std::to_string(c.face));
        GameSettings s;
        s.visualPlayBackgroundSet = c.background;
        s.visualCardBacksSet = c.back;
        s.visualCardFacesSet = c.face;
        GameSettings read;
        // 2 is none of the defaults, so a reader that kept the old value for a bad index, as it
        // does for the orientation, would fail here.
        read.visualPlayBackgroundSet = read.visualCardBacksSet = read.visualCardFacesSet = 2;
        ASSERT_TRUE(PlayerPrefAPI::ApplyRecordText(PlayerPrefAPI::RecordText(s), read));
        EXPECT_EQ(read.visualPlayBackgroundSet, c.wantBackground);
        EXPECT_EQ(read.visualCardBacksSet, c.wantBack);
        EXPECT_EQ(read.visualCardFacesSet, c.wantFace);
    }
}

// Covers text that does not parse, an object without the known fields and a valid array that is no
// object. The two settings are first moved off their defaults, so that doing nothing on a bad
// record would be noticed.
TEST(SettingsRecord, CorruptRecordFallsBackToDefaults) {
    for (const char* stored : {"{not json", "{\"other\":1}", "[1,2]"}) {
        engine::PlayerPrefs::SetString("Setting", stored);
        GameSettings::Instance().isStandardSet = false;
        GameSettings::Instance().visualCardFacesSet = 0;
        PlayerPrefAPI::Get();
        EXPECT_TRUE(GameSettings::Instance().isStandardSet) << stored;
        EXPECT_EQ(GameSettings::Instance().visualCardFacesSet, 1) << stored;
    }
}

// Raises the counter on execute and lowers it on unexecute, so its value is the number of commands
// in effect. It only borrows the pointer; the int must outlive the command.
struct CountingCommand : game::ICommand {
    int* value;
    explicit CountingCommand(int* v) : value(v) {}
    void execute() override { ++*value; }
    void unexecute() override { --*value; }
};

// The second argument of Execute decides whether the command enters the undo history. Both
// commands run, but only the first can be undone.
TEST(CommandPlayers, UndoHistoryDropsOneResumeStepPerUndoOnly) {
    int value = 0, dropped = 0;
    CommandExecutor executor;
    executor.onUnexecuted = [&] { ++dropped; };
    // Undo on an empty history must not call onUnexecuted, or a stored resume step would be
    // dropped without a move being taken back.
    executor.Unexecute();
    EXPECT_EQ(dropped, 0);
    executor.Execute(std::make_shared<CountingCommand>(&value), true);
    executor.Execute(std::make_shared<CountingCommand>(&value), false);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(executor.Count(), 1u);
    executor.Unexecute();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(dropped, 1);
    EXPECT_FALSE(executor.HasCommands());
}

// Commands run on frames whose number is a multiple of 10. The first 25 frames play two, on 10 and
// 20. The pause covers frames 26 to 55, and after Continue the third plays on frame 60.
TEST(CommandPlayers, ListPlaysOnEveryTenthFrameWithPauseAndEnd) {
    engine::Engine engine;
    auto* updater = engine.CreateObject("Updater")->AddComponent<CommandListUpdater>();
    int value = 0, ends = 0;
    std::vector<std::uint64_t> frames;
    std::vector<game::CommandPtr> list;
    for (int k = 0; k < 3; ++k) list.push_back(std::make_shared<CountingCommand>(&value));
    // The first callback runs for each command played, here noting its frame; the second runs once
    // when the list has ended.
    updater->ExecuteList(
        list, [&] { frames.push_back(engine.FrameCount()); }, [&] { ++ends; });
    for (int frame = 0; frame < 25; ++frame) engine.Step(1.0 / 60);
    EXPECT_EQ(value, 2);
    updater->Pause();
    for (int frame = 0; frame < 30; ++frame) engine.Step(1.0 / 60);
    EXPECT_EQ(value, 2);
    updater->Continue();
    for (int frame = 0; frame < 30; ++frame) engine.Step(1.0 / 60);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(frames.size(), 3u);
    for (std::uint64_t f : frames) EXPECT_EQ(f % 10, 0u);
    // A reset list ends without its final action.
    updater->ExecuteList(list, nullptr, [&] { ++ends; });
    for (int frame = 0; frame < 10; ++frame) engine.Step(1.0 / 60);
    updater->Reset();
    for (int frame = 0; frame < 40; ++frame) engine.Step(1.0 / 60);
    EXPECT_EQ(ends, 1);
}

// Writes the deal, steps, snapshot and counters of one game and reads them back. A step's members
// are id, bestPlaceId, parentID and isOpen in that order, while the JSON lists its keys
// alphabetically.
TEST(ResumeRecords, RoundTripAndClear) {
    game::Board board;
    board.Put(-105, 13, true);
    board.Put(-101, 1, true);
    board.Put(-100, 20, false);
    DealInMatch deal{"deck", "solution", false, true, 3, 4, 2026};
    DataCardResumeGroup steps{0, {{40, -101, 44, false}, {-99, -99, 2, false}}};
    ResumeStore::Save(deal, steps, board, {15, 95, 14});
    EXPECT_EQ(engine::PlayerPrefs::GetString("ClickCard"),
              "{\"dataCardResumes\":[{\"bestPlaceId\":-101,\"id\":40,\"isOpen\":false,\"parentID\":44},"
              "{\"bestPlaceId\":-99,\"id\":-99,\"isOpen\":false,\"parentID\":2}],\"id\":0}");
    engine::PlayerPrefs::Reopen(); // what a killed process left on disk
    std::optional<StoredGame> game = ResumeStore::Load();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->deal, deal);
    EXPECT_EQ(game->steps, steps);
    EXPECT_EQ(game->status, (StatusInMatch{15, 95, 14}));
    // Every pile gets a group, empty ones included, and the order is fixed but not sorted by id:
    // -105 comes first, the card put on -101 is in group 7 and the one on -100 in group 11. Code
    // that indexes the snapshot depends on this.
    ASSERT_EQ(game->snapshot.size(), 13u);
    EXPECT_EQ(game->snapshot[0].id, -105);
    EXPECT_EQ(game->snapshot[7].dataCardResumes[0].id, 1);
    // A snapshot entry uses only the card id and the open flag; the place and parent fields stay
    // 0.
    EXPECT_EQ(game->snapshot[11].dataCardResumes[0], (DataCardResume{20, 0, 0, false}));
    ResumeStore::Clear();
    EXPECT_FALSE(ResumeStore::Load());
    EXPECT_EQ(engine::PlayerPrefs::GetString("DataInMatch"), "");
}

// Each round saves a complete valid game and then spoils a single key, so one unreadable record is
// shown to be enough to discard the whole game. The text 7 is valid JSON but not an object.
TEST(ResumeRecords, CorruptRecordIsDiscarded) {
    struct Case {
        const char* key;
        const char* text;
    };
    for (Case c : {Case{"DataInMatch", "{\"private_ad\":[{}]}"}, Case{"DataInMatch", "[oops"},
                   Case{"ClickCard", "nope"}, Case{"StatusInMatch", "7"}, Case{"DealInMatch", "{\"data1\":\"\"}"}}) {
        game::Board board;
        ResumeStore::Save({"deck", "sol"}, {}, board, {});
        engine::PlayerPrefs::SetString(c.key, c.text);
        bool corrupt = false;
        EXPECT_FALSE(ResumeStore::Load(&corrupt)) << c.key << " " << c.text;
        EXPECT_TRUE(corrupt) << c.key;
        EXPECT_EQ(engine::PlayerPrefs::GetString("DataInMatch"), "") << c.key;
        // The flag is still true from the first call, so this also proves that Load resets it: an
        // empty store means no game, which is not the same as a corrupt one.
        EXPECT_FALSE(ResumeStore::Load(&corrupt));
        EXPECT_FALSE(corrupt);
    }
}

// A move is reported once per pair of card and destination. Dropping the cache does not forget the
// pairs, since they are read back from the stored history.
TEST(ScoreReporting, OncePerCardAndDestinationAndEndAmount) {
    RecordingScores scores;
    ScoreSubmitLogic::SetSender(&scores);
    ScoreSubmitLogic::ResetCounters();
    ScoreSubmitLogic::CheckScoreMoveCards(14, -101, true, 1);
    ScoreSubmitLogic::CheckScoreMoveCards(14, -101, true, 1); // after an undo: known key
    ScoreSubmitLogic::CheckScoreMoveCards(40, 27, false, 1);  // amount 0 is off
    ScoreSubmitLogic::CheckScoreMoveCards(40, 12, false, 1);
    EXPECT_EQ(scores.Amounts(), std::vector<int>{1});
    testing::Drain();
    ScoreSubmitLogic::ForgetCache(); // a resumed run reads the history back
    ScoreSubmitLogic::CheckScoreMoveCards(14, -101, true, 1);
    EXPECT_EQ(scores.records.size(), 1u);
    // After GameEnd, moves are no longer reported: the pair 15 and -101 is new, yet only the end
    // amount of 208 follows the first 1.
    ScoreSubmitLogic::GameEnd();
    ScoreSubmitLogic::CheckScoreMoveCards(15, -101, true, 2);
    ScoreSubmitLogic::SendGameEndScore();
    EXPECT_EQ(scores.Amounts(), (std::vector<int>{1, 208}));
    EXPECT_EQ(scores.records.back().milestone, StatsSettings::Instance().GetGamesWonTotal());
    // Reopens reporting for the next game by clearing both the ended flag and the history.
    ScoreSubmitLogic::ResetCounters();
    EXPECT_FALSE(ScoreSubmitLogic::IsGameEnded());
    EXPECT_TRUE(ScoreSubmitLogic::History().empty());
    // The sender is kept in static state and points to a local object, so it has to be unset
    // before the test returns.
    ScoreSubmitLogic::SetSender(nullptr);
}

} // namespace
} // namespace session

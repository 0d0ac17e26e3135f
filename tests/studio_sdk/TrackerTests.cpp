/*
 * Checks the session and game counters in the preference store, then what the tracker sends to its
 * backends. The first two tests drive PlayerStatsController alone, one on a clock they move by
 * hand and one on the engine's time. The others use the Tracker fixture, which starts each test
 * with an empty store, no remote values and a recording Game Analytics. Where its lines matter, a
 * test sets the cached switch before Init and clears the recording afterwards, so that only the
 * reports under test are compared.
 */
#include "studio_sdk/tracker/NorrelEventTracker.h"

#include <gtest/gtest.h>

#include "engine/device/WallClock.h"
#include "studio_sdk/tracker/AnalyticsBackendGA.h"
#include "tests/studio_sdk/ServiceFakes.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;
using norrel::Difficulty;
using norrel::NorrelEventTracker;
using norrel::PlayerStatsController;
using Strings = std::vector<std::string>;

TEST(PlayerStats, CountersCarryAcrossSessionsAndTheLengthFollowsTheSteppedClock) {
    studiotest::FreshStore();
    double now = 100;
    std::string firstId;
    {
        // The clock is read through a reference, so changing now moves the controller's time.
        PlayerStatsController stats([&] { return now; });
        firstId = stats.OnSessionStart();
        EXPECT_EQ(firstId.size(), 36u);
        EXPECT_EQ(PlayerPrefs::GetInt("NORREL_STATS_TOTAL_SESSIONS_PLAYED", 0), 1);
        EXPECT_EQ(PlayerPrefs::GetString("NORREL_SESSION_ID"), firstId);
        EXPECT_EQ(stats.OnGameStart(Difficulty::Easy), 1);
        EXPECT_EQ(stats.OnGameStart(Difficulty::Easy), 2);
        EXPECT_EQ(stats.OnGameStart(Difficulty::Hard), 1);
        EXPECT_EQ(stats.OnGameComplete(Difficulty::Medium), 1);
        now += 3.9;
        stats.UpdateSessionLength();
        // 103.9 - 100 = 3.9 s, cut to whole seconds.
        EXPECT_EQ(stats.SessionLengthInSec(), 3);
    }
    // Two Easy starts and one Hard start; the Medium completion does not add to games played.
    EXPECT_EQ(PlayerPrefs::GetInt("NORREL_STATS_TOTAL_GAMES_PLAYED", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("NORREL_STATS_TOTAL_GAMES_Start_BY_DIFFICULTY_Easy", 0), 2);

    // The next run: the previous session's id and length stand until this run changes them.
    engine::PlayerPrefs::Reopen(studiotest::Folder() / "prefs.db");
    // Lower than the last run's clock, as after a restart. The length must be measured from this
    // run's own start: 66.2 - 5 = 61.2, stored as 61.
    now = 5;
    PlayerStatsController stats([&] { return now; });
    EXPECT_EQ(stats.SessionId(), firstId);
    EXPECT_EQ(stats.SessionLengthInSec(), 3);
    EXPECT_NE(stats.OnSessionStart(), firstId);
    EXPECT_EQ(stats.TotalSessionsPlayed(), 2);
    EXPECT_EQ(stats.OnGameStart(Difficulty::Easy), 3);
    EXPECT_EQ(stats.OnGameFail(Difficulty::Easy), 1);
    EXPECT_EQ(stats.TotalGamesPlayed(Difficulty::Hard), 1);
    EXPECT_EQ(stats.TotalGamesComplete(Difficulty::Medium), 1);
    now += 61.2;
    stats.UpdateSessionLength();
    EXPECT_EQ(PlayerPrefs::GetInt("NORREL_SESSION_LENGTH", 0), 61);
}

TEST(PlayerStats, SessionLengthUsesTheEnginesRealTimeNotTheCalendar) {
    studiotest::FreshStore();
    engine::Engine engine;
    PlayerStatsController stats;
    engine::WallClock::SetFixedNow(engine::WallClock::UtcNow());
    // Ten steps of 0.5 s make the expected 5 s, whatever the calendar does next.
    for (int i = 0; i < 10; ++i) engine.Step(0.5);
    engine::WallClock::Advance(std::chrono::seconds(-3600)); // the device clock set back an hour
    stats.UpdateSessionLength();
    EXPECT_EQ(stats.SessionLengthInSec(), 5);
    // The fixed time is global, so it is lifted for the tests that follow.
    engine::WallClock::SetFixedNow(std::nullopt);
}

class Tracker : public ::testing::Test {
protected:
    Tracker() {
        studiotest::FreshStore();
        sdk::analytics::Sdks::InstallGameAnalytics(std::make_unique<studiotest::RecordingGameAnalytics>(ga));
    }
    ~Tracker() override {
        // The tracker goes first, while the analytics SDK, Firebase and the engine still exist.
        // The recorder is then uninstalled before ga, which it refers to, is destroyed.
        NorrelEventTracker::ResetInstance();
        sdk::analytics::Sdks::InstallGameAnalytics(nullptr);
    }
    engine::Engine engine;
    studiotest::FirebaseValues firebase{""};
    Strings ga;
};

// GameLoaded alone creates the instance; without Init there is no backend and no session is
// counted.
TEST_F(Tracker, OfflineStartMakesTheTrackerButCountsAndSendsNothing) {
    NorrelEventTracker::GameLoaded();
    EXPECT_TRUE(NorrelEventTracker::HasInstance());
    EXPECT_TRUE(NorrelEventTracker::Instance().Backends().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("NORREL_STATS_TOTAL_SESSIONS_PLAYED"));
}

TEST_F(Tracker, BothSwitchesOffLeaveFirebaseAloneAndASecondInitDoesNothing) {
    NorrelEventTracker::Init();
    NorrelEventTracker::Init();
    ASSERT_EQ(NorrelEventTracker::Instance().Backends().size(), 1u);
    EXPECT_NE(dynamic_cast<norrel::AnalyticsBackendFirebase*>(NorrelEventTracker::Instance().Backends()[0].get()),
              nullptr);
    // One session after two Init calls shows that the second did not start another.
    EXPECT_EQ(PlayerPrefs::GetInt("NORREL_STATS_TOTAL_SESSIONS_PLAYED", 0), 1);
}

TEST_F(Tracker, GameReportsCarryTheCountAtTheirDifficulty) {
    // Must be stored before Init: with it Init makes two backends, without it only the Firebase
    // one.
    PlayerPrefs::SetInt("game_analytics_enabled_cached", 1);
    NorrelEventTracker::Init();
    ASSERT_EQ(NorrelEventTracker::Instance().Backends().size(), 2u);
    ga.clear();
    NorrelEventTracker::GameStart(Difficulty::Easy);
    NorrelEventTracker::GameStart(Difficulty::Easy);
    NorrelEventTracker::GameComplete(100, false, Difficulty::Easy, 0);
    NorrelEventTracker::GameStart(Difficulty::Hard);
    NorrelEventTracker::CustomProgressionStart("step");
    NorrelEventTracker::CustomProgressionFail("a", "b", "c");
    // Starts and completions are numbered apart and by difficulty: the first completion is Easy_1
    // after two Easy starts, and the first Hard start is Hard_1.
    EXPECT_EQ(ga, (Strings{"start Game_Easy_1||", "start Game_Easy_2||", "complete Game_Easy_1||",
                           "start Game_Hard_1||", "start step||", "fail a|b|c"}));
    // Only the three GameStart calls count; custom progressions do not.
    EXPECT_EQ(PlayerPrefs::GetInt("NORREL_STATS_TOTAL_GAMES_PLAYED", 0), 3);
}

TEST_F(Tracker, SessionLengthIsUpdatedEveryFrameOnceInitialised) {
    NorrelEventTracker::GameLoaded();
    for (int i = 0; i < 24; ++i) engine.Step(0.125);
    EXPECT_FALSE(PlayerPrefs::HasKey("NORREL_SESSION_LENGTH"));
    NorrelEventTracker::Init();
    for (int i = 0; i < 24; ++i) engine.Step(0.125);
    // The 3 s before Init count as well: 48 steps of 0.125 s make 6. That step is exact in binary,
    // so the sum cannot fall just short and be cut to 5.
    EXPECT_EQ(PlayerPrefs::GetInt("NORREL_SESSION_LENGTH", 0), 6);
}

TEST_F(Tracker, ClickComponentReportsItsName) {
    PlayerPrefs::SetInt("game_analytics_enabled_cached", 1);
    NorrelEventTracker::Init();
    ga.clear();
    auto* click = engine.CreateObject("Button")->AddComponent<norrel::ActionTrackUIClick>("new_game");
    click->Do();
    EXPECT_EQ(ga, (Strings{R"(design UIClick {"ui_name":"new_game"})"}));
}

} // namespace

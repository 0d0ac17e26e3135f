// The HUD: status texts, the hint, undo and solution gating with both answers of the rewarded
// video, and the HUD driven by clicks on its named nodes over a real game.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "game/screens/ActionGate.h"
#include "game/screens/GameHud.h"
#include "game/screens/Widgets.h"
#include "game/session/GameSettings.h"
#include "game/session/StatsSettings.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using testing::HudRun;
using testing::ScriptedVideo;

// The counts live under static keys in the prefs, not in a gate, so a leftover count would carry
// into the next test. The drain runs whatever is still queued on the dispatcher before the caller
// goes on.
void ClearCounters() {
    for (const char* key : {ActionGate::kHintKey, ActionGate::kUndoKey, ActionGate::kSolutionKey})
        kit::PlayerPrefsManager::DeleteKey(key);
    kit::MainThreadDispatcher::Drain();
}

TEST(StatusTexts, MovesAndTimeAsThePlayerReadsThem) {
    struct Case {
        int value;
        std::string moves, time;
    };
    // Moves are exact up to 999 and capped from 1000 on, while time is not capped. Minutes never
    // roll over into hours: 999 seconds is 16 * 60 + 39, so 16:39, and 6000 seconds is 100:00,
    // with three digits of minutes.
    for (const Case& c : {Case{0, "0", "00:00"}, Case{59, "59", "00:59"}, Case{999, "999", "16:39"},
                          Case{1000, "999+", "16:40"}, Case{3600, "999+", "60:00"}, Case{6000, "999+", "100:00"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MovesText(c.value), Tr("txt_moves") + ":" + c.moves);
        EXPECT_EQ(TimeText(c.value), Tr("txt_time") + ":" + c.time);
    }
    // The score keeps its minus sign and has no cap of the kind the moves have.
    EXPECT_EQ(ScoreText(-52), Tr("txt_score") + ":-52");
}

// Clears the counters on both sides of a test, because they outlast the gate. Make() builds a gate
// on the fixture's scripted video and limits; a test sets those members to steer it.
class Gate : public ::testing::Test {
protected:
    void SetUp() override { ClearCounters(); }
    void TearDown() override { ClearCounters(); }
    // The limits go in as functions reading the fixture's members, not as numbers. The lambdas
    // capture this, so a gate must not outlive its fixture.
    ActionGate Make() {
        return ActionGate(
            video, [this] { return hintsMax; }, [this] { return undoMax; });
    }
    ScriptedVideo video;
    int hintsMax = 5, undoMax = 5;
};

TEST_F(Gate, FiveFreeHintsThenAVideoThatOnlyRefills) {
    ActionGate gate = Make();
    int played = 0;
    // Availability is read before the press, so it runs 5, 4, 3, 2, 1 and is 0 when the loop ends.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(gate.HintsAvailable(), 5 - k);
        gate.Hint([] { return true; }, [&played] { ++played; }, {});
        kit::MainThreadDispatcher::Drain();
    }
    EXPECT_EQ(played, 5);
    EXPECT_EQ(video.shown, 0);
    // The refused video has to come first: it leaves the count at 0, so the next press asks for a
    // video again. With the earned one first, the refill to 5 would make the second press a plain
    // hint.
    for (bool earned : {false, true}) {
        SCOPED_TRACE(earned);
        video.earned = earned;
        gate.Hint([] { return true; }, [&played] { ++played; }, {});
        kit::MainThreadDispatcher::Drain();
        EXPECT_EQ(played, 5); // the press that shows the video gives no hint
        EXPECT_EQ(gate.HintsAvailable(), earned ? 5 : 0);
    }
    EXPECT_EQ(video.shown, 2);
}

// Hint and undo obey the same rules, so one table drives both with three presses for a case.
TEST_F(Gate, HintAndUndoByMaximum) {
    struct Case {
        int max;
        bool earned;
        int given; // of three presses
        int videos;
        int usedAfter;
    };
    // A maximum of -1 means unlimited: three given, no video, nothing counted. With 0, each press
    // shows a video, and an earned one gives the action itself. With 2, the third press shows a
    // video that gives nothing: refused, the used count stays 2; earned, it goes back to 0.
    for (const Case& c : {Case{-1, false, 3, 0, 0}, Case{0, true, 3, 3, 0}, Case{0, false, 0, 3, 0},
                          Case{2, false, 2, 1, 2}, Case{2, true, 2, 1, 0}}) {
        for (bool undo : {false, true}) {
            SCOPED_TRACE(std::to_string(c.max) + (c.earned ? " earned" : " refused") + (undo ? " undo" : " hint"));
            // A new gate does not start from zero by itself, since the used counts are shared
            // through the prefs. They are cleared for each row and for each of hint and undo.
            ClearCounters();
            // Resets the number of videos shown as well, so c.videos counts this run only.
            video = {};
            video.earned = c.earned;
            hintsMax = undoMax = c.max;
            ActionGate gate = Make();
            int given = 0;
            for (int k = 0; k < 3; ++k) {
                if (undo)
                    gate.Undo([&given] { ++given; });
                else
                    gate.Hint([] { return true; }, [&given] { ++given; }, {});
                // Lets queued work finish before the next press, which depends on the count and
                // the video answer of this one.
                kit::MainThreadDispatcher::Drain();
            }
            EXPECT_EQ(given, c.given);
            EXPECT_EQ(video.shown, c.videos);
            EXPECT_EQ(undo ? ActionGate::UndoUsed() : ActionGate::HintsUsed(), c.usedAfter);
        }
    }
}

TEST_F(Gate, AVideoThatAnswersAfterTheGateIsGoneRunsNothing) {
    // Stores the answer callback instead of calling it, so the test can answer after the gate has
    // been destroyed.
    struct Later : IRewardedVideo {
        std::function<void(bool)> pending;
        void ShowRewardedVideo(std::function<void(bool)> done) override { pending = std::move(done); }
    } later;
    int given = 0;
    {
        // The inner scope ends the gate's life while the video is still pending. A maximum of 0
        // sends the very first press to the video.
        ActionGate gate(
            later, [] { return 0; }, [] { return 0; });
        gate.Undo([&given] { ++given; });
    }
    // Proves that the video was really asked for; calling an empty std::function on the next line
    // would throw.
    ASSERT_TRUE(later.pending);
    // With a maximum of 0 an earned video normally gives the undo, so a count of 0 afterwards
    // shows that the late answer was dropped.
    later.pending(true);
    EXPECT_EQ(given, 0);
}

TEST_F(Gate, NoHintOnTheBoardShowsTheNoticeAndKeepsTheCount) {
    ActionGate gate = Make();
    int notices = 0, played = 0;
    // The first callback says whether the board has a hint. When it returns false the third one
    // runs instead of the second, and no hint is used up.
    gate.Hint([] { return false; }, [&played] { ++played; }, [&notices] { ++notices; });
    kit::MainThreadDispatcher::Drain();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(played, 0);
    EXPECT_EQ(gate.HintsAvailable(), 5);
}

TEST_F(Gate, ThreeFreeSolutionsThenEachAlsoAsksAVideo) {
    ActionGate gate = Make();
    video.earned = false;
    int started = 0;
    // A refused video does not hold the solution back: started grows on every press. Videos begin
    // with the fourth, so max(0, k - 3) gives 0, 0, 0, 1, 2.
    for (int k = 1; k <= 5; ++k) {
        gate.Solution([&started] { ++started; });
        kit::MainThreadDispatcher::Drain();
        EXPECT_EQ(started, k);
        EXPECT_EQ(video.shown, std::max(0, k - 3));
    }
    // The count is past the free three, so this press asks for a video too. Being earned, it sets
    // the used count back to 0.
    video.earned = true;
    gate.Solution([] {});
    kit::MainThreadDispatcher::Drain();
    EXPECT_EQ(ActionGate::SolutionsUsed(), 0);
}

// The settings are a process-wide singleton, so they are put back to their defaults before each
// HudRun is built. A test that needs another setting changes it after SetUp.
class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        ClearCounters();
        session::GameSettings::Instance() = session::GameSettings{};
    }
    void TearDown() override { ClearCounters(); }
};

TEST_F(Hud, TheNewGameMenuOpensAndClosesByItsButtonAndAFailedCheckLeavesItOpen) {
    HudRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Click("ButtonNew"));
    EXPECT_TRUE(run.Shown("NewGameMenu"));
    ASSERT_TRUE(run.Click("ButtonNew"));
    EXPECT_FALSE(run.Shown("NewGameMenu"));

    ASSERT_TRUE(run.Click("ButtonNew"));
    // Click still succeeds here, as it reports the press and not the outcome. The failed check
    // must leave both the menu and randomDeal as they were.
    run.check.pass = false;
    ASSERT_TRUE(run.Click("MenuWinning"));
    EXPECT_TRUE(run.Shown("NewGameMenu"));
    EXPECT_TRUE(session::GameSettings::Instance().randomDeal);

    run.check.pass = true;
    ASSERT_TRUE(run.Click("MenuWinning"));
    EXPECT_FALSE(run.Shown("NewGameMenu"));
    EXPECT_FALSE(session::GameSettings::Instance().randomDeal);
    EXPECT_EQ(run.Node("PlayMode")->GetComponent<engine::Text>()->GetText(), Tr("txt_mode_winning"));
    run.Step(70); // the early interstitial is asked for a second later
    EXPECT_EQ(run.ads.early, 1);
    EXPECT_TRUE(run.Ready());
}

TEST_F(Hud, HintBadgeCountsDownAndShowsTheVideoIconWhenNoneIsLeft) {
    HudRun run;
    run.hintsMax = 2;
    ASSERT_TRUE(run.Ready());
    // Returns the count, "video", or an empty string when neither is shown. If both were visible
    // the result would be "2video", so the comparisons below also prove that the two exclude each
    // other.
    auto badge = [&run] {
        run.Step(25);
        engine::GameObject* hint = run.Node("ButtonHint");
        engine::GameObject* circle = hint->FindChild("Badge");
        bool video = hint->FindChild("Video")->ActiveSelf();
        std::string count =
            circle->ActiveSelf() ? circle->FindChild("Count")->GetComponent<engine::Text>()->GetText() : "";
        return count + (video ? "video" : "");
    };
    EXPECT_EQ(badge(), "2");
    // Whether this deal offers a hint is not fixed by the test. It is read before the click, and
    // both outcomes are checked: a hint lowers the badge to 1, none keeps it at 2 and shows the
    // notice.
    bool hasHint = run.stage.controller->HasHint();
    ASSERT_TRUE(run.Click("ButtonHint"));
    EXPECT_EQ(badge(), hasHint ? "1" : "2");
    if (!hasHint) {
        EXPECT_TRUE(run.Shown("NoHintsDetected"));
    }
    // Writes the used count directly, so 2 - 2 leaves no hints whatever the first click did.
    kit::PlayerPrefsManager::SetInt(ActionGate::kHintKey, 2);
    kit::MainThreadDispatcher::Drain();
    EXPECT_EQ(badge(), "video");
    run.video.earned = false;
    ASSERT_TRUE(run.Click("ButtonHint"));
    EXPECT_EQ(badge(), "video");
    run.video.earned = true;
    ASSERT_TRUE(run.Click("ButtonHint"));
    EXPECT_EQ(badge(), "2");
    // One refused and one earned video; the first press was still free and showed none.
    EXPECT_EQ(run.video.shown, 2);
}

TEST_F(Hud, SolutionControlsReplaceTheMainButtonsWhileTheReplayRuns) {
    HudRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Click("ButtonSolution"));
    // The controls do not have to appear in the same step as the click, so the test waits for
    // them.
    ASSERT_TRUE(run.RunUntil([&run] { return run.Shown("SolutionButtons"); }));
    EXPECT_FALSE(run.Shown("MainButtons"));
    ASSERT_TRUE(run.Click("ButtonX3"));
    ASSERT_TRUE(run.Click("ButtonExitSolution"));
    ASSERT_TRUE(run.RunUntil([&run] { return run.Shown("DialogWindow"); }, 200));
    // The dialog is not closed by the back key, and the game does not quit under it.
    run.Back();
    EXPECT_TRUE(run.Shown("DialogWindow"));
    EXPECT_FALSE(run.engine.QuitRequested());
    ASSERT_TRUE(run.Click("Button1")); // the same deal again
    EXPECT_TRUE(run.RunUntil([&run] { return !run.Shown("DialogWindow"); }, 100));
    EXPECT_TRUE(run.RunUntil([&run] { return run.Shown("MainButtons"); }, 600));
}

TEST_F(Hud, TheSettingsWindowShowsTheCurrentModesEachTimeAndTheBackKeyClosesIt) {
    HudRun run;
    ASSERT_TRUE(run.Ready());
    // The marker of the draw mode in force is the one not dimmed.
    auto shown = [&run] { return run.Shown("DrawThree") && !run.Node("DrawOne")->FindChild("Dim")->ActiveSelf(); };
    // Remembers the mode in force so the test works from either default: it clicks the other mode
    // and expects the marker to move.
    bool one = session::GameSettings::Instance().isOneCardSet;
    ASSERT_TRUE(run.Click("ButtonOptions"));
    run.Step(30);
    EXPECT_EQ(shown(), one);
    ASSERT_TRUE(run.Click(one ? "DrawThree" : "DrawOne"));
    EXPECT_EQ(session::GameSettings::Instance().isOneCardSet, !one);
    EXPECT_EQ(shown(), !one);
    run.Back();
    run.Step(30);
    EXPECT_FALSE(run.Shown("SettingsWindow"));
    EXPECT_FALSE(run.engine.QuitRequested());
    // The window is closed at this point, so reopening must read the setting afresh instead of
    // keeping the marker from the last visit.
    session::GameSettings::Instance().isOneCardSet = one; // changed elsewhere
    ASSERT_TRUE(run.Click("ButtonOptions"));
    EXPECT_EQ(shown(), one);
    // The first back key closes the window; the second finds none open and asks to quit.
    run.Back();
    run.Step(30);
    run.Back();
    EXPECT_TRUE(run.engine.QuitRequested());
}

TEST_F(Hud, TheStatusBarFollowsTheGameAndItsSwitches) {
    // Set before HudRun is constructed, so the HUD starts with the score switched off.
    session::GameSettings::Instance().isScoreSet = false;
    HudRun run;
    ASSERT_TRUE(run.Ready());
    EXPECT_FALSE(run.Shown("Score"));
    EXPECT_TRUE(run.Shown("Moves"));
    run.hud->SetMove(1234);
    EXPECT_EQ(run.Node("Moves")->GetComponent<engine::Text>()->GetText(), Tr("txt_moves") + ":999+");
}

TEST(WinRates, ComputedInWholeNumbers) {
    struct Case {
        int played, won;
        std::optional<int> rate;
    };
    // Rates are cut, not rounded: 2 of 3 is 66.67 and gives 66. No games, or more won than played,
    // gives no rate. In the last row won * 100 does not fit in 32 bits, so the calculation needs a
    // wider type.
    for (const Case& c : {Case{97, 97, 100}, Case{3, 1, 33}, Case{3, 2, 66}, Case{1, 0, 0}, Case{0, 0, std::nullopt},
                          Case{2, 3, std::nullopt}, Case{2000000000, 1999999999, 99}}) {
        SCOPED_TRACE(std::to_string(c.played) + "/" + std::to_string(c.won));
        EXPECT_EQ(WinRate(c.played, c.won), c.rate);
    }
}

TEST_F(Hud, StatisticsByGameTypeFromTheMenuWithAResetBehindItsDialog) {
    session::StatsSettings& stats = session::StatsSettings::Instance();
    // The statistics singleton outlives a test, so earlier numbers are wiped before the known ones
    // go in.
    stats.ResetAllStats();
    stats.UpdateStats(3, session::StatsType::gamesPlayed, 97);
    stats.UpdateStats(3, session::StatsType::gamesWon, 97);
    stats.UpdateStats(3, session::StatsType::shortestTime, 75);
    stats.UpdateStats(1, session::StatsType::gamesPlayed, 3);
    stats.UpdateStats(1, session::StatsType::gamesWon, 1);
    HudRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Click("ButtonNew"));
    ASSERT_TRUE(run.Click("MenuStats"));
    run.Step(30);
    EXPECT_TRUE(run.Shown("StatsWindow"));
    StatsScreen& screen = run.hud->Stats();
    EXPECT_EQ(screen.Cell(3, "WinRate"), "100%");
    EXPECT_EQ(screen.Cell(3, "ShortestTime"), "01:15");
    EXPECT_EQ(screen.Cell(1, "WinRate"), "33%");
    EXPECT_EQ(screen.Cell(0, "Played"), "0");
    // The test never writes winRate; it follows from 97 won of 97 played.
    EXPECT_EQ(stats.Get(3, session::StatsType::winRate), 100);

    ASSERT_TRUE(run.Click("ButtonReset"));
    run.Step(30);
    // The reset acts only on OK. After cancel the cell still reads 97, and after OK both the cell
    // and the stored value are 0, with the window left open.
    ASSERT_TRUE(run.Click("Button1")); // cancel
    run.Step(30);
    EXPECT_EQ(screen.Cell(3, "Played"), "97");
    ASSERT_TRUE(run.Click("ButtonReset"));
    run.Step(30);
    ASSERT_TRUE(run.Click("Button0")); // OK
    run.Step(30);
    EXPECT_EQ(screen.Cell(3, "Played"), "0");
    EXPECT_EQ(stats.Get(3, session::StatsType::gamesPlayed), 0);
    EXPECT_TRUE(run.Shown("StatsWindow"));
    run.Back();
    run.Step(30);
    EXPECT_FALSE(run.Shown("StatsWindow"));
}

} // namespace
} // namespace screens

// The main menu over the game, driven by clicks on its named nodes: the calendar behind Standard
// scoring, play that resumes a started game, and the debug entries of debug builds only.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "game/session/GameFlow.h"
#include "game/session/GameSettings.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using session::GameSettings;
using session::TX_SolitaireState;
using testing::HudRun;

// HudRun is held by pointer so that it is built in SetUp, after the prefs and settings are
// cleared. As a plain member it would be constructed before that.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::DeleteAll();
        GameSettings::Instance() = GameSettings{};
        run = std::make_unique<HudRun>();
        ASSERT_TRUE(run->Ready());
    }
    // Opens the menu from the game and waits until it is shown. No other window should be open
    // when it is called.
    void Open() {
        ASSERT_TRUE(run->Click("ButtonMenu"));
        run->Step(40);
        ASSERT_TRUE(run->Shown("MainMenuWindow"));
        EXPECT_EQ(run->stage.flow->State(), TX_SolitaireState::Menu);
    }
    std::unique_ptr<HudRun> run;
};

TEST_F(MainMenu, CalendarNeedsStandardScoring) {
    struct Case {
        const char* name;
        bool vegas, cumulative;
        const char* answer; // the dialog's button, or none when no dialog opens
        bool calendar;
    };
    // Standard scoring opens the calendar directly. Both Vegas kinds ask first: Button0 switches
    // to Standard and goes on, Button1 leaves everything as it was.
    for (const Case& c :
         {Case{"standard", false, false, nullptr, true}, Case{"vegas ok", true, false, "Button0", true},
          Case{"vegas cancel", true, false, "Button1", false}, Case{"cumulative ok", false, true, "Button0", true}}) {
        SCOPED_TRACE(c.name);
        GameSettings& s = GameSettings::Instance();
        // Exactly one of the three scoring flags is true in each case.
        s.isStandardSet = !c.vegas && !c.cumulative;
        s.isVegasSet = c.vegas;
        s.isCumulativeVegasSet = c.cumulative;
        // Starts from draw three, so a change to draw one can be seen. It stays false for
        // "standard", where no dialog appears, and becomes true after OK.
        s.isOneCardSet = false;
        Open();
        ASSERT_TRUE(run->Click("MenuCalendar"));
        run->Step(40);
        if (c.answer) {
            ASSERT_TRUE(run->Shown("DialogWindow"));
            EXPECT_FALSE(run->Shown("CalendarWindow"));
            ASSERT_TRUE(run->Click(c.answer));
            run->Step(40);
        }
        EXPECT_EQ(run->Shown("CalendarWindow"), c.calendar);
        EXPECT_FALSE(run->Shown("DialogWindow"));
        if (c.calendar) {
            EXPECT_TRUE(s.isStandardSet);
            EXPECT_FALSE(s.isVegasSet || s.isCumulativeVegasSet);
            EXPECT_EQ(s.isOneCardSet, c.answer != nullptr) << "switching to Standard also switches to draw one";
            EXPECT_FALSE(run->Shown("MainMenuWindow"));
            EXPECT_EQ(run->stage.flow->State(), TX_SolitaireState::Calendar);
        } else {
            EXPECT_TRUE(s.isVegasSet) << "cancel only closes the dialog";
            EXPECT_TRUE(run->Shown("MainMenuWindow"));
        }
        // The cases share one HudRun, so whatever is still open, the calendar or the menu, is
        // closed one window at a time before the next Open().
        while (run->hud->Windows().Animator().Top()) {
            run->hud->Windows().Close();
            run->Step(40);
        }
    }
}

TEST_F(MainMenu, PlayResumesAStartedGameWithoutDealing) {
    ASSERT_TRUE(run->stage.controller->HasGame());
    run->stage.controller->OnClickAnywhere(); // the first action starts the game
    ASSERT_TRUE(GameSettings::Instance().isGameStarted);
    // Keeps a copy of the deal to compare after the visit to the menu; a new deal would change it.
    std::string deal = run->stage.controller->Deal().data1;
    Open();
    ASSERT_TRUE(run->Click("MenuPlay"));
    run->Step(40);
    ASSERT_TRUE(run->Ready());
    EXPECT_FALSE(run->Shown("MainMenuWindow"));
    EXPECT_EQ(run->stage.controller->Deal().data1, deal);
    EXPECT_EQ(run->stage.flow->State(), TX_SolitaireState::Game);
    // Leaving the menu must clear this flag as well as set the flow's state back to Game.
    EXPECT_FALSE(GameSettings::Instance().isMenu);
}

TEST_F(MainMenu, StatisticsAndSettingsOpenOverIt) {
    Open();
    ASSERT_TRUE(run->Click("MenuStats"));
    run->Step(40);
    EXPECT_TRUE(run->Shown("StatsWindow"));
    // Back closes only the top window, so the menu is still there underneath.
    run->Back();
    run->Step(40);
    EXPECT_TRUE(run->Shown("MainMenuWindow"));
    ASSERT_TRUE(run->Click("MenuSettings"));
    run->Step(40);
    EXPECT_TRUE(run->Shown("SettingsWindow"));
    EXPECT_EQ(run->stage.flow->State(), TX_SolitaireState::Settings);
}

TEST_F(MainMenu, DebugEntriesOnlyInDebugBuilds) {
    Open();
#ifdef NDEBUG
    // In release builds the entries are not just hidden: no node is found under their names.
    EXPECT_EQ(run->Node("MenuDebugClear"), nullptr);
    EXPECT_EQ(run->Node("MenuDebugCalendar"), nullptr);
#else
    GameSettings& s = GameSettings::Instance();
    ASSERT_TRUE(run->Click("MenuDebugCalendar"));
    EXPECT_EQ(s.startMonth, 11);
    EXPECT_EQ(s.startYear, 2016);
    // Stores something first, so the check below proves that the clear entry really deleted it.
    engine::PlayerPrefs::SetString("StatsGame", "{}");
    ASSERT_TRUE(run->Click("MenuDebugClear"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("StatsGame"));
    // The year set by the calendar entry is replaced too: 2016 before the clear, 2019 after it.
    EXPECT_EQ(s.startYear, 2019);
#endif
}

} // namespace
} // namespace screens

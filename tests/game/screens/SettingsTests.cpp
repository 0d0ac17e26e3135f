// The settings screen driven by clicks on its named nodes over a real game: every switch and
// marker, the scoring dialog with its confirmation and its cancel, the calendar warning, the
// appearance pickers and what they change on the board, the language, the help screens, and
// stored picker choices that no picture has.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "game/screens/CardDanceScreen.h"
#include "game/screens/GameHud.h"
#include "game/screens/Widgets.h"
#include "game/session/BackGround.h"
#include "game/session/BoardView.h"
#include "game/rules/Card.h"
#include "game/session/CardObject.h"
#include "game/session/GameFlow.h"
#include "game/session/GameSettings.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/fx/Sound.h"
#include "kit/localization/LanguageController.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using session::GameSettings;
using testing::Find;
using testing::HudRun;

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // Both copies are reset, the settings in memory and the stored record; a record left by
        // another test could otherwise be read back into the game.
        GameSettings::Instance() = GameSettings{};
        engine::PlayerPrefs::DeleteKey(session::PlayerPrefAPI::kSettingKey);
        kit::LanguageController::SetLanguageSelected(kit::Language::English);
    }
    // The language is shared by the whole test program, so the test that switches to Russian must
    // not leave it that way for later ones.
    void TearDown() override { kit::LanguageController::SetLanguageSelected(kit::Language::English); }

    // Returns a bool and does not assert, so the caller's ASSERT_TRUE can end the test. It waits
    // for the deal first, then gives the window half a second to open.
    static bool Open(HudRun& run) {
        if (!run.Ready() || !run.Click("ButtonOptions")) return false;
        run.Step(30);
        return run.Shown("SettingsWindow");
    }
    static bool On(HudRun& run, const std::string& control) {
        engine::GameObject* o = run.Node(control);
        // True only when exactly the On picture is active. Both pictures showing, neither showing,
        // or a missing control all count as not on.
        return o && o->FindChild("On")->ActiveSelf() && !o->FindChild("Off")->ActiveSelf();
    }
    // The setting stored in the preferences (the record written at that moment).
    static GameSettings Stored() {
        // The stored text is applied over fresh defaults in a separate object, so the running
        // game's settings are not touched by the check.
        GameSettings stored;
        session::PlayerPrefAPI::ApplyRecordText(engine::PlayerPrefs::GetString(session::PlayerPrefAPI::kSettingKey),
                                                stored);
        return stored;
    }
};

TEST_F(Settings, EverySwitchFlipsItsOptionShowsItAndIsReadAgainAtTheNextOpening) {
    struct Case {
        const char* control;
        // A pointer to member lets one loop read and flip a different option for each control, as
        // s.*c.flag.
        bool GameSettings::*flag;
    };
    const Case cases[] = {{"SoundSwitch", &GameSettings::isSoundSet},
                          {"ViewScoreTimeSwitch", &GameSettings::isMoveTimeSet},
                          {"HandSwitch", &GameSettings::isHandSet},
                          {"EffectsSwitch", &GameSettings::isEffectSet},
                          {"AutoCompleteSwitch", &GameSettings::isAutoCompleteSet},
                          {"AutoHintSwitch", &GameSettings::isAutoHintSet},
                          {"AutoTapMoveSwitch", &GameSettings::isAutoTapMoveSet},
                          {"CongratsScreenSwitch", &GameSettings::isCongratsScreenSet}};
    HudRun run;
    // Needed before opening: the congratulation switch is in the list, and a click on a control
    // that is not shown returns false.
    run.danceToggle = true;
    ASSERT_TRUE(Open(run));
    GameSettings& s = GameSettings::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The starting value is read and not assumed, so the loop holds whichever way an option is
        // set by default.
        bool before = s.*c.flag;
        EXPECT_EQ(On(run, c.control), before);
        ASSERT_TRUE(run.Click(c.control));
        EXPECT_EQ(s.*c.flag, !before);
        EXPECT_EQ(On(run, c.control), !before);
    }
    run.Back();
    run.Step(30);
    EXPECT_FALSE(run.Shown("SettingsWindow"));
    // Leaving the screen keeps every choice.
    GameSettings stored = Stored();
    for (const Case& c : cases) EXPECT_EQ(stored.*c.flag, s.*c.flag) << c.control;
    // Changed elsewhere: the switches show it at the next opening.
    for (const Case& c : cases) s.*c.flag = !(s.*c.flag);
    // The flags were flipped while the window was closed. No frames are stepped after the click's
    // own two, so the switches must be right as soon as the window opens.
    ASSERT_TRUE(run.Click("ButtonOptions"));
    for (const Case& c : cases) EXPECT_EQ(On(run, c.control), s.*c.flag) << c.control;
}

TEST_F(Settings, TheMoveAndTimeSwitchShowsOnTheHudAtOnceAndIsSaved) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    // ActiveSelf asks about the node's own flag, so the answer does not depend on whether a parent
    // is hidden behind the settings window.
    ASSERT_TRUE(run.Node("Moves")->ActiveSelf());
    ASSERT_TRUE(run.Click("ViewScoreTimeSwitch"));
    EXPECT_FALSE(run.Node("Moves")->ActiveSelf());
    EXPECT_FALSE(run.Node("Time")->ActiveSelf());
    EXPECT_TRUE(run.Node("Score")->ActiveSelf());
    // The window is still open here, so the choice must have been saved by the click and not by
    // leaving the screen.
    EXPECT_FALSE(Stored().isMoveTimeSet);
}

TEST_F(Settings, TheHandSwitchMovesTheStockToTheOtherSideAtOnce) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    auto stockX = [&run] {
        // Measured from the middle of the board, so the sign tells the side: left is negative,
        // right is positive.
        return run.stage.board->Object(game::DECK_PIVOT)->Rect().Position().x - HudRun::kWidth / 2.0f;
    };
    float before = stockX();
    // With the stock exactly in the middle, the sign comparison below could not tell the sides
    // apart.
    ASSERT_NE(before, 0);
    ASSERT_TRUE(run.Click("HandSwitch"));
    // Gives the cards up to 200 frames to reach their new places before the stock is measured.
    run.RunUntil([&run] { return !run.stage.board->AnyInFlight(); }, 200);
    // The product of the two offsets is negative only when they lie on opposite sides.
    EXPECT_LT(stockX() * before, 0) << "the stock on the other side of the board";
    EXPECT_TRUE(Stored().isHandSet);
}

TEST_F(Settings, TurningSoundOffPlaysNothingAndOnPlaysTheUpSound) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    gameui::Sound& sound = gameui::Sound::Instance();
    // Plays a known clip as a marker. As long as LastClip still names it, nothing has been played
    // since.
    sound.MissCard();
    ASSERT_EQ(sound.LastClip(), "missCard");
    ASSERT_TRUE(run.Click("SoundSwitch"));
    EXPECT_FALSE(GameSettings::Instance().isSoundSet);
    // The click that turns sound off must itself be silent.
    EXPECT_EQ(sound.LastClip(), "missCard");
    ASSERT_TRUE(run.Click("HandSwitch"));
    EXPECT_EQ(sound.LastClip(), "missCard") << "no sound of any switch while sound is off";
    ASSERT_TRUE(run.Click("SoundSwitch"));
    // rfind at position 0 is a prefix test; the rest of the clip's name is left open.
    EXPECT_EQ(sound.LastClip().rfind("up_", 0), 0u);
    // The silent click above had already turned the hand switch on, so this one turns it off and
    // must give the down sound.
    ASSERT_TRUE(run.Click("HandSwitch")); // off again
    EXPECT_EQ(sound.LastClip().rfind("down_", 0), 0u);
}

TEST_F(Settings, TheCongratulationSwitchIsOfferedOnlyWhenRemoteConfigurationSaysSo) {
    HudRun run;
    run.danceToggle = false;
    ASSERT_TRUE(Open(run));
    EXPECT_FALSE(run.Shown("CongratsScreenSwitchRow"));
    run.Back();
    run.Step(30);
    // Changed between two openings of the same HUD, so the row has to follow the current answer
    // and not the one found when the screen was built.
    run.danceToggle = true;
    ASSERT_TRUE(run.Click("ButtonOptions"));
    EXPECT_TRUE(run.Shown("CongratsScreenSwitchRow"));
}

TEST_F(Settings, OrientationMarksTheChoice) {
    struct Case {
        const char* button;
        GameSettings::OrientationType type;
        // Index into the buttons array of the one that must carry the mark.
        int marked;
    };
    const char* buttons[] = {"OrientationPortrait", "OrientationLandscape", "OrientationAuto"};
    HudRun run;
    ASSERT_TRUE(Open(run));
    for (const Case& c : {Case{"OrientationLandscape", GameSettings::OrientationType::LandSpace, 1},
                          Case{"OrientationPortrait", GameSettings::OrientationType::Portrait, 0},
                          Case{"OrientationAuto", GameSettings::OrientationType::Auto, 2}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(run.Click(c.button));
        EXPECT_EQ(GameSettings::Instance().orientationType, c.type);
        // Checks the three marks together, so a mark left behind on the previous choice fails as
        // well.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(run.Node(buttons[i])->FindChild("Mark")->ActiveSelf(), i == c.marked);
        EXPECT_EQ(Stored().orientationType, c.type);
    }
}

TEST_F(Settings, ADrawModeChangeLeavesTheRunningGameAndDuringADailyChallengeOnlyWarns) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    GameSettings& s = GameSettings::Instance();
    // Set directly, so that the click on DrawOne below is a real change and not a tap on the mode
    // in force.
    s.isOneCardSet = false;
    // A move is made so that the counter no longer reads as in a fresh deal; a new deal would then
    // show in its text.
    run.stage.board->PressStock();
    ASSERT_TRUE(run.RunUntil([&run] { return !run.stage.board->AnyInFlight(); }));
    std::string moves = run.Node("Moves")->GetComponent<engine::Text>()->GetText();
    ASSERT_TRUE(run.Click("DrawOne"));
    EXPECT_TRUE(s.isOneCardSet);
    EXPECT_FALSE(run.Node("DrawOne")->FindChild("Dim")->ActiveSelf());
    EXPECT_TRUE(run.Node("DrawThree")->FindChild("Dim")->ActiveSelf());
    // Half a second in which a new deal, had the change started one, would have reset the counter.
    run.Step(30);
    EXPECT_EQ(run.Node("Moves")->GetComponent<engine::Text>()->GetText(), moves) << "the game in play goes on";

    // The daily challenge is imitated by its flags alone; the deal on the board stays the same.
    s.isCalendarGame = true;
    s.calendarIsOneCardSet = true;
    ASSERT_TRUE(run.Click("DrawThree"));
    // The click on DrawThree was refused: the option still says one card.
    EXPECT_TRUE(s.isOneCardSet);
    ASSERT_TRUE(run.Shown("DialogWindow"));
    run.Step(30);
    // Searched under the dialog, because the settings window has a Header of its own.
    EXPECT_EQ(Find(run.Node("DialogWindow"), "Header")->GetComponent<engine::Text>()->GetText(),
              Tr("txt_header_settings_calendar"));
    ASSERT_TRUE(run.Click("Button0"));
    run.Step(30);
    EXPECT_FALSE(run.Shown("DialogWindow"));
    EXPECT_TRUE(run.Shown("SettingsWindow"));
}

TEST_F(Settings, CancellingTheModeDialogRestoresTheModeInForceBeforeTheChange) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    GameSettings& s = GameSettings::Instance();
    // An active Dim child means that the mode is not the one in force.
    auto dimmed = [&run](const char* name) { return run.Node(name)->FindChild("Dim")->ActiveSelf(); };
    // Vegas, cancelled: Standard again with its markers.
    ASSERT_TRUE(run.Click("ScoringVegas"));
    ASSERT_TRUE(run.Shown("DialogWindow"));
    // The new mode is set as soon as it is tapped, before the dialog is answered. The earlier one
    // is kept in PrevScoringMode, here 0 for Standard, so that cancel can put it back.
    EXPECT_TRUE(s.isVegasSet);
    EXPECT_EQ(run.hud->Settings().PrevScoringMode(), 0);
    run.Step(30);
    ASSERT_TRUE(run.Click("Button1")); // cancel
    run.Step(30);
    EXPECT_TRUE(s.isStandardSet && !s.isVegasSet && !s.isCumulativeVegasSet);
    EXPECT_FALSE(dimmed("ScoringStandard"));
    EXPECT_TRUE(dimmed("ScoringVegas"));
    EXPECT_TRUE(run.Shown("SettingsWindow"));
    // The mode in force is cumulative Vegas, set elsewhere since the screen was built: cancelling
    // a change to Standard goes back to it, not to the mode of the first opening.
    run.Back();
    run.Step(30);
    // Value 2 is cumulative Vegas, as the last checks show. It is set while the screen is closed,
    // so the next opening has to take it as the mode to return to.
    SettingsScreen::SetValueScoring(2);
    ASSERT_TRUE(run.Click("ButtonOptions"));
    run.Step(30);
    ASSERT_TRUE(run.Click("ScoringStandard"));
    run.Step(30);
    ASSERT_TRUE(run.Click("Button1"));
    run.Step(30);
    // A remembered value from the first opening would give Standard here.
    EXPECT_TRUE(s.isCumulativeVegasSet && !s.isStandardSet);
    EXPECT_FALSE(dimmed("ScoringCumulative"));
}

TEST_F(Settings, ConfirmingAModeChangeClosesDialogAndScreenAndDealsAnew) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    run.stage.board->PressStock();
    // Waits until the counter has left zero; otherwise the zero expected at the end would prove
    // nothing about a new deal.
    ASSERT_TRUE(
        run.RunUntil([&run] { return run.Node("Moves")->GetComponent<engine::Text>()->GetText() != MovesText(0); }));
    ASSERT_TRUE(run.Click("ScoringVegas"));
    run.Step(30);
    ASSERT_TRUE(run.Click("Button0")); // OK
    run.Step(40);
    EXPECT_FALSE(run.Shown("DialogWindow"));
    EXPECT_FALSE(run.Shown("SettingsWindow"));
    // Waits for the new deal to be laid out before the counter is read.
    EXPECT_TRUE(run.Ready());
    EXPECT_EQ(run.Node("Moves")->GetComponent<engine::Text>()->GetText(), MovesText(0)) << "a new deal";
    EXPECT_TRUE(GameSettings::Instance().isVegasSet);
    // The mark of a pending change must not outlast the new deal.
    EXPECT_FALSE(GameSettings::Instance().isCriticalChanges);
    EXPECT_TRUE(Stored().isVegasSet);
    EXPECT_EQ(run.stage.flow->State(), session::TX_SolitaireState::Game);
}

TEST_F(Settings, TheCumulativeScoreHasAResetThatZeroesBothTotals) {
    GameSettings& s = GameSettings::Instance();
    // Chosen before the HUD is built, so the screen opens with the cumulative mode and its reset
    // button.
    SettingsScreen::SetValueScoring(2);
    // Both totals differ from zero, one for each draw mode, so a reset that reached only the
    // current mode would be noticed.
    s.scoreComulativeVegasOne = -120;
    s.scoreComulativeVegasThree = 48;
    HudRun run;
    ASSERT_TRUE(Open(run));
    ASSERT_TRUE(run.Shown("ButtonResetScore"));
    // 150 lies between the block's two heights, with the reset button and without it.
    EXPECT_GT(engine::RectTransform::Ensure(*run.Node("ScoringBlock")).GetRect().height, 150);
    ASSERT_TRUE(run.Click("ButtonResetScore"));
    run.Step(30);
    ASSERT_TRUE(run.Click("Button1")); // cancel: nothing changes
    run.Step(30);
    EXPECT_EQ(s.scoreComulativeVegasOne, -120);
    ASSERT_TRUE(run.Click("ButtonResetScore"));
    run.Step(30);
    ASSERT_TRUE(run.Click("Button0"));
    run.Step(30);
    EXPECT_EQ(s.scoreComulativeVegasOne, 0);
    EXPECT_EQ(s.scoreComulativeVegasThree, 0);
    // The HUD's score must follow at once, while the settings window is still open.
    EXPECT_EQ(run.Node("Score")->GetComponent<engine::Text>()->GetText(), ScoreText(0));
    // The reset must reach the stored record too, or the old totals would return at the next
    // start.
    EXPECT_EQ(Stored().scoreComulativeVegasThree, 0);
    // Standard has no reset, and its block is the low one.
    run.Back();
    run.Step(30);
    SettingsScreen::SetValueScoring(0);
    ASSERT_TRUE(run.Click("ButtonOptions"));
    run.Step(2);
    EXPECT_FALSE(run.Shown("ButtonResetScore"));
    EXPECT_LT(engine::RectTransform::Ensure(*run.Node("ScoringBlock")).GetRect().height, 150);
}

// With the art painted: each picker marks the current entry, a tap chooses at once and shows on
// the board, back keeps the choice and the preview follows it.
TEST_F(Settings, PickersChooseBackgroundBackAndFaceAndTheBoardShowsThemAtOnce) {
    // Art is painted but no renderer is made, so sprites can be compared by name without any
    // offscreen drawing.
    HudRun run(HudRun::kWidth, HudRun::kHeight, false, true);
    ASSERT_TRUE(Open(run));
    const gameui::ArtSet* art = run.stage.board->Art();
    ASSERT_NE(art, nullptr);
    GameSettings& s = GameSettings::Instance();
    auto marked = [&run](const char* window, int entry) {
        // The pickers use the same entry names, so the search has to start at the given picker's
        // window.
        engine::GameObject* o = Find(run.Node(window), "Entry" + std::to_string(entry));
        return o && o->FindChild("CheckMark")->ActiveSelf();
    };
    // A card of the stock shows its back, the top card of the last column its face.
    auto cardSprite = [&run](bool face) -> std::string {
        // Takes the first card that shows the wanted side and skips the bases. The result is empty
        // when no card does, which fails the comparisons below.
        for (const auto& [id, card] : run.stage.board->Objects())
            if (!card->IsBase() && card->ShowsFace() == face)
                return card->GetGameObject().FindChild("Picture")->GetComponent<engine::Image>()->GetSprite()->texture;
        return {};
    };

    ASSERT_TRUE(run.Click("ButtonCardBack"));
    run.Step(30);
    ASSERT_TRUE(run.Shown("CardBackScreen"));
    EXPECT_TRUE(marked("CardBackScreen", 0));
    ASSERT_TRUE(run.Click(Find(run.Node("CardBackScreen"), "Entry2")));
    EXPECT_EQ(s.visualCardBacksSet, 2);
    EXPECT_FALSE(marked("CardBackScreen", 0));
    EXPECT_TRUE(marked("CardBackScreen", 2));
    // Read while the picker is still open: the board has to change on the tap and not on leaving.
    EXPECT_EQ(cardSprite(false), art->cardbackHiResolurion[2]->texture);
    ASSERT_TRUE(run.Click(Find(run.Node("CardBackScreen"), "Entry2")));
    EXPECT_TRUE(marked("CardBackScreen", 2)) << "a tap on the current entry keeps its marks";
    ASSERT_TRUE(run.Click(Find(run.Node("CardBackScreen"), "ButtonPickerBack")));
    run.Step(30);
    EXPECT_FALSE(run.Shown("CardBackScreen"));
    // Compares the sprite itself with the art set's entry, where the board check above compares
    // texture names.
    EXPECT_EQ(Find(run.Node("ButtonCardBack"), "Preview")->GetComponent<engine::Image>()->GetSprite(),
              art->cardbackHiResolurion[2]);
    EXPECT_EQ(Stored().visualCardBacksSet, 2);

    ASSERT_TRUE(run.Click("ButtonCardFace"));
    run.Step(30);
    ASSERT_TRUE(run.Click(Find(run.Node("CardFaceScreen"), "Entry2")));
    EXPECT_EQ(s.visualCardFacesSet, 2);
    // Only the folder of the face style is checked, because the rest of the name depends on which
    // card was found.
    EXPECT_EQ(cardSprite(true).rfind("art/faces2/", 0), 0u) << cardSprite(true);
    run.Back(); // the back key closes a picker too, and the choice is kept
    run.Step(30);
    EXPECT_FALSE(run.Shown("CardFaceScreen"));
    EXPECT_TRUE(run.Shown("SettingsWindow"));
    EXPECT_EQ(Stored().visualCardFacesSet, 2);

    ASSERT_TRUE(run.Click("ButtonBackground"));
    run.Step(30);
    ASSERT_TRUE(run.Click(Find(run.Node("PlayBackgroundScreen"), "Entry1")));
    run.Step();
    auto* table = run.Node("Table")->GetComponent<engine::Image>();
    // The run is 1080 by 1920, so the picture comes from the portrait list.
    EXPECT_EQ(table->GetSprite(), art->backgroundPortrait[1]);
    EXPECT_EQ(run.Node("Table")->GetComponent<session::BackGround>()->Shown(), 1);
}

// A stored choice past the pictures (a damaged or older record) takes the default.
TEST_F(Settings, StoredPickerChoicesOutOfRangeTakeTheDefaults) {
    GameSettings stored;
    stored.visualPlayBackgroundSet = 7;
    stored.visualCardBacksSet = -2;
    // The count itself is the first value past the last style, so this tests the very edge of the
    // range.
    stored.visualCardFacesSet = gameui::kFaceStyles;
    // Written through RecordText, so the record is well formed and only the three values are out
    // of range.
    engine::PlayerPrefs::SetString(session::PlayerPrefAPI::kSettingKey, session::PlayerPrefAPI::RecordText(stored));
    // Called for its effect: it reads the record into the shared settings, which are checked next.
    session::PlayerPrefAPI::Get();
    GameSettings& s = GameSettings::Instance();
    EXPECT_EQ(s.visualPlayBackgroundSet, 0);
    EXPECT_EQ(s.visualCardBacksSet, 0);
    // The default face is 1, unlike the background and the back, which fall back to 0.
    EXPECT_EQ(s.visualCardFacesSet, 1);
    HudRun run;
    ASSERT_TRUE(Open(run));
    ASSERT_TRUE(run.Click("ButtonCardFace"));
    run.Step(30);
    EXPECT_TRUE(Find(run.Node("CardFaceScreen"), "Entry1")->FindChild("CheckMark")->ActiveSelf());
    // One set past the pictures in the running game: no entry is marked and a choice mends it.
    run.Back();
    run.Step(30);
    // Set in memory after loading, past the correction made there, so the picker itself has to
    // cope with it.
    s.visualCardBacksSet = 99;
    ASSERT_TRUE(run.Click("ButtonCardBack"));
    run.Step(30);
    for (int i = 0; i < gameui::kBackStyles; ++i)
        EXPECT_FALSE(
            Find(run.Node("CardBackScreen"), "Entry" + std::to_string(i))->FindChild("CheckMark")->ActiveSelf());
    // The tap must work although there was no marked entry to take the mark from.
    ASSERT_TRUE(run.Click(Find(run.Node("CardBackScreen"), "Entry1")));
    EXPECT_EQ(s.visualCardBacksSet, 1);
}

TEST_F(Settings, TheLanguageDropDownChangesTheTextsAtOnce) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    // The pointer is kept across the change, so the check below shows that this same text object
    // gets the new words.
    engine::Text* header = run.Node("SettingsWindow")->FindChild("Header")->GetComponent<engine::Text>();
    ASSERT_EQ(header->GetText(), "Settings");
    ASSERT_TRUE(run.Click("LanguageDropdown"));
    // Looked up after the click, which is what opens the list.
    engine::GameObject* list = run.Node("Dropdown List");
    ASSERT_NE(list, nullptr);
    // Items count from zero, so this is the second language in the list.
    ASSERT_TRUE(run.Click(Find(list, "Item 1")));
    EXPECT_EQ(kit::LanguageController::languageSelected(), kit::Language::Russian);
    // Nothing is stepped beyond the two frames of the click, so the open window must be
    // retranslated by then.
    EXPECT_EQ(header->GetText(), "Настройки");
    EXPECT_EQ(ButtonLabel(run.Node("ButtonSettingsBack")), "Назад");
    EXPECT_EQ(Find(run.Node("LanguageDropdown"), "Label")->GetComponent<engine::Text>()->GetText(), "Русский");
}

TEST_F(Settings, HelpScreensOpenFromTheSettingsAndCloseByBack) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    ASSERT_TRUE(run.Click("ButtonHowToPlay"));
    run.Step(30);
    EXPECT_TRUE(run.Shown("RulesScreen"));
    run.Back();
    run.Step(30);
    EXPECT_FALSE(run.Shown("RulesScreen"));
    ASSERT_TRUE(run.Click("ButtonManual"));
    run.Step(30);
    ASSERT_TRUE(run.Shown("ManualScreen"));
    auto* banner = run.Node("Banner")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(banner->GetSprite(), nullptr) << "the banner in the player's language";
    // The ending follows from the English chosen in SetUp.
    EXPECT_EQ(banner->GetSprite()->texture, "art/help/banner_en");
    // Opens the rules from inside the manual, so the two screens are now stacked over the
    // settings.
    ASSERT_TRUE(run.Click("ButtonRules"));
    run.Step(30);
    EXPECT_TRUE(run.Shown("RulesScreen"));
    // Closed from the top down: the rules first, then the manual, which leaves the settings window
    // showing.
    ASSERT_TRUE(run.Click("ButtonRulesBack"));
    run.Step(30);
    ASSERT_TRUE(run.Click("ButtonManualBack"));
    run.Step(30);
    EXPECT_FALSE(run.Shown("ManualScreen"));
    EXPECT_TRUE(run.Shown("SettingsWindow"));
    ASSERT_TRUE(run.Click("ButtonStats"));
    run.Step(30);
    EXPECT_TRUE(run.Shown("StatsWindow"));
}

TEST_F(Settings, TheBackButtonSavesAndGoesBackToTheGame) {
    HudRun run;
    ASSERT_TRUE(Open(run));
    EXPECT_EQ(run.stage.flow->State(), session::TX_SolitaireState::Settings);
    // Auto hint is on by default, so one click turns it off; the last check relies on that.
    ASSERT_TRUE(run.Click("AutoHintSwitch"));
    ASSERT_TRUE(run.Click("ButtonSettingsBack"));
    run.Step(30);
    EXPECT_FALSE(run.Shown("SettingsWindow"));
    // Hiding the window is not enough: the flow must also leave its Settings state.
    EXPECT_EQ(run.stage.flow->State(), session::TX_SolitaireState::Game);
    EXPECT_FALSE(Stored().isAutoHintSet);
}

// The win dance's overlay: the skip button only when remote configuration offers it, fading in
// half a second after the dance starts, transparent again when the overlay hides.
TEST_F(Settings, TheDanceSkipButtonIsOfferedByRemoteConfigurationAndFadesIn) {
    // Each value gets a new HudRun, so the second pass does not inherit an overlay that has
    // already faded.
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        HudRun run;
        run.danceSkipButton = enabled;
        ASSERT_TRUE(run.Ready());
        engine::GameObject* screen = run.Node("CardDanceScreen");
        auto* overlay = screen->GetComponent<CardDanceScreen>();
        ASSERT_NE(overlay, nullptr);
        // Activated directly, which starts the overlay's clock without playing a game to its win.
        screen->SetActive(true);
        run.Step();
        EXPECT_EQ(run.Shown("ButtonSkip"), enabled);
        // With the frame above that makes 25 frames, 25/60 s, still short of the half second.
        run.Step(24); // 0.42 s
        EXPECT_EQ(overlay->Alpha(), 0.0f);
        // 37 frames in all, about a tenth of a second into the fade, so the value must lie
        // strictly between the ends.
        run.Step(12); // 0.62 s: fading in
        if (enabled) {
            EXPECT_GT(overlay->Alpha(), 0.0f);
            EXPECT_LT(overlay->Alpha(), 1.0f);
        }
        // 57 frames in all, 0.95 s, by which time the fade must be complete.
        run.Step(20);
        EXPECT_EQ(overlay->Alpha(), enabled ? 1.0f : 0.0f);
        screen->SetActive(false);
        // Checked without another frame, so hiding itself has to reset the value; the next dance
        // then starts transparent.
        EXPECT_EQ(overlay->Alpha(), 0.0f);
    }
}

} // namespace
} // namespace screens

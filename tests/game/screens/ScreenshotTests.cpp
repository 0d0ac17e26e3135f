// The board with the HUD drawn offscreen in portrait and in landscape, and the settings window,
// saved as PNG files and checked by probes at the places the layout gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>

#include "engine/device/WallClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/raster/Surface.h"
#include "game/screens/CalendarScreen.h"
#include "game/rules/Card.h"
#include "game/session/BoardView.h"
#include "game/session/CardObject.h"
#include "game/session/GameSettings.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using testing::HudRun;

// Falls back to the working directory when TX_DATA_DIR is unset. A folder that already exists is
// no error.
std::filesystem::path Shots() {
    const char* base = std::getenv("TX_DATA_DIR");
    std::filesystem::path dir = std::filesystem::path(base ? base : ".") / "screens";
    std::filesystem::create_directories(dir);
    return dir;
}

// A point inside a node, at fractions of its width and height from its lower-left corner, in
// image pixels (y down).
struct Probe {
    int x, y;
};
Probe Inside(engine::RectTransform& rect, float fx, float fy, int height) {
    auto c = rect.GetWorldCorners();
    // Goes from corner 0 towards the opposite corner 2: for a node from x 100 to x 300, fx 0.1
    // gives 120.
    float x = c[0].x + (c[2].x - c[0].x) * fx, y = c[0].y + (c[2].y - c[0].y) * fy;
    // Flips y to image rows: in an image 960 high, world y 0 becomes the last row, 959. The casts
    // cut fractions off.
    return {static_cast<int>(x), height - 1 - static_cast<int>(y)};
}

// Every label of the node's buttons fits its box.
void ExpectLabelsFit(engine::GameObject* root) {
    // A hidden node ends the walk for its whole branch, so texts that are not on show are not
    // measured.
    if (!root || !root->ActiveInHierarchy()) return;
    if (auto* text = root->GetComponent<engine::Text>()) {
        // Only the width is compared, with one unit of tolerance.
        EXPECT_LE(text->Layout().blockWidth, engine::RectTransform::Ensure(*root).GetRect().width + 1)
            << root->Name() << " \"" << text->GetText() << "\" runs out of its box";
    }
    for (engine::GameObject* child : root->Children()) ExpectLabelsFit(child);
}

class Screenshot : public ::testing::TestWithParam<bool> {
protected:
    // The settings are one shared object, so a choice made by an earlier test would otherwise
    // change the pictures taken here.
    void SetUp() override { session::GameSettings::Instance() = session::GameSettings{}; }
};

TEST_P(Screenshot, BoardAndHudWhereTheLayoutPutsThem) {
    bool portrait = GetParam();
    int w = portrait ? 540 : 960, h = portrait ? 960 : 540;
    HudRun run(w, h, true);
    // Create may give no renderer on a machine without offscreen drawing. The test is then
    // skipped, since there would be no picture to probe.
    if (!run.renderer) GTEST_SKIP() << "no offscreen drawing here";
    ASSERT_TRUE(run.Ready());
    run.Step(30);
    auto file = Shots() / (portrait ? "board-portrait.png" : "board-landscape.png");
    ASSERT_TRUE(run.renderer->SaveScreenshot(file));
    // The probes read the file back from disk, so saving and loading the PNG are tested along with
    // the drawing.
    auto shot = engine::LoadPng(file);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Width(), w);
    auto at = [&](Probe p) { return engine::ReadPixel(*shot, p.x, p.y); };

    // The probe sits near the lower-left corner, away from the middle where a label would be hit
    // instead of the button's own colour.
    auto play = at(Inside(engine::RectTransform::Ensure(*run.Node("ButtonNew")), 0.1f, 0.15f, h));
    // Colours are judged by the gap between two channels and not by exact values, so small changes
    // of shade do not fail the test.
    EXPECT_GT(play.g, play.r + 40) << "the green play button";
    auto options = at(Inside(engine::RectTransform::Ensure(*run.Node("ButtonOptions")), 0.1f, 0.15f, h));
    EXPECT_GT(options.b, options.r + 60) << "the blue options button";

    // The stock shows a card back, the first column's top card its white face.
    auto& stock = run.stage.board->Object(game::DECK_PIVOT)->Rect();
    auto back = at(Inside(stock, 0.5f, 0.5f, h));
    EXPECT_GT(back.b, back.r) << "the card back on the stock";
    auto status = at(Inside(engine::RectTransform::Ensure(*run.Node("StatusBar")), 0.5f, 0.05f, h));
    // The three channels together must stay under 600, an average below 200.
    EXPECT_LT(status.r + status.g + status.b, 3 * 200) << "the dark status bar";
    ExpectLabelsFit(run.Node("HUD"));
}

// The settings screen over the board: the window's own colour, each switch in its colour, the
// draw mode in force bright and the other dimmed, the previews showing the chosen pictures.
TEST_P(Screenshot, SettingsWindow) {
    bool portrait = GetParam();
    int w = portrait ? 540 : 960, h = portrait ? 960 : 540;
    session::GameSettings& s = session::GameSettings::Instance();
    // The settings are chosen before the scene is built, so the board and the window start out
    // with them.
    s.isOneCardSet = true;
    s.isHandSet = false;
    s.visualCardBacksSet = 1; // the red back
    HudRun run(w, h, true);
    if (!run.renderer) GTEST_SKIP() << "no offscreen drawing here";
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Click("ButtonOptions"));
    // Forty frames, two thirds of a second, let the window finish opening before the picture is
    // taken.
    run.Step(40);
    auto file = Shots() / (portrait ? "settings-portrait.png" : "settings-landscape.png");
    ASSERT_TRUE(run.renderer->SaveScreenshot(file));
    auto shot = engine::LoadPng(file);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Width(), w);
    auto at = [&](const std::string& node, float fx, float fy) {
        return engine::ReadPixel(*shot, Inside(engine::RectTransform::Ensure(*run.Node(node)), fx, fy, h).x,
                                 Inside(engine::RectTransform::Ensure(*run.Node(node)), fx, fy, h).y);
    };
    auto back = at("ButtonSettingsBack", 0.05f, 0.1f);
    EXPECT_GT(back.r, back.g + 60) << "the red back button";
    // Just below the window's upper edge, above its contents.
    auto window = at("SettingsWindow", 0.5f, 0.995f);
    EXPECT_GT(window.b, window.r) << "the dark blue window over the board";
    EXPECT_LT(window.r + window.g + window.b, 3 * 90);
    auto sound = at("SoundSwitch", 0.15f, 0.5f); // the track, beside the knob
    EXPECT_GT(sound.g, sound.r + 60) << "sound on: the green switch";
    // The knob of a switch that is off is at the other end from one that is on, so this probe is
    // at 0.85 where the sound switch used 0.15.
    auto hand = at("HandSwitch", 0.85f, 0.5f);
    // Red and blue close together stand for grey here.
    EXPECT_LT(std::abs(hand.r - hand.b), 40) << "left hand off: the grey switch";
    // Both buttons are probed at the same spot, so the difference in blue comes from the dimming
    // and not from another part of the picture.
    auto one = at("DrawOne", 0.03f, 0.1f), three = at("DrawThree", 0.03f, 0.1f);
    EXPECT_GT(one.b, three.b + 60) << "draw one in force, draw three dimmed";
    auto preview = at("ButtonCardBack", 0.5f, 0.55f);
    EXPECT_GT(preview.r, preview.b + 60) << "the preview shows the red card back";
    ExpectLabelsFit(run.Node("SettingsWindow"));
}

TEST_P(Screenshot, CalendarWithMedalsAndTheSelectedDay) {
    bool portrait = GetParam();
    int w = portrait ? 540 : 960, h = portrait ? 960 : 540;
    // Clears medals stored by earlier tests or runs, which would colour further days.
    engine::PlayerPrefs::DeleteAll();
    engine::WallClock::SetZoneOffset(std::chrono::minutes(0));
    // Noon on 20 April 2025 with a zone offset of zero, so "today" is the 20th on any machine. The
    // days probed below depend on it.
    engine::WallClock::SetFixedNow(engine::WallClock::FromUtc({2025, 4, 20, 12, 0, 0}));
    session::GameSettings& s = session::GameSettings::Instance();
    // The start date lies before the fixed today, in the same year.
    s.startDay = 15;
    s.startMonth = 3;
    s.startYear = 2025;
    {
        HudRun run(w, h, true);
        if (!run.renderer) GTEST_SKIP() << "no offscreen drawing here";
        ASSERT_TRUE(run.Ready());
        std::array<int, CalendarIOManager::kMonthSlots> won{};
        // Slots count from zero, so day 4 is stored at index 3.
        for (int d : {3, 4, 5, 11}) won[d - 1] = 1;
        // Saved before the calendar opens, so that opening it reads these medals. The month is
        // April, the one of the fixed clock.
        run.hud->Calendar().IO().SaveMonthRanking(4, 2025, won);
        run.hud->Calendar().Open();
        run.Step(40);
        auto file = Shots() / (portrait ? "calendar-portrait.png" : "calendar-landscape.png");
        ASSERT_TRUE(run.renderer->SaveScreenshot(file));
        auto shot = engine::LoadPng(file);
        ASSERT_TRUE(shot);
        auto at = [&](Probe p) { return engine::ReadPixel(*shot, p.x, p.y); };
        CalendarScreen& calendar = run.hud->Calendar();
        auto cell = [&](int day) -> engine::RectTransform& {
            // Cell names count from zero over the whole grid, and the shift is the number of cells
            // ahead of day 1: with a shift of 2, day 4 is Cell5.
            return engine::RectTransform::Ensure(
                *run.Node("Cell" + std::to_string(day - 1 + calendar.CellBaseShift())));
        };
        // The probes stay close to the cell's corner, so they meet its background and not the
        // number in it.
        auto medal = at(Inside(cell(4), 0.06f, 0.06f, h));
        EXPECT_GT(medal.r, medal.b + 80) << "the gold background of a won day";
        // The 25th comes after the fixed today, so it can have neither a medal nor the selection.
        auto future = at(Inside(cell(25), 0.06f, 0.06f, h));
        EXPECT_GT(future.b, future.r + 30) << "a day to come on the plain background";
        auto selected = at(Inside(cell(20), 0.06f, 0.06f, h));
        // Strong green with weaker blue tells the halo from the plain background, which is bluish.
        EXPECT_GT(selected.g, 170) << "the halo of today, the day selected";
        EXPECT_LT(selected.b, 150);
        auto play = at(Inside(engine::RectTransform::Ensure(*run.Node("CalendarPlay")), 0.05f, 0.1f, h));
        EXPECT_GT(play.g, play.r + 40) << "the green play button";
        ExpectLabelsFit(run.Node("CalendarWindow"));
    }
    // The game above has been destroyed by now, so it does not see the clock jump back to real
    // time.
    engine::WallClock::SetFixedNow(std::nullopt);
    engine::WallClock::SetZoneOffset(std::nullopt);
}

// The parameter is true for portrait, and the generator puts the orientation into the test's name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Orientation, Screenshot, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Portrait" : "Landscape"; });

} // namespace
} // namespace screens

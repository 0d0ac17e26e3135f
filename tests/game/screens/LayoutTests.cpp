// The game scene with the HUD laid out on phone and tablet screens in both orientations, with the
// banner strip along the bottom: the cards fit, nothing is off screen, the buttons stay above the
// banner, windows fit, and a resize lays everything out again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/raster/Surface.h"
#include "game/session/BoardView.h"
#include "game/session/CardObject.h"
#include "game/session/GameSettings.h"
#include "game/session/StageLayout.h"
#include "kit/utils/SafeAreaAdjust.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using testing::HudRun;

// A banner of 50 dp: pixels by the screen's density (160 dpi is one pixel per dp).
float bannerPixels = 50;

// One screen to lay out, in pixels. The density matters as well as the size, since it decides the
// banner height and whether the board shrinks.
struct ScreenCase {
    const char* name;
    int width, height;
    float dpi;
    bool boardScaled; // a square screen of low density shrinks the board
};

// An upright box in world units with y growing upwards, so bottom is the smaller value.
struct Bounds {
    float left, bottom, right, top;
};

// Starts from the first corner and widens over all four, so the result does not depend on the
// order of the corners or on a rotation of the object.
Bounds WorldBounds(engine::GameObject& object) {
    auto c = engine::RectTransform::Ensure(object).GetWorldCorners();
    Bounds b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

// Runs the same checks for every screen in the list below. The banner source is global, so it is
// set before the scene is built and emptied afterwards.
class Layout : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        session::GameSettings::Instance() = session::GameSettings{};
        // At 420 dpi this is 50 * 420 / 160 = 131.25 pixels; at 160 dpi it is 50.
        bannerPixels = 50 * GetParam().dpi / 160;
        // The lambda reads the namespace variable when it is called, so it captures nothing and
        // holds no pointer to the fixture.
        kit::SafeAreaAdjust::SetBannerHeightSource([] { return bannerPixels; });
    }
    void TearDown() override { kit::SafeAreaAdjust::SetBannerHeightSource({}); }

    // Everything of the scene where it belongs on a screen of w × h pixels.
    static void ExpectLaidOut(HudRun& run, int w, int h, const std::string& where) {
        // One pixel of tolerance, so fractions from scaling do not count as being off screen.
        const float slack = 1;
        auto onScreen = [&](const Bounds& b) {
            return b.left >= -slack && b.right <= w + slack && b.bottom >= -slack && b.top <= h + slack;
        };
        Bounds panel = WorldBounds(*run.Node("BottomPanel"));
        EXPECT_NEAR(panel.bottom, bannerPixels, 1.5f) << where << ": the panel stands on the banner strip";
        EXPECT_TRUE(onScreen(panel)) << where;
        Bounds status = WorldBounds(*run.Node("StatusBar"));
        EXPECT_TRUE(onScreen(status)) << where;
        for (engine::GameObject* button : run.Node("MainButtons")->Children()) {
            Bounds b = WorldBounds(*button);
            EXPECT_TRUE(onScreen(b)) << where << ": " << button->Name();
            EXPECT_GE(b.bottom, bannerPixels - slack) << where << ": " << button->Name() << " over the banner";
            // A button squeezed to almost no width would still pass the position checks, so a
            // minimum width is asked for too.
            EXPECT_GT(b.right - b.left, 20) << where << ": " << button->Name() << " squeezed";
        }
        // The upper limit for the cards is the lowest edge of the bars at the top. With y growing
        // upwards that is the minimum of the status bar's bottom and the menu button's.
        float topBars = status.bottom;
        // The menu button counts only if it exists and is visible; a hidden one must not lower the
        // limit.
        if (engine::GameObject* menu = run.Node("ButtonMenu"); menu && menu->ActiveInHierarchy()) {
            Bounds b = WorldBounds(*menu);
            EXPECT_TRUE(onScreen(b)) << where << ": the menu button";
            topBars = std::min(topBars, b.bottom);
        }
        // Cards must lie between the top of the button panel and the bars, which is stricter than
        // being on screen.
        for (const auto& [id, card] : run.stage.board->Objects()) {
            Bounds b = WorldBounds(card->GetGameObject());
            EXPECT_TRUE(onScreen(b)) << where << ": card " << id << " off screen";
            EXPECT_GE(b.bottom, panel.top - slack) << where << ": card " << id << " under the buttons";
            EXPECT_LE(b.top, topBars + slack) << where << ": card " << id << " under the bars at the top";
        }
    }
};

TEST_P(Layout, CardsFitAndButtonsStayAboveTheBanner) {
    const ScreenCase& c = GetParam();
    HudRun run(c.width, c.height);
    // The density is set after HudRun has built the scene, so the layout has to be refreshed
    // before anything is measured.
    engine::UiSystem::Of(run.engine).GetInput().SetDpi(c.dpi);
    run.stage.layout->Refresh();
    ASSERT_TRUE(run.Ready());
    run.Step(5);
    EXPECT_EQ(run.stage.board->IsPortrait(), c.height >= c.width);
    float scale = engine::RectTransform::Ensure(run.stage.board->GetGameObject()).LocalScale().x;
    // Of the screens listed only TabletPortrait, 1536 x 2048 at 320 dpi, expects 0.8. The
    // landscape tablet at 400 dpi stays at full size.
    EXPECT_FLOAT_EQ(scale, c.boardScaled ? 0.8f : 1.0f);
    ExpectLaidOut(run, c.width, c.height, c.name);

    // A window fits above the banner too.
    run.hud->ShowResult({"", true, {{"120", "300"}, {"01:00", "00:50"}, {"30", "25"}}, {}});
    // Gives the result window time to settle before its panel is measured.
    run.Step(60);
    Bounds window = WorldBounds(*run.hud->Windows().ResultWindow()->FindChild("Panel"));
    EXPECT_GE(window.bottom, bannerPixels - 1) << c.name;
    EXPECT_LE(window.top, c.height + 1) << c.name;
    EXPECT_GE(window.left, -1) << c.name;
    EXPECT_LE(window.right, c.width + 1) << c.name;

    // Turned round, the scene is laid out again for the other orientation.
    engine::UiSystem::Of(run.engine).GetInput().PushResize(c.height, c.width);
    run.Step(90); // the watcher waits a second after its last change
    // Cards fly to their new places after the turn, and one measured in flight could be outside
    // the limits.
    ASSERT_TRUE(run.RunUntil([&] { return !run.stage.board->AnyInFlight(); }));
    // Width and height have changed places, so a 1080 x 1920 phone is now landscape and this
    // expects false.
    EXPECT_EQ(run.stage.board->IsPortrait(), c.width > c.height);
    ExpectLaidOut(run, c.height, c.width, std::string(c.name) + " turned");
}

// The last argument names the tests after their screens. GoogleTest wants such names unique and
// made of letters, digits or underscores, which is why they have no spaces.
INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(ScreenCase{"PhonePortrait", 1080, 1920, 420, false},
                                           ScreenCase{"PhoneLandscape", 1920, 1080, 420, false},
                                           ScreenCase{"LongPhonePortrait", 1080, 2400, 400, false},
                                           ScreenCase{"LongPhoneLandscape", 2400, 1080, 400, false},
                                           ScreenCase{"TwoToOnePortrait", 1080, 2160, 400, false},
                                           ScreenCase{"TabletPortrait", 1536, 2048, 320, true},
                                           ScreenCase{"TabletLandscape", 2048, 1536, 400, false},
                                           ScreenCase{"ThreeToTwoLandscape", 1800, 1200, 240, false},
                                           ScreenCase{"SmallWindow", 540, 960, 160, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutHand, TheHandSettingMovesTheStockToTheOtherSide) {
    session::GameSettings::Instance() = session::GameSettings{};
    for (bool portrait : {true, false}) {
        HudRun run(portrait ? 1080 : 1920, portrait ? 1920 : 1080);
        ASSERT_TRUE(run.Ready());
        // These lambdas ask the board again on each call, so the same expressions serve before and
        // after the switch. Zero is the middle, so the sign of x tells the side.
        auto stockX = [&] { return run.stage.board->Object(game::DECK_PIVOT)->Place().x; };
        auto firstPileX = [&] { return run.stage.board->Object(game::COMMUNITY_PIVOTS[0])->Place().x; };
        auto lastPileX = [&] { return run.stage.board->Object(game::COMMUNITY_PIVOTS[6])->Place().x; };
        EXPECT_GT(stockX(), 0) << "right hand: the stock on the right";
        // Only the flag is written; the running scene has to notice it within the next steps and
        // move the cards.
        session::GameSettings::Instance().isHandSet = true; // as the settings screen's switch does
        run.Step(2);
        ASSERT_TRUE(run.RunUntil([&] { return !run.stage.board->AnyInFlight(); }));
        EXPECT_LT(stockX(), 0) << "left hand: the stock on the left";
        // The layout is not simply mirrored: the stock changes sides, but the first pile stays
        // left of the last.
        EXPECT_LT(firstPileX(), lastPileX()) << "the piles keep their order";
        // Restores the right hand, because the next pass builds a new HudRun from the same
        // singleton and first expects the stock on the right.
        session::GameSettings::Instance().isHandSet = false;
    }
}

} // namespace
} // namespace screens

namespace screens {
namespace {

// The parameter is true for portrait and false for landscape.
class LayoutShot : public ::testing::TestWithParam<bool> {};

// Drawn offscreen with a banner strip of 40 pixels: the play button stands above the strip and
// nothing of the HUD is drawn in it.
TEST_P(LayoutShot, TheBannerStripStaysFree) {
    session::GameSettings::Instance() = session::GameSettings{};
    kit::SafeAreaAdjust::SetBannerHeightSource([] { return 40.0f; });
    bool portrait = GetParam();
    int w = portrait ? 540 : 960, h = portrait ? 960 : 540;
    HudRun run(w, h, true);
    // Without a renderer the test is skipped. The banner source is emptied first, because
    // GTEST_SKIP returns at once and this fixture has no TearDown to do it.
    if (!run.renderer) {
        kit::SafeAreaAdjust::SetBannerHeightSource({});
        GTEST_SKIP() << "no offscreen drawing here";
    }
    ASSERT_TRUE(run.Ready());
    run.Step(30);
    // The picture goes under TX_DATA_DIR, or under the current directory when that is not set.
    const char* base = std::getenv("TX_DATA_DIR");
    std::filesystem::path dir = std::filesystem::path(base ? base : ".") / "screens";
    std::filesystem::create_directories(dir);
    auto file = dir / (portrait ? "layout-banner-portrait.png" : "layout-banner-landscape.png");
    ASSERT_TRUE(run.renderer->SaveScreenshot(file));
    auto shot = engine::LoadPng(file);
    ASSERT_TRUE(shot);
    Bounds play = WorldBounds(*run.Node("ButtonNew"));
    int x = static_cast<int>((play.left + play.right) / 2);
    // World y counts from the bottom and image rows from the top, hence h - 1 - y. The sample is
    // taken 8 pixels inside the button's lower edge.
    auto above = engine::ReadPixel(*shot, x, h - 1 - static_cast<int>(play.bottom + 8));
    // The middle of the 40 pixel strip, straight below the button: row 939 of 960 in portrait.
    auto strip = engine::ReadPixel(*shot, x, h - 1 - 20);
    EXPECT_GT(above.g, above.r + 40) << "the green play button above the strip";
    // Adds up the differences of the three colour channels. A button drawn down into the strip
    // would give nearly the same colour twice and a sum near 0.
    int difference = std::abs(strip.r - above.r) + std::abs(strip.g - above.g) + std::abs(strip.b - above.b);
    EXPECT_GT(difference, 60) << "the play button reaches into the banner strip";
    EXPECT_GE(play.bottom, 40 - 1);
    kit::SafeAreaAdjust::SetBannerHeightSource({});
}

INSTANTIATE_TEST_SUITE_P(Orientation, LayoutShot, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Portrait" : "Landscape"; });

} // namespace
} // namespace screens

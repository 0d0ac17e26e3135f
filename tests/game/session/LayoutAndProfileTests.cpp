// Board layout formulas, the window resize, the profile start-up, the launch counters, the sound
// player, the delayed tasks and the ad requests after the player's actions.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/device/WallClock.h"
#include "engine/ui/UiSystem.h"
#include "game/session/BoardLayout.h"
#include "game/session/GameProgress.h"
#include "game/ui/fx/Sound.h"
#include "game/ui/fx/Timer.h"
#include "tests/game/session/SessionTestSupport.h"

namespace session {
namespace {

using namespace testing;

// Children hang below their parent, so offsets are negative. The default step is 90, or 40 when
// close is set. A pile past its limit is squeezed to factor * step / n: 30 close cards in long
// portrait give 50 * 40 / 60 = 33.3. A squeezed value larger than the default is dropped in favour
// of the default: 23 close cards would give 50 * 40 / 46 = 43.5, so the result stays 40.
TEST(BoardLayoutRules, PileSpacing) {
    struct Case {
        int n;
        bool close;
        bool portrait;
        // Long side over short side: the landscape rows pass 16 / 9 too, not 9 / 16.
        float ratio;
        float offset;
    };
    const Case cases[] = {
        {20, false, true, 16.0f / 9, -90},  // portrait, long screen: below the limit of 22
        {20, true, true, 16.0f / 9, -40},   //
        {11, false, false, 16.0f / 9, -81}, // landscape: 9 x 90 x 1.1 / 11
        {11, true, false, 16.0f / 9, -9.0f * 40 / 22},
        {10, false, false, 16.0f / 9, -90},                // landscape up to 10 objects keeps the default
        {12, false, true, 1.33f, -90},                     // compressed past 90: the default
        {20, false, true, 1.33f, -13.0f * 90 * 1.1f / 20}, // portrait, short screen: limit 11
        {30, true, true, 16.0f / 9, -50.0f * 40 / 60},
        {23, true, true, 16.0f / 9, -40}, // a value above 40 falls back to the default
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BoardLayout::OffSetChildCard(c.n, c.close, c.portrait, c.ratio), c.offset, 0.01)
            << c.n << " " << c.close << " " << c.portrait;
}

// Portrait takes the smaller of the width and height fits, with no upper cap. Landscape starts
// from width / 180, then is held down by the screen height and by a cap of 1.2.
TEST(BoardLayoutRules, CardScaleFitsEveryOrientation) {
    EXPECT_NEAR(BoardLayout::ConvertSizeCard(true, {216, 300}, 0, 1920), 1.2f, 1e-5);
    EXPECT_NEAR(BoardLayout::ConvertSizeCard(true, {270, 400}, 0, 1920), 1.5f, 1e-5); // portrait: no cap
    // 150 / 180 = 0.83 is below the cap and leaves four stacked cards short of 0.9 * 1080 = 972,
    // so the width alone decides.
    EXPECT_NEAR(BoardLayout::ConvertSizeCard(false, {}, 150, 1080), 150.0f / 180, 1e-5);
    // Too tall in landscape: four cards stacked shrink to 0.9 of the screen height, never grow.
    for (float width : {200.0f, 213.0f, 260.0f, 400.0f}) {
        // The widths fall on both sides of the cap: 200 / 180 = 1.11 stays under 1.2, while 260 /
        // 180 = 1.44 goes over it. The checks are upper bounds, so they hold whichever limit wins.
        float s = BoardLayout::ConvertSizeCard(false, {}, width, 1080);
        EXPECT_LE(s * BoardLayout::kCardHeight * 4, 0.9f * 1080 + 0.5f) << width;
        EXPECT_LE(s, width / 180) << width;
        EXPECT_LE(s, 1.2f);
    }
    // 230 / 180 = 1.28 would fit under a 2000 high screen, so it is the 1.2 cap that decides here,
    // not the height.
    EXPECT_NEAR(BoardLayout::ConvertSizeCard(false, {}, 230, 2000), 1.2f, 1e-5); // capped
}

TEST(BoardLayoutRules, AResizeLaysTheBoardOutAgainInsideTheScreen) {
    StageRun run;
    ASSERT_TRUE(run.Ready());
    // The area has its origin in the centre, so its edges lie at plus and minus half its size. A
    // rest place is the middle of a card's top edge: the card reaches 90 * s to either side and
    // 250 * s down. One unit of slack absorbs rounding.
    auto inside = [&] {
        engine::Rect area = engine::RectTransform::Ensure(run.Board().GetGameObject()).GetRect();
        float s = run.Board().CardScale();
        for (const auto& [id, object] : run.Board().Objects()) {
            engine::Vector2 p = run.Board().RestPlace(id);
            if (p.x - 90 * s < -area.width / 2 - 1 || p.x + 90 * s > area.width / 2 + 1) return false;
            if (p.y > area.height / 2 + 1 || p.y - 250 * s < -area.height / 2 - 1) return false;
        }
        return true;
    };
    EXPECT_TRUE(run.Board().IsPortrait());
    EXPECT_TRUE(inside());
    // The resize goes in as window input, so the test covers the whole path from the event to the
    // new layout instead of calling the layout directly.
    engine::UiSystem::Of(run.engine).GetInput().PushResize(1920, 1080);
    run.Step(70); // the orientation watcher lets a second pass after its last change
    EXPECT_FALSE(run.Board().IsPortrait());
    EXPECT_LE(run.Board().CardScale(), 1.2f);
    // Cards fly to their new places, so their positions can only be compared with the rest places
    // once nothing is moving.
    ASSERT_TRUE(run.RunUntil([&] { return !run.Board().AnyInFlight(); }));
    EXPECT_TRUE(inside());
    for (const auto& [id, object] : run.Board().Objects()) EXPECT_EQ(object->Place(), run.Board().RestPlace(id));
}

// The name is "ID" plus at most the first ten characters of the install id. The start date lies
// one month before the given day: the day number is carried over as it is, and January wraps to
// December of the year before.
TEST(PlayerProfile, NameFromTheInstallIdAndTheFirstCalendarDate) {
    EXPECT_EQ(GameProgress::NameOf("12345678"), "ID12345678");
    EXPECT_EQ(GameProgress::NameOf("0123456789abcdef0123456789abcdef0123"), "ID0123456789");
    EXPECT_EQ(GameProgress::StartDateText(2024, 3, 31), "2024:2:31");
    EXPECT_EQ(GameProgress::StartDateText(2024, 1, 15), "2023:12:15");

    // Both the time and the zone are fixed before InitAll, because the start date is derived from
    // the current local day. 20 January 2026 gives 2025:12:20.
    engine::WallClock::SetFixedNow(engine::WallClock::FromUtc({2026, 1, 20, 12, 0, 0}));
    engine::WallClock::SetZoneOffset(std::chrono::minutes(0));
    GameProgress::InitAll();
    const GameSettings& s = GameSettings::Instance();
    EXPECT_EQ(engine::PlayerPrefs::GetString(GameProgress::kStartDateKey), "2025:12:20");
    EXPECT_EQ(s.startYear, 2025);
    EXPECT_EQ(s.startMonth, 12);
    EXPECT_EQ(s.startDay, 20);
    std::string id = GameProgress::InstallId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(s.deviceUniqueIdentifier, id);
    EXPECT_EQ(s.playerName, "ID" + id.substr(0, 10));
    EXPECT_EQ(GameProgress::InstallId(), id); // made once per install
    // An unreadable date is made again from today.
    engine::PlayerPrefs::SetString(GameProgress::kStartDateKey, "2025:xx");
    // The unreadable text has to be replaced, not kept: with the clock still fixed, the result is
    // the same date as on the first start.
    GameProgress::InitCalendarPref();
    EXPECT_EQ(engine::PlayerPrefs::GetString(GameProgress::kStartDateKey), "2025:12:20");
    // The fixed time and zone are static state, so they are released here for the tests that run
    // later in the same process.
    engine::WallClock::SetFixedNow(std::nullopt);
    engine::WallClock::SetZoneOffset(std::nullopt);
}

// Needs a store without launch counts, since the first call must return 1. The default of -1 for
// lastShowedDay proves that the 0 was really written and is not just the value of a missing key.
TEST(PlayerProfile, LaunchCounters) {
    RateUsCounters first = RateUsCounters::CountLaunch();
    EXPECT_EQ(first.gameLaunchTimes, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("launchCount"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("lastShowedDay", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("userAccess"), 1);
    EXPECT_EQ(RateUsCounters::CountLaunch().gameLaunchTimes, 2);
}

#ifndef NDEBUG
// Exists only in builds without NDEBUG. Clear removes keys by name instead of wiping the store,
// which the foreign key shows, and also puts the settings in memory back to their asset values.
TEST(PlayerProfile, DebugClearForgetsOnlyTheGamesOwnKeys) {
    engine::PlayerPrefs::SetString("Setting", "{}");
    engine::PlayerPrefs::SetString("someoneElse", "kept");
    GameProgress::Clear();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Setting"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("someoneElse"), "kept");
    EXPECT_TRUE(GameSettings::Instance().isOneCardSet);
    EXPECT_TRUE(GameSettings::Instance().isHandSet);
    EXPECT_EQ(GameSettings::Instance().startYear, 2019);
}
#endif

TEST(Effects, SoundIsSilentWhenOffAndTheLastClipWins) {
    gameui::Sound& sound = gameui::Sound::Instance();
    bool on = false;
    // The query holds a reference to the local flag, so it is asked again at each play and a
    // change of the flag takes effect at once.
    gameui::Sound::SetEnabledQuery([&] { return on; });
    sound.MissCard();
    // A clip refused while sound is off leaves no trace in LastClip, so the later checks see only
    // clips requested after the switch.
    EXPECT_EQ(sound.LastClip(), "");
    on = true;
    sound.TouchCard();
    sound.MissCard();
    EXPECT_EQ(sound.LastClip(), "missCard");
    sound.Win();
    // rfind with position 0 is a prefix test: the part of the name after "win_" is left open.
    EXPECT_EQ(sound.LastClip().rfind("win_", 0), 0u);
    // The query must go before the local flag does, because the Sound instance outlives this test.
    gameui::Sound::SetEnabledQuery(nullptr);
}

TEST(Effects, ScheduleRunsAfterItsTimeAndNotOnAnInactiveHost) {
    engine::Engine engine;
    struct Host : engine::Component {};
    auto* host = engine.CreateObject("Host")->AddComponent<Host>();
    int runs = 0;
    // 0.5 s is 30 frames of 1/60 s. The checks sit at 29 and 32 frames, so rounding in the summed
    // time cannot flip them.
    gameui::Timer::Schedule(0.5, *host, [&] { ++runs; });
    for (int k = 0; k < 29; ++k) engine.Step(1.0 / 60);
    EXPECT_EQ(runs, 0);
    for (int k = 0; k < 3; ++k) engine.Step(1.0 / 60);
    EXPECT_EQ(runs, 1);
    host->GetGameObject().SetActive(false);
    // A task scheduled on an inactive host is dropped, not postponed: the host is active again
    // before the next step, and 30 frames (0.5 s) are far more than the 0.1 s asked for, yet the
    // count stays at 1.
    gameui::Timer::Schedule(0.1, *host, [&] { ++runs; });
    host->GetGameObject().SetActive(true);
    for (int k = 0; k < 30; ++k) engine.Step(1.0 / 60);
    EXPECT_EQ(runs, 1);
}

TEST(AdRequests, AfterTapsDropsAndDraws) {
    StageRun run;
    run.user.id = "player-7";
    ASSERT_TRUE(run.Ready());
    // The stored solution supplies a drop the rules accept, so the test needs no knowledge of the
    // deal's cards.
    const game::ContractCommand* move = nullptr;
    for (const auto& step : run.Model().GetSolution())
        if (step.action == game::ContractCommand::State::Move) {
            move = &step;
            break;
        }
    ASSERT_NE(move, nullptr);
    // Standard requests made while the stage got ready are taken as the baseline; the three player
    // actions below must add none.
    int standard = run.ads.standard;
    run.Board().PressStock(); // a draw asks for the midgame interstitial only
    EXPECT_EQ(run.ads.midgame, 1);
    EXPECT_EQ(run.ads.early, 0);
    run.Step(20);
    run.Board().DropCard(move->idFrom, {move->idTo}); // a drop: early (until shown) and midgame
    EXPECT_EQ(run.ads.early, 1);
    EXPECT_EQ(run.ads.midgame, 2);
    // Two gates are closed at once: the early ad counts as shown, and a user id made of blanks
    // counts as no id. The tap below must therefore raise neither counter.
    run.ads.earlyShown = true;
    run.user.id = "  ";
    run.Step(20);
    // The card to tap is the top of the waste, or the last card of the first community pile if the
    // waste is empty, so back() is never called on an empty waste list.
    int wasteOrTop = run.Graph().PileIds(game::WASTE_PIVOT).empty()
                         ? run.Graph().PileIds(game::COMMUNITY_PIVOTS[0]).back()
                         : run.Graph().PileIds(game::WASTE_PIVOT).back();
    run.Board().TapCard(wasteOrTop);
    EXPECT_EQ(run.ads.early, 1);
    EXPECT_EQ(run.ads.midgame, 2); // no user id: no midgame interstitial
    EXPECT_EQ(run.ads.standard, standard);
}

} // namespace
} // namespace session

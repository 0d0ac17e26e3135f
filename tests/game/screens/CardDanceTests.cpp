// The win card dance: every figure set of the committed tracks starts, the sets hand out all 52
// cards in order, the counter cycles, the track geometry, the waking, circling and fly-out on
// fixed steps, a set that cannot run ends at once, and the dance at a won game in the window.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Ui.h"
#include "game/screens/CardDance.h"
#include "game/session/GameSettings.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens {
namespace {

using engine::Vector2;
using session::GameSettings;

// The asset is read once, on the first call, and shared by the tests. A missing file gives the
// settings of an empty text instead of a failure here; the count of tracks in the first test would
// then report it.
const AnimationSettings& Committed() {
    static AnimationSettings settings = [] {
        auto text = game::ReadTextAsset(std::string(TX_SOURCE_DIR) + "/assets/AnimationSettings.json");
        return AnimationSettings::FromText(text ? *text : "");
    }();
    return settings;
}

TEST(DanceSets, EveryCommittedSetStartsAndUsesAll52Cards) {
    ASSERT_EQ(Committed().Count(), 81u);
    for (int counter = 0; counter < AnimationSettings::kFigureSets; ++counter) {
        SCOPED_TRACE(counter);
        DancerData data = DanceSet(counter, Committed());
        EXPECT_TRUE(data.Init());
        // The cards of a set's tracks must add up to a full deck: fewer would leave cards without
        // a track, more would point past the last card.
        EXPECT_EQ(data.TotalCards(), 52);
        for (int i = 0; i < data.Count(); ++i) {
            EXPECT_GT(data.TrackLength(i), 0.0f);
            // Track points are fractions of the dance area, which lets one asset fit any window
            // size. A point outside 0 to 1 would take cards off the screen during the dance.
            for (Vector2 p : data.Track(i)) {
                EXPECT_GE(p.x, 0.0f);
                EXPECT_LE(p.x, 1.0f);
                EXPECT_GE(p.y, 0.0f);
                EXPECT_LE(p.y, 1.0f);
            }
        }
    }
    // A set without tracks is valid, unlike a set with a track that cannot be used, which makes
    // Init fail.
    DancerData beyond = DanceSet(31, Committed());
    EXPECT_EQ(beyond.Count(), 0);
    EXPECT_TRUE(beyond.Init()) << "an empty set lays the cards out and flies them off";
}

TEST(DanceSets, CardsGoToTheTracksInOrder) {
    DancerData data = DanceSet(18, Committed());
    ASSERT_EQ(data.Count(), 4);
    struct Range {
        int first, count;
    };
    // Each first card is the sum of the counts before it: 13, then 13 + 13 = 26, then 26 + 16 =
    // 42, and 42 + 10 closes the deck at 52.
    Range expected[] = {{0, 13}, {13, 13}, {26, 16}, {42, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data.FirstCard(i), expected[i].first);
        EXPECT_EQ(data.CardCount(i), expected[i].count);
    }
    EXPECT_EQ(data.Track(0), Committed().Track("WennaLeft1"));
    EXPECT_EQ(data.Track(3), Committed().Track("WennaHor4"));
}

TEST(DanceSets, UnusableSets) {
    struct Case {
        const char* name;
        std::vector<Vector2> track;
        int cards;
        float seconds;
    };
    // Each case breaks one thing and keeps the rest usable, so a failure points to its cause.
    // Without two points there is no path, and without a lap time there is no speed to move at.
    for (const Case& c : {Case{"one point", {{0.5f, 0.5f}}, 52, 5}, Case{"no points", {}, 52, 5},
                          Case{"no cards", {{0, 0}, {1, 1}}, 0, 5}, Case{"no lap time", {{0, 0}, {1, 1}}, 52, 0}}) {
        SCOPED_TRACE(c.name);
        DancerData data;
        data.Add(c.track, c.cards, c.seconds);
        EXPECT_FALSE(data.Init());
    }
    // A track the asset lacks is empty: its set does not start.
    EXPECT_FALSE(DanceSet(0, AnimationSettings::FromText(R"({"tracks":{}})")).Init());
    // The second point has one coordinate only, so the track as a whole cannot be used.
    EXPECT_FALSE(DanceSet(0, AnimationSettings::FromText(R"({"tracks":{"Star":[[0,0],[1]]}})")).Init());
}

TEST(DanceSets, PositionAlongAClosedTrack) {
    DancerData data;
    data.Add({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, 4);
    ASSERT_TRUE(data.Init());
    // Four sides of length 1: the way from the last point back to the first counts too.
    EXPECT_FLOAT_EQ(data.TrackLength(0), 4);
    struct Case {
        float t;
        Vector2 p;
    };
    // The parameter is a share of the length, not of the point count. At 0.125 a card has gone 0.5
    // along the first side; at 0.875 it has gone 3.5 and is halfway down the closing side; at 1 it
    // is back at the start.
    for (const Case& c :
         {Case{0, {0, 0}}, Case{0.125f, {0.5f, 0}}, Case{0.5f, {1, 1}}, Case{0.875f, {0, 0.5f}}, Case{1, {0, 0}}}) {
        SCOPED_TRACE(c.t);
        Vector2 p = data.CalculatePosition(c.t, 0);
        EXPECT_NEAR(p.x, c.p.x, 1e-5);
        EXPECT_NEAR(p.y, c.p.y, 1e-5);
    }
    // A lap takes 4 s, so 5 s are one full lap and 1 s more, which leaves 1 / 4 = 0.25.
    data.AddTimeToCircle(0, 5);
    EXPECT_TRUE(data.IsLoop(0));
    EXPECT_NEAR(data.NormalizeCircleTime(0), 0.25f, 1e-5);
}

TEST(DanceCounter, CyclesAndAStoredCounterOutsideTheCycleStartsAgain) {
    GameSettings& s = GameSettings::Instance();
    s = GameSettings{};
    struct Case {
        int total, stored;
        std::vector<int> next; // the counter after each call
    };
    // A stored counter within the cycle moves on and wraps after total - 1: 29, 30, 0, 1. One
    // outside it, such as 57, -4 or 7 of 5, counts as 0 and so becomes 1 after the first call.
    for (const Case& c :
         {Case{31, 29, {30, 0, 1}}, Case{5, 3, {4, 0, 1}}, Case{31, 57, {1, 2}}, Case{31, -4, {1}}, Case{5, 7, {1}}}) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.stored));
        s.danceTotalCounter = c.total;
        s.danceCurrentCounter = c.stored;
        for (int next : c.next) {
            DanceIniter::GetNextDanceTrack(Committed());
            EXPECT_EQ(s.danceCurrentCounter, next);
        }
    }
    s = GameSettings{};
}

// A dance area of 1000 × 2000 in a bare engine, stepped on fixed steps.
class Dance : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UiSystem::Of(engine).GetInput().PushResize(1000, 2000);
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* place = engine.CreateObject("DancePlace", canvas);
        auto& rt = engine::RectTransform::Ensure(*place);
        // Full anchors with no extra size make the place fill the canvas, so the dance area is the
        // window's 1000 by 2000.
        rt.SetAnchors({0, 0}, {1, 1});
        rt.SetSizeDelta({0, 0});
        manager = place->AddComponent<DanceManager>();
        manager->Build({});
        engine.Step(1.0 / 60);
    }
    void Run(DancerData data) {
        // Init has to succeed before the data is moved into the manager, which then owns it.
        ASSERT_TRUE(data.Init());
        // The four points stand for the foundations, with 13 cards starting on each: card 13
        // begins on the second one, card 51 on the fourth.
        manager->Init({Vector2{100, 100}, Vector2{300, 100}, Vector2{500, 100}, Vector2{700, 100}}, 1, std::move(data));
        manager->Run([this] { ++ended; });
    }
    // Game time in fixed steps of the engine's clock.
    void Advance(double seconds) {
        double fixed = engine.GetClock().FixedDeltaTime();
        // The small margin keeps the rounding error of the added steps from causing one step too
        // many, which would shift the time checks below.
        for (double t = 0; t < seconds - 1e-9; t += fixed) engine.Step(fixed);
    }
    // Cards woken: flying to their track's start, or there.
    int Woken(int first, int count) const {
        int n = 0;
        for (int k = first; k < first + count; ++k) {
            const DancerCard& card = manager->Card(k);
            // The second condition keeps a card counted once it has landed and its flying flag is
            // down.
            n += card.isFlyingToStart || card.currentTimeStartFlying > 0 ? 1 : 0;
        }
        return n;
    }
    engine::Engine engine;
    engine::GameObject* canvas = nullptr;
    DanceManager* manager = nullptr;
    int ended = 0;
};

TEST_F(Dance, WakesCirclesAndFliesOffThenEnds) {
    DancerData star;
    star.Add(Committed().Track("Star"), 52, 5);
    Run(std::move(star));
    EXPECT_EQ(manager->CardPosition(0), (Vector2{100, 100})) << "card 0 starts on the first foundation";
    EXPECT_EQ(manager->CardPosition(51), (Vector2{700, 100}));
    // The cards wake evenly over about 2 s, so half the deck is on its way after the first second.
    // The tolerance of one card allows for the step on which a card falls due.
    Advance(1.0);
    EXPECT_NEAR(Woken(0, 52), 26, 1) << "half the cards after 1 s of waking";
    Advance(1.1);
    EXPECT_EQ(Woken(0, 52), 52);
    Vector2 size = manager->AreaSize();
    Vector2 start = Committed().Track("Star")[0];
    EXPECT_NEAR(manager->CardPosition(0).x, start.x * size.x, 1) << "the first card reached the track's start";
    EXPECT_NEAR(manager->CardPosition(0).y, start.y * size.y, 1);
    EXPECT_TRUE(manager->IsWaking());
    Advance(0.6);
    EXPECT_TRUE(manager->IsCircling());
    // Half a lap in: only half of the track's cards are placed on it.
    Advance(2.5 - 0.1);
    // About 5.1 s have passed and the circling began before 2.7 s, so a lap of 5 s is roughly half
    // done. The share of the lap times 52 gives the number of cards on the track.
    float t = manager->Data().NormalizeCircleTime(0);
    int placed = static_cast<int>(52 * t);
    EXPECT_NEAR(placed, 26, 1);
    Advance(10);
    EXPECT_TRUE(manager->IsFlyingOut() || !manager->IsAnimating());
    Advance(0.6);
    EXPECT_FALSE(manager->IsAnimating());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(manager->CardObject(0)->ActiveSelf());
}

TEST_F(Dance, FlyOutTargetsLieOutsideTheArea) {
    DancerData star;
    star.Add(Committed().Track("Star"), 52, 5);
    Run(std::move(star));
    // 12.75 s lies inside the short fly-out that follows the waking and the circling. A change to
    // either duration moves this moment.
    Advance(2.7 + 10.05);
    ASSERT_TRUE(manager->IsFlyingOut());
    Vector2 size = manager->AreaSize();
    ASSERT_GT(size.x, 0);
    for (int k = 0; k < DanceManager::kCards; ++k) {
        Vector2 p = manager->FlyOutTarget(k);
        // A target needs to be outside on one axis only, so a card may leave past any edge. The
        // bounds on x keep it within one width of the area.
        EXPECT_FALSE(p.x > 0 && p.x < size.x && p.y > 0 && p.y < size.y) << k;
        EXPECT_GE(p.x, -size.x);
        EXPECT_LE(p.x, 2 * size.x);
    }
    Advance(0.55);
    EXPECT_EQ(ended, 1);
}

TEST_F(Dance, AnEmptySetLaysTheCardsOutAndFliesThemOff) {
    Run(DancerData{});
    // Without tracks the dance still takes its usual time: nothing has ended after 12.5 s, and the
    // end comes within the next 0.7 s.
    Advance(12.5);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(manager->CardPosition(13), (Vector2{300, 100})) << "the cards stay on the foundations";
    Advance(0.7);
    EXPECT_EQ(ended, 1);
}

TEST_F(Dance, EarlyStopFliesOffAtOnce) {
    DancerData star;
    star.Add(Committed().Track("Star"), 52, 5);
    Run(std::move(star));
    Advance(3);
    manager->DanceStop();
    EXPECT_TRUE(manager->IsFlyingOut());
    Advance(0.55);
    EXPECT_EQ(ended, 1);
}

TEST_F(Dance, ASetThatCannotRunEndsAtOnce) {
    GameSettings& s = GameSettings::Instance();
    s = GameSettings{};
    AnimationSettings none = AnimationSettings::FromText(R"({"tracks":{}})");
    // The initer gets a pointer to the settings, so they must live at least as long as it does.
    DanceIniter initer(*manager, &none);
    int calls = 0;
    // The callback has to run inside this call, since no engine step follows. A game waiting for
    // the end of the dance would otherwise never go on.
    initer.Show({}, 1, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1) << "the end of the game is still reported";
    EXPECT_FALSE(manager->IsAnimating());
    EXPECT_EQ(s.danceCurrentCounter, 1) << "the next win shows the next set";
    s = GameSettings{};
}

TEST(DanceInTheWindow, AWinPlaysTheDanceWhenTheOptionIsOnThenTheResultWindow) {
    for (bool congrats : {true, false}) {
        SCOPED_TRACE(congrats);
        engine::PlayerPrefs::DeleteAll();
        GameSettings::Instance() = GameSettings{};
        testing::HudRun run;
        ASSERT_TRUE(run.Ready());
        GameSettings::Instance().isCongratsScreenSet = congrats;
        run.PlayToTheEnd();
        ASSERT_TRUE(run.RunUntil([&run] { return run.Shown("WinEffectWindow"); }, 20000));
        if (congrats) {
            ASSERT_TRUE(run.RunUntil([&run] { return run.hud->Dance().IsAnimating(); }, 600));
            EXPECT_TRUE(run.Shown("CardDanceScreen"));
            EXPECT_FALSE(run.stage.board->Object(1)->GetGameObject().ActiveSelf()) << "the dancers replace the cards";
            EXPECT_FALSE(run.Shown("ResultWindow"));
            // Skipping does not cut the dance off but runs the clock 50 times faster, so the
            // normal end is still reached. The scale must be back at 1 by the time the result
            // window shows.
            ASSERT_TRUE(run.Click("ButtonSkip"));
            EXPECT_EQ(run.engine.GetClock().TimeScale(), 50);
        }
        ASSERT_TRUE(run.RunUntil([&run] { return run.Shown("ResultWindow"); }, 3000));
        EXPECT_EQ(run.engine.GetClock().TimeScale(), 1);
        EXPECT_FALSE(run.Shown("CardDanceScreen"));
        EXPECT_TRUE(run.stage.board->Object(1)->GetGameObject().ActiveSelf());
        // The counter moves on only when a dance was played, so wins with the option off do not
        // use up a set.
        EXPECT_EQ(GameSettings::Instance().danceCurrentCounter, congrats ? 1 : 0);
    }
    GameSettings::Instance() = GameSettings{};
}

} // namespace
} // namespace screens

/*
 * Checks when the rate-us controller asks for a review and what it does once the player has rated.
 * A check prompts only when enough time has passed, the player's percent lies within the remote
 * share and enough events were counted. Settings and cached remote values are put in place before
 * Start. The wall clock is fixed and moved by hand, while Frames carries game time, so waiting
 * periods and delays can be tested apart from each other.
 */
#include "kit/popups/RateUsPopupController.h"

#include "KitTestSupport.h"
#include "SpineTestSupport.h"
#include "engine/device/AppInfo.h"
#include "engine/device/InAppReview.h"
#include "engine/device/UrlLauncher.h"
#include "kit/utils/AppInstallChecker.h"

#include <optional>

using engine::InAppReview;
using engine::WallClock;
using kit::RateUsAndroid;
using kit::RateUsPopupController;
using namespace std::chrono_literals;

namespace {

class RateUsTest : public kittest::SpineTest {
protected:
    RateUsTest() {
        kittest::FreshStore();
        InAppReview::Reset();
        engine::UrlLauncher::SetOpener({"true"}); // records the link, opens nothing
        engine::UrlLauncher::ClearHistory();
        WallClock::SetFixedNow(WallClock::FromUtc({2026, 12, 27, 12, 0, 0}));
    }
    ~RateUsTest() override {
        WallClock::SetFixedNow(std::nullopt);
        engine::UrlLauncher::WaitForOpeners();
        engine::UrlLauncher::SetOpener({});
        InAppReview::Reset();
        // The start trigger fires once per process and survives disposal of the services, so
        // without this reset it would stay used up for later tests.
        RateUsPopupController::ResetStartTrigger();
    }
    // The settings record as the "Configs" asset gives it.
    void Settings(const std::string& fields) {
        // A configuration already loaded would otherwise stay in use. The fields argument is the
        // inside of a JSON object, without its braces.
        kit::ConfigScriptable::ResetLoadedConfig();
        kit::ConfigScriptable::LoadFromText(R"({"configScriptable":{"rateUsPopupControllerSettings":{)" + fields +
                                            "}}}");
    }
    // Remote values as an earlier run cached them.
    static void Remote(const char* key, int value) { engine::PlayerPrefs::SetInt(std::string(key) + "_cached", value); }
    void Start() {
        RateUsPopupController::InitializeService();
        Frames(1, 0.02);
        // Fetched on every start, since a start after DisposeAll may bring a new controller. The
        // handler adds to dialogShows, which a test that starts repeatedly has to reset itself.
        controller = RateUsPopupController::Instance();
        controller->onDialogShow.Add([this] { ++dialogShows; });
    }
    void Seconds(int seconds) {
        // One jump of the wall clock with a single short frame: waiting periods pass while game
        // time hardly moves.
        WallClock::Advance(std::chrono::seconds(seconds));
        Frames(1, 0.02);
    }
    static bool Rated() { return engine::PlayerPrefs::GetInt("rateReview_alreadyRated", 0) == 1; }
    void Check() {
        // Each call also counts one event, which is why the row that requires three prompts on the
        // third check with no other source of events.
        controller->ShowReviewCheck(true, 0);
        Frames(2, 0.02); // the review routine
    }

    RateUsPopupController* controller = nullptr;
    int dialogShows = 0;
};

struct RuleCase {
    const char* name;
    std::optional<int> storedPercent;
    int share;    // rate_review_show_percentage
    int required; // rate_review_matches_required
    int secondsAfterStart;
    int checks;
    int promptOnCheck; // 0: never
};

TEST_F(RateUsTest, RulesTable) {
    // A percent is inside when it is at most the share: 70 passes 70 but not 50, and 1 fails 0.
    // With no stored percent the debug value 0 applies, which passes even a share of 0. The
    // default wait lies between 60 and 100 seconds.
    const RuleCase cases[] = {
        {"defaults, 60 s after start: too early", std::nullopt, 100, 0, 60, 3, 0},
        {"defaults, 100 s after start: asked at once", std::nullopt, 100, 0, 100, 3, 1},
        {"percent 70 outside a share of 50", 70, 50, 0, 100, 3, 0},
        {"percent 70 inside a share of 70", 70, 70, 0, 100, 3, 1},
        {"share 0 leaves out even percent 1", 1, 0, 0, 100, 3, 0},
        {"share 0 with the debug percent 0", std::nullopt, 0, 0, 100, 3, 1},
        {"three events required: the third check", std::nullopt, 100, 3, 100, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kittest::FreshStore();
        kit::ServiceObjects::DisposeAll();
        InAppReview::Reset();
        dialogShows = 0;
        if (c.storedPercent) engine::PlayerPrefs::SetInt("RATE_US_PERCENT", *c.storedPercent);
        Remote("rate_review_show_percentage", c.share);
        Remote("rate_review_matches_required", c.required);
        Start();
        Seconds(c.secondsAfterStart);
        int promptedAt = 0;
        for (int i = 1; i <= c.checks; ++i) {
            Check();
            // Keeps only the first check that prompted, as the count of launched flows stays above
            // zero afterwards.
            if (!promptedAt && InAppReview::LaunchedFlows() > 0) promptedAt = i;
        }
        EXPECT_EQ(promptedAt, c.promptOnCheck);
        EXPECT_EQ(InAppReview::LaunchedFlows(), c.promptOnCheck ? 1 : 0); // at most once per install
        EXPECT_EQ(Rated(), c.promptOnCheck != 0);
        EXPECT_EQ(dialogShows, c.promptOnCheck ? 1 : 0);
    }
}

TEST_F(RateUsTest, AfterRatingAnExplicitRequestOpensTheStorePage) {
    Start();
    Seconds(100);
    Check();
    ASSERT_TRUE(Rated());
    controller->ShowReviewNow();
    Frames(2, 0.02);
    // Still the one flow from the check. The second request raises the dialog event again but
    // leads to the store link.
    EXPECT_EQ(InAppReview::LaunchedFlows(), 1);
    EXPECT_EQ(dialogShows, 2);
    EXPECT_EQ(engine::UrlLauncher::History(),
              std::vector<std::string>{kit::StorePage::DetailsUrl(engine::AppInfo::Identifier())});
}

TEST_F(RateUsTest, APromptMovesTheNextOneByTheDelay) {
    Remote("rate_review_delay", 30);
    Start();
    // The cast is unchecked and relies on Rules() returning the Android rules.
    auto* rules = static_cast<RateUsAndroid*>(controller->Rules());
    EXPECT_FALSE(rules->isTimeToShow());
    Seconds(31);
    EXPECT_TRUE(rules->IsReady());
    controller->ShowReviewNow();
    // The delay of 30 starts anew with each prompt, so 31 more seconds are needed. The start
    // itself imposes the same wait, as the first check above shows.
    EXPECT_FALSE(rules->isTimeToShow());
    Seconds(31);
    EXPECT_TRUE(rules->isTimeToShow());
}

TEST_F(RateUsTest, ADelayedCheckPromptsAfterThatMuchGameTime) {
    Start();
    Seconds(100);
    controller->ShowReviewCheck(false, 1.0f);
    // Four frames make 0.8 s, short of the 1.0 s delay; the next two reach 1.2 s. The last short
    // frames let the review routine finish.
    Frames(4, 0.2);
    EXPECT_FALSE(Rated());
    Frames(2, 0.2);
    Frames(2, 0.02);
    EXPECT_TRUE(Rated());
    EXPECT_EQ(InAppReview::LaunchedFlows(), 1);
}

TEST_F(RateUsTest, OutsideDebugThePercentIsDrawnOnceAndKept) {
    Settings(R"("isDebug": false)");
    Start();
    auto* rules = static_cast<RateUsAndroid*>(controller->Rules());
    const int percent = rules->userRateUsPercent();
    // The lowest draw is 1, so a share of 0 leaves out everyone outside debug.
    EXPECT_GE(percent, 1);
    EXPECT_LE(percent, 99);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RATE_US_PERCENT", -1), percent);
    EXPECT_EQ(rules->userRateUsPercent(), percent);
}

TEST_F(RateUsTest, EventsKeptBetweenRunsWhenSoSet) {
    Settings(R"("isSaveEventCountingBetweenSessions": true)");
    Start();
    controller->AddEventCounter();
    controller->AddEventCounter();
    // The store is not cleared here, so the new controller can only get the count of 2 from what
    // the first one saved.
    kit::ServiceObjects::DisposeAll();
    Start();
    EXPECT_EQ(static_cast<RateUsAndroid*>(controller->Rules())->eventsCounter(), 2);
}

TEST_F(RateUsTest, ReviewServiceErrorsEndTheFlowAndKeepTheRatedFlag) {
    std::vector<std::string> console;
    // Declared after the vector it fills, so the sink is gone before the vector is destroyed.
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { console.emplace_back(line); });
    InAppReview::SetRequestError(engine::ReviewErrorCode::PlayStoreNotFound);
    Start();
    Seconds(100);
    Check();
    // The flag is set even though the request failed and no flow was launched.
    EXPECT_TRUE(Rated());
    EXPECT_EQ(InAppReview::LaunchedFlows(), 0);
    EXPECT_NE(std::find(console.begin(), console.end(), "###inapprew ERR PlayStoreNotFound"), console.end());
}

TEST_F(RateUsTest, TriggerOnStartChecksOnceTwoRealSecondsAfterStart) {
    Settings(R"("isTriggerOnStart": true, "secondsToNextShowing": 0)");
    Start();
    WallClock::Advance(1s);
    // Stops short of the two seconds; the eight frames after it bring the total to about 2.3 s.
    Frames(15, 0.1); // 1.5 s of real time
    EXPECT_FALSE(Rated());
    Frames(8, 0.1);
    EXPECT_TRUE(Rated());
    kit::ServiceObjects::DisposeAll();
    // Clears the rated flag, so a true value at the end could only come from a second trigger. The
    // 3 s that follow are well past the two-second mark.
    kittest::FreshStore();
    Start(); // a second start in the same run does not trigger again
    WallClock::Advance(1s);
    Frames(30, 0.1);
    EXPECT_FALSE(Rated());
}

} // namespace

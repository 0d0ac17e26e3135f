/*
 * Feeds the fraud detector with timed presses, motion readings and wall clock jumps, and checks
 * when it arms, asks and blocks. Evenly timed presses without motion arm the check, the next
 * DoCheck then shows the popup and holds its callback, and the answer either passes or blocks
 * until a cooldown ends. Motion can disarm the check or lift a block. Pending checks and blocks
 * are kept in the preferences, so cases that imitate an earlier run write them before calling
 * Start.
 */
#include "tests/gates/GatesTestSupport.h"

#include "engine/ui/UiSystem.h"
#include "gates/FraudCheckerPopup.h"
#include "gates/FraudDetectorController.h"
#include "kit/prefs/PlayerPrefsManager.h"

using namespace gates;
using gatestest::GatesTest;

namespace {

class FraudTest : public GatesTest {
protected:
    FraudDetectorController& Start(const std::string& remote = R"({"automation_prevention_enabled": true})") {
        // The configuration has to be set before the service is initialised, so that the detector
        // starts with the wanted switches. The two frames after that give it time to start up.
        Remote(remote);
        EXPECT_TRUE(FraudDetectorController::InitializeService());
        Frames(2, 0.05);
        return *FraudDetectorController::Instance();
    }
    engine::Input& Input() { return engine::UiSystem::Of(*engine).GetInput(); }
    // One press and release at a position (window coordinates), two frames.
    void Tap(float x = 500, float y = 900) {
        Input().PushPointerDown(0, x, y);
        engine->Step(0.05);
        Input().PushPointerUp(0, x, y);
        engine->Step(0.05);
    }
    // Taps every `interval` seconds for `seconds`, with the device still.
    void TapEvery(double interval, double seconds) {
        // A tap itself takes two frames of 0.05 s, which is why 0.1 s is taken off the wait; the
        // interval must be longer than that. An interval of 3 s over 24 s gives 8 taps, at 0, 3
        // and so on up to 21.
        for (double t = 0; t < seconds; t += interval) {
            Tap();
            Seconds(interval - 0.1);
        }
    }
    void Move(float x) {
        engine::MotionReading reading;
        // Just x changes between readings while the pull of gravity on z stays the same, so the
        // step in x is the whole motion. A reading stays in force until the next one is set.
        reading.acceleration = {x, 0, 9.8f};
        engine::MotionSensors::SetReading(reading);
    }
    // Arms the check with a machine's rhythm.
    void Arm(FraudDetectorController& detector) {
        TapEvery(3, 24);
        // A failed ASSERT in a helper ends the helper but not the calling test.
        ASSERT_TRUE(detector.IsBlockerEnabled());
    }
    void AnswerWrong() {
        ASSERT_TRUE(FraudDetectorController::Instance()->Popup()->IsVisible());
        // Calls the popup's handler directly, without pointer input; the case with real clicks on
        // the buttons comes further down.
        FraudDetectorController::Instance()->Popup()->OnClickWrong();
    }
    void AnswerCorrect() {
        ASSERT_TRUE(FraudDetectorController::Instance()->Popup()->IsVisible());
        FraudDetectorController::Instance()->Popup()->OnClickCorrect();
    }
};

} // namespace

// On a desktop the sensors read zero, so only the rhythm of the presses decides.
TEST_F(FraudTest, RegularPressesWithoutMotionArmTheCheckAndIrregularOnesNeverDo) {
    struct Case {
        const char* name;
        double interval;
        bool arms;
    };
    const Case cases[] = {
        {"a machine every 3 s", 3, true},
        {"a machine every 4 s (the limit)", 3.9, true},
        {"a person every 5 s", 5, false},
        {"a person every 8 s", 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh application and an empty store, since an armed check is
        // remembered and would otherwise carry over into the next case.
        kit::AppInit::Reset();
        kittest::FreshStore();
        auto& detector = Start();
        ASSERT_TRUE(detector.IsEnabled());
        EXPECT_TRUE(engine::MotionSensors::GyroEnabled());
        TapEvery(c.interval, 15);
        EXPECT_FALSE(detector.IsBlockerEnabled()) << "not before the detection time";
        // Another 45 s at the same rhythm, so the detector has seen a full minute before the
        // verdict is read.
        TapEvery(c.interval, 45);
        EXPECT_EQ(detector.IsBlockerEnabled(), c.arms);
        EXPECT_EQ(detector.IsPopupPending(), c.arms);
        // Arming alone blocks nobody; it takes a wrong answer to the popup.
        EXPECT_FALSE(FraudDetectorController::IsBlocked());
    }
}

TEST_F(FraudTest, AnArmedCheckHoldsTheNextNewGameUntilTheRightButtonIsPressed) {
    auto& detector = Start();
    Arm(detector);
    // Eight taps were made but three are held, so the list of inputs does not grow with the length
    // of play.
    EXPECT_EQ(detector.Inputs().size(), 3u);
    int answers = 0;
    bool passed = false;
    detector.DoCheck([&](bool ok) {
        ++answers;
        passed = ok;
    });
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(detector.Popup()->IsVisible());
    const std::string caseId = detector.FraudCaseId();
    // The length of 36 and the hyphen after eight characters are the usual text form of a UUID.
    EXPECT_EQ(caseId.size(), 36u);
    EXPECT_EQ(caseId[8], '-');
    AnswerCorrect();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(passed);
    EXPECT_FALSE(detector.IsBlockerEnabled());
    EXPECT_FALSE(detector.IsPopupPending());
    // The id is emptied once the case is closed. The copy taken above is what the analytics event
    // can still be compared with.
    EXPECT_EQ(detector.FraudCaseId(), "");
    auto triggered = AnalyticsEvents("automation_check_triggered");
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0]["parameters"]["fraud_case_id"], caseId);
    EXPECT_EQ(AnalyticsEvents("automation_blocker_true_input").size(), 1u);
    // Passed: the next check answers at once.
    bool next = false;
    // The callback runs inside DoCheck when nothing is armed, so the result can be read on the
    // next line.
    detector.DoCheck([&](bool ok) { next = ok; });
    EXPECT_TRUE(next);
}

TEST_F(FraudTest, CheckingAgainWhileThePopupShowsDoesNotPassAndTheHeldActionRunsOnce) {
    auto& detector = Start();
    Arm(detector);
    int first = 0, second = 0;
    detector.DoCheck([&](bool ok) { first += ok ? 1 : 0; });
    // A second request while the popup shows takes the place of the first: the pass goes to this
    // callback and the first one gets none. It also raises no second trigger event.
    detector.DoCheck([&](bool ok) { second += ok ? 1 : 0; });
    EXPECT_EQ(first + second, 0) << "a second request is not answered while the check shows";
    EXPECT_TRUE(detector.Popup()->IsVisible());
    EXPECT_EQ(AnalyticsEvents("automation_check_triggered").size(), 1u);
    AnswerCorrect();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // An extra second of frames shows that the held action is not run again later.
    Seconds(1);
    EXPECT_EQ(second, 1);
}

TEST_F(FraudTest, AWrongAnswerBlocksUntilTheCooldownHasPassedOnTheWallClock) {
    auto& detector = Start();
    Arm(detector);
    // Starts as true, so the false below can only come from the callback.
    bool passed = true;
    detector.DoCheck([&](bool ok) { passed = ok; });
    AnswerWrong();
    EXPECT_FALSE(passed);
    EXPECT_TRUE(FraudDetectorController::IsBlocked());
    // The block takes over from the armed check, which is armed again when the cooldown ends.
    EXPECT_FALSE(detector.IsBlockerEnabled());
    EXPECT_EQ(ads.banner.back(), "hide");
    EXPECT_EQ(detector.BlocksCount(), 1);
    auto wrong = AnalyticsEvents("automation_blocker_false_input");
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0]["parameters"]["misclick_count"], 1);

    Seconds(1); // the popup fades out
    // The cooldown is 210 s of wall clock time. A jump of 200 s falls short of it, and the 15 s
    // added below carry it over.
    engine::WallClock::Advance(std::chrono::seconds(200));
    Seconds(2);
    EXPECT_TRUE(FraudDetectorController::IsBlocked()) << "210 s have not passed";
    engine::WallClock::Advance(std::chrono::seconds(15));
    Seconds(2);
    EXPECT_FALSE(FraudDetectorController::IsBlocked());
    EXPECT_TRUE(detector.IsBlockerEnabled());
    EXPECT_TRUE(detector.Popup()->IsVisible()) << "the check shows again after the cooldown";
}

TEST_F(FraudTest, RealMotionLiftsABlockFromAnEarlierRunButNotOnTheFirstFrame) {
    // Written before Start, so that the detector finds the block of the earlier run when it comes
    // up.
    kit::PlayerPrefsManagerCached::SetBool("isClBlock", true);
    kit::PlayerPrefsManager::SetDateTime("ClBlockDT", kit::DateTime::FromUnixSeconds(1.0e9));
    auto& detector = Start(); // the sensors read zero, as on a desktop
    EXPECT_TRUE(detector.IsEnabled());
    // Three frames, three comparisons: from 0 to 2 is not tested because the previous reading is
    // zero, from 2 to 2 shows no change, and from 2 to 3 is a real movement that lifts the block.
    Move(2.0f);
    engine->Step(0.05);
    EXPECT_TRUE(FraudDetectorController::IsBlocked()) << "a sensor whose previous reading is zero is not tested";
    engine->Step(0.05);
    EXPECT_TRUE(FraudDetectorController::IsBlocked()) << "a steady reading is no motion";
    Move(3.0f);
    engine->Step(0.05);
    EXPECT_FALSE(FraudDetectorController::IsBlocked());
    EXPECT_EQ(ads.banner.back(), "show");
}

TEST_F(FraudTest, WithTheSwitchOffTheCheckAlwaysPassesAndTheSensorsStayOff) {
    auto& detector = Start(R"({"automation_prevention_enabled": false})");
    EXPECT_FALSE(detector.IsEnabled());
    EXPECT_FALSE(engine::MotionSensors::GyroEnabled());
    // Ten presses in the rhythm that arms an enabled detector, here without effect.
    TapEvery(3, 30);
    EXPECT_FALSE(detector.IsBlockerEnabled());
    bool passed = false;
    detector.DoCheck([&](bool ok) { passed = ok; });
    EXPECT_TRUE(passed);
}

TEST_F(FraudTest, OnlyTheFirstWrongPressesAreReportedUpToTheLimit) {
    auto& detector = Start(
        R"({"automation_prevention_enabled": true, "autoclicker_block": false, "max_false_events_count_for_same_id": 2})");
    Arm(detector);
    // The check is armed once before the loop. With the block switch off a wrong answer leaves it
    // armed, which is what lets each further round show the popup again.
    for (int i = 0; i < 3; ++i) {
        detector.DoCheck([](bool) {});
        AnswerWrong();
        Seconds(1);
        EXPECT_FALSE(FraudDetectorController::IsBlocked()) << "without the block switch the check stays armed";
        EXPECT_TRUE(detector.IsBlockerEnabled());
    }
    EXPECT_EQ(detector.BlocksCount(), 3);
    // Three wrong answers are counted but one is reported: with a limit of 2, the second answer
    // already reaches it and is left out.
    EXPECT_EQ(AnalyticsEvents("automation_blocker_false_input").size(), 1u);
}

TEST_F(FraudTest, MotionWhileArmedHidesTheCheckAndDisarms) {
    auto& detector = Start();
    // Brings the sensor from zero to a steady value first. The step away from zero is not tested
    // and the unchanged readings are no motion, so the taps can still arm the check.
    Move(0.5f);
    engine->Step(0.05);
    Move(0.5f);
    Arm(detector);
    detector.DoCheck([](bool) {});
    ASSERT_TRUE(detector.Popup()->IsVisible());
    // A jump from 0.5 to 2 with a previous reading that is not zero, so it counts as motion on the
    // very next frame.
    Move(2.0f);
    engine->Step(0.05);
    EXPECT_FALSE(detector.IsBlockerEnabled());
    EXPECT_FALSE(detector.Popup()->IsVisible());
}

TEST_F(FraudTest, APendingCheckFromAnEarlierRunShowsAtStart) {
    // The remembered mark is enough: the popup shows without presses and without a DoCheck.
    kit::PlayerPrefsManager::SetBool("PopupPending", true);
    auto& detector = Start();
    EXPECT_TRUE(detector.IsBlockerEnabled());
    EXPECT_TRUE(detector.Popup()->IsVisible());
}

TEST_F(FraudTest, InTheWindowAMachinesRhythmBringsUpTheCheckAndAWrongClickBlocks) {
    auto& detector = Start();
    Arm(detector);
    struct Outcome {
        int answers = 0;
        bool passed = false;
    };
    // Taps the centre of a button through the real input path, so the popup has to be laid out and
    // ready to take clicks by then.
    auto clickOn = [this](engine::Button* button) {
        auto corners = engine::RectTransform::Of(&button->GetGameObject())->GetWorldCorners();
        const float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
        Tap(x, static_cast<float>(Input().ScreenHeight()) - y); // window coordinates run downwards
    };
    Outcome first;
    detector.DoCheck([&](bool ok) {
        ++first.answers;
        first.passed = ok;
    });
    Seconds(0.6); // faded in
    clickOn(detector.Popup()->correctButton);
    EXPECT_EQ(first.answers, 1);
    EXPECT_TRUE(first.passed);

    // A passed check does not exempt the player: the same rhythm arms the detector again in the
    // same run.
    Arm(detector);
    Outcome second;
    detector.DoCheck([&](bool ok) {
        ++second.answers;
        second.passed = ok;
    });
    Seconds(0.6);
    clickOn(detector.Popup()->wrongButton);
    EXPECT_EQ(second.answers, 1);
    EXPECT_FALSE(second.passed);
    EXPECT_TRUE(FraudDetectorController::IsBlocked());
}

TEST_F(FraudTest, TheCorrectButtonIsPlacedAwayFromPressesAndGivesUpAfterFiftyTries) {
    auto& detector = Start();
    FraudCheckerPopup* popup = detector.Popup();
    ASSERT_NE(popup, nullptr);
    // The argument includes inactive objects, which is needed because the popup is still hidden
    // here.
    auto* placer = popup->GetGameObject().GetComponentInChildren<FraudCheckerButtonPlacer>(true);
    ASSERT_NE(placer, nullptr);
    // A copy, because the placer's own list is replaced further down.
    const auto nospawn = placer->nospawn;
    // Placement happens when the object is enabled, so switching it off and on again asks for a
    // new position.
    auto place = [&] {
        placer->GetGameObject().SetActive(false);
        placer->GetGameObject().SetActive(true);
    };
    // An object is active only if its parents are, so the panel must be shown before the toggling
    // in place can have any effect.
    popup->panel->GetGameObject().SetActive(true);
    engine->Step(0.05);
    for (int i = 0; i < 20; ++i) {
        place();
        EXPECT_LE(placer->cnt, FraudCheckerButtonPlacer::MaxTries);
        const auto button = placer->transformButton->Position();
        for (auto* rect : nospawn) {
            // The distance is required on both axes: at least 54 px across and 96 px down from
            // each rect.
            EXPECT_GE(std::fabs(rect->Position().x - button.x), 0.05f * 1080);
            EXPECT_GE(std::fabs(rect->Position().y - button.y), 0.05f * 1920);
        }
    }
    // Rects every 50 px across the screen leave no place: the 51st position is kept untested.
    std::vector<engine::RectTransform*> everywhere;
    // The 22 rects stand at x = 0 to 1050, so no point across the screen is more than 30 px from
    // one of them. That is below the required 54 px, and the horizontal test fails everywhere
    // whatever the height.
    for (int x = 0; x <= 1080; x += 50) {
        auto* object = engine->CreateObject("NoSpawn");
        auto& rect = engine::RectTransform::Ensure(*object);
        rect.SetPosition({static_cast<float>(x), 960});
        everywhere.push_back(&rect);
    }
    placer->nospawn = everywhere;
    place();
    // One above the limit is how the placer shows that it gave up; in the loop above the count
    // stayed within it.
    EXPECT_EQ(placer->cnt, FraudCheckerButtonPlacer::MaxTries + 1);
}

TEST_F(FraudTest, ABlockFromAnEarlierRunHidesTheBannerOnceTheAdsAreReady) {
    kit::PlayerPrefsManagerCached::SetBool("isClBlock", true);
    kit::PlayerPrefsManager::SetDateTime("ClBlockDT", kit::DateTime::UtcNow()); // the cooldown has just begun
    // The facade is not ready when the detector starts, so the request to hide the banner has to
    // be held back.
    ads.initialized = false;
    Start();
    Seconds(2);
    EXPECT_TRUE(ads.banner.empty()) << "waits for the ads facade";
    ads.initialized = true;
    Seconds(1);
    // The whole list is compared, so the banner must have been hidden exactly once, not again on
    // each frame.
    EXPECT_EQ(ads.banner, std::vector<std::string>{"hide"});
}

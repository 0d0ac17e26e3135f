/*
 * Checks the ad units behind AdNetworksManager one by one: interstitial, rewarded, banner, the
 * ad-break popup, the debugger gesture and the pre-bid loader. A test usually scripts how the
 * mediation fake answers loads and shows, starts the ads with the ids "B", "I" and "R", runs
 * engine time forward and then reads the fake's screen, the unit's status and the callbacks that
 * came back. Scripts, stored counters and remote values have to be in place before the start. Time
 * is the engine's own, so the waits in seconds bracket the timeouts under test.
 */
#include "tests/ads/AdsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "ads/AdsLoader.h"
#include "ads/MaxAdsRewardedAdUnitNew.h"
#include "ads/ServicesInitializer.h"
#include "engine/core/Paths.h"
#include "engine/ui/UiSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "gates/ConsentRequirements.h"
#include "gates/GateLinks.h"
#include "tests/kit/RemoteConfigRun.h"

namespace {

using namespace ads;
using adstest::AdsTest;
using sdk::mediation::AdFormat;
using sdk::mediation::AdUnitScript;
using sdk::mediation::LoadOutcome;
using sdk::mediation::ShowOutcome;

const char* kOnboardingConfigs = R"({"configScriptable":{"adnetworksSettings":{"IsOnboardingEnabled":true}}})";

// ---- the interstitial's gates, one row each ----

struct GateCase {
    const char* name;
    const char* configs;
    // Receives the fixture so that a row can reach the mediation fake. A null function means that
    // the row needs no preparation.
    std::function<void(AdsTest&)> before; // before the ads start
    std::function<void()> request;        // the request, given the callback counter
    bool shown;
    // Independent of shown: a refused request may still call back at once, and a request made
    // while another ad is up is dropped in silence.
    int callbacks;
};

// Global because the table's requests are built before a fixture exists, so they have no local
// counter to capture. The test sets it back to 0 before each row.
int gCallbacks = 0;
std::function<void()> Counted() {
    return [] { ++gCallbacks; };
}

class InterstitialGates : public AdsTest, public ::testing::WithParamInterface<GateCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the row's configs can
    // already be passed to the base here.
    InterstitialGates() : AdsTest(GetParam().configs) {}
};

TEST_P(InterstitialGates, DecideWhetherTheAdShowsAndWhetherTheCallerHears) {
    const GateCase& c = GetParam();
    gCallbacks = 0;
    // The same limits apply to each row, but they bite only where the row triggers them: the cap
    // of 1 needs a stored count, and the ad-free time needs onboarding to be enabled.
    kittest::RemoteConfigRun remote(*engine, kittest::TestFolder() / "remote",
                                    R"({"adShowCap_inter": 1, "ad_free_time": 1000})");
    ASSERT_TRUE(remote.FetchNow());
    // Runs after the remote values are in and before the ads start, so that a seeded counter, a
    // script or a replaced environment is in effect from the first load.
    if (c.before) c.before(*this);
    AdNetworksSettings settings = Ids("B", {"I"}, "R");
    InterstitialPreset slow;
    slow.name = "slow";
    // The request comes about 1 s after the start, far inside these 100 s, so a row that names
    // "slow" is refused by the interval unless it skips the timers. The other rows do not use this
    // preset.
    slow.intervals.intervals.delayBetweenAds = 100;
    settings.interstitial.custom.push_back(slow);
    StartAds(settings);
    Run(1);
    c.request();
    Frames(2);
    EXPECT_EQ(max->IsShowingFullScreen(), c.shown);
    EXPECT_EQ(gCallbacks, c.callbacks);
}

// Refusals come in two kinds. The interval and the fraud block call back at once, so the game can
// go on; the master switch, onboarding, the cap, a false condition and a missing ad drop the
// callback. Seeding "c__I_show_st" with 1 meets the cap of 1 and blocks the plain request, while
// the forced one, with true as its first argument, goes through.
INSTANTIATE_TEST_SUITE_P(
    Table, InterstitialGates,
    ::testing::Values(GateCase{"AllPass", R"({"configScriptable":{}})", nullptr,
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, true, 1},
                      GateCase{"MasterSwitchOff", R"({"configScriptable":{}})",
                               [](AdsTest&) { AdsUtils::SetAdsEnabled(false); },
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, false, 0},
                      GateCase{"OnboardingAdFreeTime", kOnboardingConfigs, nullptr,
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, false, 0},
                      GateCase{"OnboardingSecondLaunch", kOnboardingConfigs,
                               [](AdsTest&) { kit::PlayerPrefsManager::SetInt(Onboarding::LAUNCHES, 3); },
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, true, 1},
                      GateCase{"CapReached", R"({"configScriptable":{}})",
                               [](AdsTest&) { engine::PlayerPrefs::SetInt("c__I_show_st", 1); },
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, false, 0},
                      GateCase{"CapSkippedWhenForced", R"({"configScriptable":{}})",
                               [](AdsTest&) { engine::PlayerPrefs::SetInt("c__I_show_st", 1); },
                               [] { AdNetworksManager::ShowInterstitial(true, Counted()); }, true, 1},
                      GateCase{"ConditionFalse", R"({"configScriptable":{}})",
                               [](AdsTest&) { AdNetworksManager::AddAdsAllowChecker([] { return false; }); },
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, false, 0},
                      GateCase{"IntervalAnswersAtOnce", R"({"configScriptable":{}})", nullptr,
                               [] { AdNetworksManager::ShowInterstitial(Counted(), "slow"); }, false, 1},
                      GateCase{"NoTimersSkipsInterval", R"({"configScriptable":{}})", nullptr,
                               [] { AdNetworksManager::ShowInterstitialNoTimers("slow", Counted()); }, true, 1},
                      GateCase{"NotLoaded", R"({"configScriptable":{}})",
                               [](AdsTest& t) { t.max->SetScript("I", AdUnitScript{{LoadOutcome::NeverAnswers}}); },
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, false, 0},
                      GateCase{"FraudBlockAnswersAtOnce", R"({"configScriptable":{}})",
                               [](AdsTest&) {
                                   AdsEnvironment environment;
                                   environment.isFraudBlocked = [] { return true; };
                                   AdsEnvironment::Install(environment);
                               },
                               [] { AdNetworksManager::ShowInterstitial(Counted()); }, false, 1},
                      GateCase{"AlreadyShowing", R"({"configScriptable":{}})", nullptr,
                               [] {
                                   // The first call carries no callback and puts the ad on the
                                   // screen. The second is the one being counted, so the row
                                   // expects a visible ad together with 0 callbacks.
                                   AdNetworksManager::ShowInterstitial();
                                   AdNetworksManager::ShowInterstitial(Counted());
                               },
                               true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class UnitsTest : public AdsTest {};

TEST_F(UnitsTest, InterstitialBeforeInitialisationIsDroppedWithoutItsCallback) {
    // The service exists but Initialize is not called, which is the state this test needs;
    // StartAds would go too far.
    ASSERT_TRUE(AdNetworksManager::InitializeService());
    Frames(1);
    int calls = 0;
    AdNetworksManager::ShowInterstitial([&calls] { ++calls; });
    Run(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(AdNetworksManager::IsInitialized());
}

TEST_F(UnitsTest, DisplayedInterstitialCountsAndReloadsAndLoadFailuresBackOff) {
    // Three failures in a row; the fourth load has no scripted outcome and succeeds.
    max->SetScript("I", AdUnitScript{{LoadOutcome::NoFill, LoadOutcome::NoFill, LoadOutcome::NoFill}});
    StartAds(Ids("B", {"I"}, "R"));
    // Failures 0.5 s apart would be a loop; the pauses grow 1, 2, 4 s.
    Run(1.2);
    // The looks fall at 1.2, 2.2 and 4.7 s after the start. They place the second request between
    // the first two and the third between the last two, which fits growing pauses and rules out a
    // fixed short one.
    EXPECT_EQ(max->LoadRequests(AdFormat::Interstitial, "I"), 1);
    Run(1.0);
    EXPECT_EQ(max->LoadRequests(AdFormat::Interstitial, "I"), 2);
    Run(2.5);
    EXPECT_EQ(max->LoadRequests(AdFormat::Interstitial, "I"), 3);
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 10));
    AdNetworksManager::ShowInterstitialStandard();
    Frames(2);
    ASSERT_TRUE(max->IsShowingFullScreen());
    // Displaying the ad has three effects to check: the session counter goes up, the shown-once
    // flag is set and the time since the last ad starts again from zero.
    EXPECT_EQ(AdNetworksManager::Interstitial()->CounterShow().ValueSession(), 1);
    EXPECT_TRUE(IntervalsSettings::isShowedOnce);
    EXPECT_LT(AdsIntervals::secondsAfterLastAds(), 1);
    Run(5.1);
    EXPECT_TRUE(max->CloseFullScreen());
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 5));
}

TEST_F(UnitsTest, CallbacksOfAnotherIdThatContainsThisOneAreIgnored) {
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    ASSERT_TRUE(AdNetworksManager::IsInterstitialLoaded());
    // "I-other" contains "I", so a substring or prefix match would take this failure for the
    // unit's own and throw away a loaded ad. Ids must be compared as a whole.
    max->Events().Interstitial.LoadFailed.Raise("I-other", sdk::mediation::ErrorInfo{});
    EXPECT_EQ(AdNetworksManager::Interstitial()->Status(), AdStatus::LOADED);
}

TEST_F(UnitsTest, ShowThatNeverAnswersIsFreedAfterFiveSeconds) {
    // The empty list leaves loading at its default, which succeeds; only the show is left without
    // an answer.
    max->SetScript("I", AdUnitScript{{}, ShowOutcome::NeverAnswers});
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    AdNetworksManager::ShowInterstitial();
    EXPECT_EQ(AdNetworksManager::Interstitial()->Status(), AdStatus::SHOWING);
    Run(5.0);
    EXPECT_EQ(AdNetworksManager::Interstitial()->Status(), AdStatus::SHOWING);
    // The unit is still SHOWING at 5.0 s and already LOADING at 5.5 s, so the release lies between
    // the two and goes directly into a new load.
    Run(0.5);
    EXPECT_EQ(AdNetworksManager::Interstitial()->Status(), AdStatus::LOADING);
}

TEST_F(UnitsTest, AnAdThatKeptTheAppAwayCountsAsWatchedWhateverItsCallbacks) {
    // Both passes keep the app away for 11.5 s and differ only in how soon the pause follows the
    // show. At 0.5 s the absence is put down to the ad and the interval restarts on return; at 2 s
    // it is not, and the last ad stays more than 10 s in the past.
    for (double pauseAfter : {0.5, 2.0}) {
        AdsIntervals::Reset();
        AdsIntervals::CheckInit();
        max->SetScript("I", AdUnitScript{{}, ShowOutcome::NeverAnswers});
        // The second pass reuses the manager from the first, so only the intervals are reset
        // above. It then has to wait until the unanswered show has been released and a new ad has
        // loaded.
        if (!AdNetworksManager::Instance()) StartAds(Ids("B", {"I"}, "R"));
        ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 10));
        Run(6); // past the start-up interval
        AdNetworksManager::ShowInterstitial(true, std::string());
        ASSERT_EQ(AdNetworksManager::Interstitial()->Status(), AdStatus::SHOWING);
        Run(pauseAfter);
        engine->SetPaused(true);
        Run(11.5);
        engine->SetPaused(false);
        if (pauseAfter < 1)
            EXPECT_LT(AdsIntervals::secondsAfterLastAds(), 1) << "paused " << pauseAfter << " s after the show";
        else
            EXPECT_GT(AdsIntervals::secondsAfterLastAds(), 10) << "paused " << pauseAfter << " s after the show";
    }
}

TEST_F(UnitsTest, TheGatesReachTheFacadeAndTheChainReadsTheGates) {
    ASSERT_TRUE(AdNetworksManager::InitializeService());
    ASSERT_NE(gates::GateLinks::Ads(), nullptr);
    // The consent values must reach the facade through the link before the ads are initialised;
    // the check below confirms that they are not.
    gates::GateLinks::SetMaxConsent(true, true);
    EXPECT_EQ(max->HasUserConsent(), true);
    EXPECT_EQ(max->DoNotSell(), true);
    EXPECT_FALSE(gates::GateLinks::IsAdsInitialized());
    // Without a scripted answer the region comes from the gates' own detection state.
    gates::ConsentRequirements::SetFlags(std::nullopt, std::nullopt);
    EXPECT_FALSE(env::IsRegionKnown());
    // Two false flags still mean that detection has finished. Known is about having an answer, not
    // about the answer being yes.
    gates::ConsentRequirements::SetFlags(false, false);
    EXPECT_TRUE(env::IsRegionKnown());
    // The flags are static state, so they go back to undetected before the remaining checks and
    // for the tests that follow.
    gates::ConsentRequirements::SetFlags(std::nullopt, std::nullopt);
    EXPECT_FALSE(env::IsConsentSet()); // no consent service in this run
    // With no scripted answers the two defaults point in opposite directions: the VPN test counts
    // as not passed, which holds the chain, while the fraud block counts as absent, which lets ads
    // through.
    EXPECT_FALSE(env::IsVpnTestPassed());
    EXPECT_FALSE(env::IsFraudBlocked());
    // Dispose must also withdraw the link, or the gates would keep pointing at a manager that has
    // gone.
    AdNetworksManager::Instance()->Dispose();
    EXPECT_EQ(gates::GateLinks::Ads(), nullptr);
}

// ---- rewarded ----

struct RewardedCase {
    const char* name;
    ShowOutcome show;
    // Read only when the ad is displayed; a failed display does not look at it.
    bool watchToEnd;
    // The full list of answers, so its length checks that the caller heard exactly once and its
    // value checks whether the reward was granted.
    std::vector<bool> answers;
};

class RewardedOutcomes : public AdsTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedOutcomes, AnswerTheCallerExactlyOnce) {
    const RewardedCase& c = GetParam();
    max->SetScript("R", AdUnitScript{{}, c.show});
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    std::vector<bool> answers;
    AdNetworksManager::ShowRewardedVideo([&answers](bool reward) { answers.push_back(reward); });
    Frames(2);
    if (c.show == ShowOutcome::Display) {
        ASSERT_TRUE(max->IsShowingFullScreen());
        if (c.watchToEnd) {
            Run(5.1);
            EXPECT_TRUE(max->CloseFullScreen());
        } else {
            // The user leaves before the end: the stand-in closes without a reward.
            max->Events().Rewarded.Hidden.Raise("R", sdk::mediation::AdInfo{});
        }
    }
    Frames(3);
    // A late hidden callback after the answer reaches nobody.
    max->Events().Rewarded.Hidden.Raise("R", sdk::mediation::AdInfo{});
    EXPECT_EQ(answers, c.answers);
    // Whatever the outcome was, the unit must have fetched another ad, so that one bad show does
    // not end rewarded ads for the session.
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::RewardedVideoLoaded(); }, 5));
}

INSTANTIATE_TEST_SUITE_P(Table, RewardedOutcomes,
                         ::testing::Values(RewardedCase{"WatchedAndClosed", ShowOutcome::Display, true, {true}},
                                           RewardedCase{"HiddenWithoutReward", ShowOutcome::Display, false, {false}},
                                           RewardedCase{"DisplayFails", ShowOutcome::DisplayFails, false, {false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitsTest, RewardedRefusalsAlwaysAnswerAndTheGuardDropsDoubleCalls) {
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    std::vector<bool> answers;
    AdNetworksManager::ShowRewardedVideo([&answers](bool reward) { answers.push_back(reward); });
    ASSERT_TRUE(engine::NativeDialogs::Top());
    EXPECT_EQ(engine::NativeDialogs::Top()->message, AdNetworksManager::MSG_NO_INTERNET);
    // Only 0.3 s after the first call, so the guard drops the next one without an answer or a
    // reward. That makes it the one case here in which the caller hears nothing.
    Run(0.3);
    AdNetworksManager::ShowRewardedVideo([&answers](bool reward) { answers.push_back(reward); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    Run(0.3);
    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // This call comes 0.6 s after the first but again just 0.3 s after the dropped one, and it is
    // accepted: a dropped call does not restart the guard. The network is back, so the refusal now
    // comes from the missing ad and shows another message.
    AdNetworksManager::ShowRewardedVideo([&answers](bool reward) { answers.push_back(reward); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(engine::NativeDialogs::Open().back().message, AdsUtils::MESSAGE_ADS_NOT_READY);
}

TEST_F(UnitsTest, ResumeKeepsALoadedRewardedAdReady) {
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    ASSERT_TRUE(AdNetworksManager::RewardedVideoLoaded());
    // Taken before the pause, so the comparison below catches a resume that needlessly requests an
    // ad while one is already loaded.
    int loads = max->LoadRequests(AdFormat::Rewarded, "R");
    engine->SetPaused(true);
    engine->SetPaused(false);
    Frames(1);
    EXPECT_TRUE(AdNetworksManager::RewardedVideoLoaded());
    EXPECT_EQ(max->LoadRequests(AdFormat::Rewarded, "R"), loads);
    std::vector<bool> answers;
    AdNetworksManager::ShowRewardedVideo([&answers](bool reward) { answers.push_back(reward); });
    Frames(2);
    EXPECT_TRUE(max->IsShowingFullScreen());
}

TEST_F(UnitsTest, DroppedRewardedAdAnswersOnceAndReloads) {
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    auto* rewarded = AdNetworksManager::Rewarded();
    ASSERT_TRUE(rewarded->IsLoaded());
    std::vector<bool> answers;
    // The SDK dropped the ad between the loaded test and the show.
    max->ExpireAd(AdFormat::Rewarded, "R");
    // Goes straight to the unit, because the manager's own loaded test would stop the request
    // before it reached the expired ad.
    rewarded->ShowAds([&answers](bool reward) { answers.push_back(reward); }, "");
    // A failure that arrives after the caller has been answered must not produce a second false.
    max->Events().Rewarded.DisplayFailed.Raise("R", sdk::mediation::ErrorInfo{}, sdk::mediation::AdInfo{});
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_NE(rewarded->Status(), AdStatus::SHOWING);
    ASSERT_TRUE(RunUntil([&] { return rewarded->IsLoaded(); }, 10));
}

// ---- banner ----

TEST_F(UnitsTest, BannerShowsOnLoadHidesAndObeysTheFraudBlock) {
    StartAds(Ids("B", {"I"}, "R"));
    EXPECT_FALSE(max->IsBannerVisible());
    Run(1);
    // No show was requested: the banner appears as soon as its load succeeds.
    EXPECT_TRUE(max->IsBannerVisible());
    EXPECT_TRUE(AdNetworksManager::IsBannerShowing());
    EXPECT_EQ(AdNetworksManager::Banner()->CounterShow().ValueSession(), 1);
    EXPECT_TRUE(BannerOverlay::Exists());
    EXPECT_TRUE(BannerOverlay::instance().IsVisible());
    EXPECT_TRUE(BannerOverlay::instance().IsAtBottom());

    AdNetworksManager::HideBanner();
    EXPECT_FALSE(max->IsBannerVisible());
    EXPECT_FALSE(BannerOverlay::instance().IsVisible());
    // Hiding returns the unit to LOADED and keeps the ad, so the next ShowBanner makes it visible
    // at once, without another load.
    EXPECT_EQ(AdNetworksManager::Banner()->Status(), AdStatus::LOADED);
    AdNetworksManager::ShowBanner();
    EXPECT_TRUE(max->IsBannerVisible());

    AdNetworksManager::HideBanner();
    AdsEnvironment environment;
    environment.isFraudBlocked = [] { return true; };
    AdsEnvironment::Install(environment);
    AdNetworksManager::ShowBanner();
    EXPECT_FALSE(max->IsBannerVisible());
    // A Loaded callback can also bring up the banner, as it did at the start, so the block has to
    // hold on this path as well as on the direct request.
    max->Events().Banner.Loaded.Raise("B", sdk::mediation::AdInfo{});
    EXPECT_FALSE(max->IsBannerVisible());
}

TEST_F(UnitsTest, ForcedBannerBeforeInitialisationWaitsForIt) {
    AdNetworksSettings settings = Ids("B", {"I"}, "R");
    // With showing on initialisation turned off, a visible banner at the end can only come from
    // the requests below.
    settings.banner.isShowOnInit = false;
    ASSERT_TRUE(AdNetworksManager::InitializeService());
    Frames(1);
    AdNetworksManager::ShowBanner("", "", false);
    // The last argument marks the request as forced. It is remembered until Initialize has run and
    // the banner has loaded.
    AdNetworksManager::ShowBanner("", "", true);
    AdNetworksManager::Initialize(settings, true);
    Run(1.5);
    EXPECT_TRUE(max->IsBannerVisible());
}

// ---- the ad-break popup ----

TEST_F(UnitsTest, AdBreakCountsDownThenShowsAndNeverFailsAfterAShow) {
    LoadingScreenPopupSettings timings;
    // Two seconds for a count that starts at 3; the 40 steps of 0.05 s below cover exactly that
    // time.
    timings.timeToShow = kit::ValueRemoteGettable<float>(2.0f);
    timings.startingCount = kit::ValueRemoteGettable<int>(3);
    AdStatus status = AdStatus::LOADING;
    int shows = 0, fails = 0;
    auto& popup = LoadingScreenPopup::instance();
    // The popup asks for the status through the getter while it runs, so changing the local
    // variable later is enough to simulate an ad that finishes loading. The lambdas refer to
    // locals, so a break must end before the test returns.
    popup.Show([&status] { return status; }, [&shows] { ++shows; }, [&fails] { ++fails; }, timings);
    std::vector<int> counts{popup.ShownCount()};
    for (int i = 0; i < 40; ++i) {
        engine->Step(0.05);
        if (popup.ShownCount() != counts.back()) counts.push_back(popup.ShownCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 1, 0}));
    // The count reached 0 with the time scale at 0, so the popup cannot rely on scaled time; a
    // countdown in scaled time would freeze itself.
    EXPECT_EQ(engine->GetClock().TimeScale(), 0.0); // the record freezes time by default
    // The countdown is over but no ad is loaded. The popup goes on waiting for some seconds, and
    // an ad that arrives near the end of that wait must still count as a show.
    Run(3.9);
    status = AdStatus::LOADED; // just before the wait ends: still shown
    Run(0.3);
    EXPECT_EQ(shows, 1);
    Run(5);
    EXPECT_EQ(fails, 0);
    EXPECT_FALSE(popup.State()); // hidden by itself
    EXPECT_EQ(engine->GetClock().TimeScale(), 1.0);

    // A second break while one runs is refused at once; a break without a loaded ad fails once.
    status = AdStatus::LOADING;
    popup.Show([&status] { return status; }, [&shows] { ++shows; }, [&fails] { ++fails; }, std::nullopt);
    popup.Show([&status] { return status; }, [&shows] { ++shows; }, [&fails] { ++fails; }, std::nullopt);
    // The one failure so far belongs to the second call. The first break is still running and
    // fails only after its own wait, which brings the total to 2.
    EXPECT_EQ(fails, 1);
    Run(4.5);
    EXPECT_EQ(fails, 2);
    EXPECT_EQ(shows, 1);
}

TEST_F(UnitsTest, PresetWithAdBreakShowsTheInterstitialAfterTheCountdown) {
    AdNetworksSettings settings = Ids("B", {"I"}, "R");
    settings.interstitial.main._isShowAdsBreakPopup = true;
    StartAds(settings);
    Run(1);
    AdNetworksManager::ShowInterstitial();
    EXPECT_TRUE(LoadingScreenPopup::instance().State());
    // The request opens the popup first, and the ad follows once the countdown has passed. Both on
    // the screen at the same time would mean that the break had been skipped.
    EXPECT_FALSE(max->IsShowingFullScreen());
    Run(2.5);
    EXPECT_TRUE(max->IsShowingFullScreen());
}

TEST_F(UnitsTest, FiveFingersAtTwoLooksInARowOpenTheMediationDebugger) {
    ASSERT_TRUE(AdNetworksManager::InitializeService());
    Frames(1);
    auto& input = engine::UiSystem::Of(*engine).GetInput();
    // Lifts the six pointers before pressing the wanted number, so a call sets the total on the
    // screen instead of adding to the earlier one. The single short frame lets the input system
    // take in the events.
    auto fingers = [&](int count) {
        for (int id = 1; id <= 6; ++id) input.PushPointerUp(id, 10.0f * id, 10);
        for (int id = 1; id <= count; ++id) input.PushPointerDown(id, 10.0f * id, 10);
        Frames(1, 0.01);
    };
    AdNetworksManager::Instance()->_CheckMediationDebuggerShow(); // looks now, then every second
    EXPECT_FALSE(AdNetworksManager::Instance()->IsMediationDebuggerArmed());
    fingers(5);
    Run(1);
    EXPECT_TRUE(AdNetworksManager::Instance()->IsMediationDebuggerArmed());
    EXPECT_EQ(max->MediationDebuggerShows(), 0);
    // A look with too few fingers neither opens the debugger nor disarms it, so the six fingers
    // that follow complete the gesture begun by the first five.
    fingers(4); // too few: the look changes nothing
    Run(1);
    EXPECT_TRUE(AdNetworksManager::Instance()->IsMediationDebuggerArmed());
    fingers(6);
    Run(1);
    EXPECT_EQ(max->MediationDebuggerShows(), 1);
    EXPECT_FALSE(AdNetworksManager::Instance()->IsMediationDebuggerArmed());
    // Opening has disarmed the gesture. Five more looks with no fingers down must not open the
    // debugger again.
    fingers(0);
    Run(5);
    EXPECT_EQ(max->MediationDebuggerShows(), 1);
}

TEST(MobileFuse, IsInstalledWhenEitherOfItsFoldersIsInTheAssets) {
    const auto root = kittest::TestFolder() / "mobilefuse";
    struct Case {
        const char* folder;
        bool installed;
    } cases[] = {{"", false},
                 {"Plugins/MobileFuse/Ads", true},
                 {"MobileFuse/Scripts/Ads", true},
                 {"Plugins/MobileFuse", false},
                 {"MobileFuse/Ads", false}};
    for (const auto& c : cases) {
        // Starts from an empty root for each case, so a folder from the previous case cannot make
        // the next one pass. The empty name creates just the root itself.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / c.folder);
        engine::Paths::SetAssetsDir(root);
        EXPECT_EQ(MobileFuseIntegrator::IsMobileFuseInstalled(), c.installed) << c.folder;
    }
    // A file of the folder's name is no SDK.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Plugins/MobileFuse");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // check. Its parent folder is created above because ofstream does not create folders.
    std::ofstream(root / "Plugins/MobileFuse/Ads") << "x";
    EXPECT_FALSE(MobileFuseIntegrator::IsMobileFuseInstalled());
    // The assets path is global, so it is cleared for the tests that come after.
    engine::Paths::SetAssetsDir({});
}

// The game's own settings: midgame interstitials come after the countdown, standard ones at once.
class GameSettingsTest : public AdsTest {
protected:
    GameSettingsTest() : AdsTest(GameConfigs()) {}
    // Static because it runs as an argument of the base constructor, before the object exists. If
    // the file cannot be opened the result is an empty string, not an error.
    static std::string GameConfigs() {
        std::ifstream file(std::filesystem::path(TX_SOURCE_DIR) / "assets" / "Configs.json");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

TEST_F(GameSettingsTest, OnlyTheMidgamePresetAsksForTheAdBreak) {
    // A copy of the game's own settings. Only the ids are replaced by those that the fake serves,
    // so the presets and intervals under test stay the game's.
    AdNetworksSettings settings = AdnetworksSettings::i().settings;
    settings.banner.SetIdetifier("B");
    settings.interstitial.SetIdetifiers({"I"}, "I");
    settings.rewarded.SetIdetifier("R");
    EXPECT_TRUE(settings.interstitial.GetPreset("midgame")._isShowAdsBreakPopup);
    EXPECT_FALSE(settings.interstitial.GetPreset("")._isShowAdsBreakPopup);
    StartAds(settings);
    // The wait is long because the game's own intervals apply here, unlike in tests that use bare
    // settings. Readiness is asked per preset, as each may have its own interval.
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialReady(""); }, 90));
    AdNetworksManager::ShowInterstitialStandard();
    Frames(2);
    EXPECT_FALSE(LoadingScreenPopup::instance().State());
    EXPECT_TRUE(max->IsShowingFullScreen());
    // The fake refuses to close an ad too early, so the test waits for permission. Otherwise the
    // first ad would still cover the screen when the midgame one is requested.
    ASSERT_TRUE(RunUntil([this] { return max->CanClose(); }, 10));
    max->CloseFullScreen();

    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialReady("midgame"); }, 90));
    AdNetworksManager::ShowInterstitialMidgame();
    EXPECT_TRUE(LoadingScreenPopup::instance().State());
    EXPECT_EQ(LoadingScreenPopup::instance().ShownCount(), 3);
    Frames(2);
    EXPECT_FALSE(max->IsShowingFullScreen()) << "counting down first";
    ASSERT_TRUE(RunUntil([this] { return max->IsShowingFullScreen(); }, 5));
}

// ---- pre-bids ----

TEST_F(UnitsTest, OnlyTheFirstLoadOfEachFormatBidsAndASilentBidIsGivenUp) {
    ASSERT_TRUE(AdNetworksManager::InitializeService()); // its frame hook drives the SDKs
    // Outcomes are used up in request order: the banner gets a response, the interstitial silence
    // and the rewarded ad an error.
    bids->Script(
        {sdk::prebid::BidOutcome::Response, sdk::prebid::BidOutcome::NeverAnswers, sdk::prebid::BidOutcome::Error});
    AdsLoaderAmazon loader("slotB", "slotI", "slotR");
    loader.CreateBanner("B", sdk::mediation::BannerPosition::BottomCenter);
    loader.LoadInterstitial("I");
    loader.LoadRewardedAd("R");
    loader.LoadInterstitial("I");
    // Four loads but three bids, because the second interstitial load goes to the mediation
    // without one.
    ASSERT_EQ(bids->Requests().size(), 3u);
    EXPECT_EQ(bids->Requests()[1].slotId, "slotI");
    EXPECT_EQ(bids->Requests()[1].height, 480);
    EXPECT_EQ(max->LoadRequests(AdFormat::Interstitial, "I"), 1); // the second load went straight on
    Run(1);
    EXPECT_TRUE(max->LocalExtraParameter(AdFormat::Banner, "B", "amazon_ad_response"));
    // A failed bid is not fatal: its error is handed to the mediation as a parameter and the load
    // still goes out.
    EXPECT_TRUE(max->LocalExtraParameter(AdFormat::Rewarded, "R", "amazon_ad_error"));
    EXPECT_EQ(max->LoadRequests(AdFormat::Rewarded, "R"), 1);
    // Still 1, and it is the load that skipped bidding. The first interstitial load is held back
    // by its silent bid.
    EXPECT_EQ(max->LoadRequests(AdFormat::Interstitial, "I"), 1);
    // By 3.1 s in total the silent bid has been given up and the held load goes out, raising the
    // count to 2. Without that limit one unanswered bid would block the format for good.
    Run(2.1);
    EXPECT_EQ(max->LoadRequests(AdFormat::Interstitial, "I"), 2);
}

} // namespace

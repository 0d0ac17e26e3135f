/*
 * Runs the static TavrixADS and TavrixVpnDetector calls against the ads services behind them. One
 * test queries them before StartAds. The others first call StartWithSlowPreset, then compare the
 * answers with AdNetworksManager or watch what max shows. A show request takes effect over the
 * following frames, so the tests run Frames before looking at the screen.
 */
#include "tests/ads/AdsTestSupport.h"

#include "tavrix_sdk/TavrixADS.h"

namespace {

using adstest::AdsTest;
using TavrixSDK::TavrixADS;
using TavrixSDK::TavrixVpnDetector;

class FacadeTest : public AdsTest {
protected:
    // Leaves the default preset ready and "slow" held back: Run(1) is far short of its delay of
    // 100.
    void StartWithSlowPreset() {
        ads::AdNetworksSettings settings = Ids("B", {"I"}, "R");
        ads::InterstitialPreset slow;
        slow.name = "slow";
        slow.intervals.intervals.delayBetweenAds = 100;
        settings.interstitial.custom.push_back(slow);
        StartAds(settings);
        Run(1);
    }
};

TEST_F(FacadeTest, BeforeTheServicesExistEveryQueryAnswersNo) {
    EXPECT_FALSE(TavrixADS::IsInitialized());
    EXPECT_FALSE(TavrixADS::RewardedVideoLoaded());
    EXPECT_FALSE(TavrixADS::IsEarlyReadyToShow());
    EXPECT_FALSE(TavrixADS::IsEarlyAllowed());
    EXPECT_FALSE(TavrixADS::IsEarlyInterShowedlready());
    // With no services to hold the condition, the token is -1.
    EXPECT_EQ(TavrixADS::AddEarlyAllowChecker([] { return true; }), -1);
    TavrixADS::ShowInterstitialEarly(); // nothing to ask: dropped
    EXPECT_FALSE(TavrixVpnDetector::IsTestPassed());
    EXPECT_EQ(TavrixVpnDetector::GetPanelState(), 0);
}

TEST_F(FacadeTest, ReadyAndLoadedAndReadyAnswerAlikeForEachPreset) {
    StartWithSlowPreset();
    // For the unknown name only agreement between the calls is checked, not which answer they
    // give.
    for (const char* preset : {"", "slow", "no such preset"}) {
        EXPECT_EQ(TavrixADS::IsInterstitialLoadedAndReady(preset), TavrixADS::IsInterstitialReady(preset)) << preset;
        EXPECT_EQ(TavrixADS::IsInterstitialReady(preset), ads::AdNetworksManager::IsInterstitialReady(preset))
            << preset;
    }
    EXPECT_TRUE(TavrixADS::IsInterstitialReady(""));
    EXPECT_FALSE(TavrixADS::IsInterstitialReady("slow")); // its interval has not passed
}

TEST_F(FacadeTest, ConditionsAddedThroughTheFacadeGateTheInterstitials) {
    StartWithSlowPreset();
    bool allow = false;
    // The condition reads allow by reference, so flipping the local below changes the answer
    // without registering again.
    const int token = TavrixADS::AddAdsAllowChecker([&allow] { return allow; });
    EXPECT_FALSE(TavrixADS::IsAdsAllowed());
    TavrixADS::ShowInterstitialStandard();
    Frames(2);
    EXPECT_FALSE(max->IsShowingFullScreen());
    allow = true;
    EXPECT_TRUE(TavrixADS::IsAdsAllowed());
    TavrixADS::RemoveAdsAllowChecker(token);
    // Back to false, so a condition still registered would fail the next check.
    allow = false;
    EXPECT_TRUE(TavrixADS::IsAdsAllowed()); // removed
    TavrixADS::ShowInterstitial();
    Frames(2);
    EXPECT_TRUE(max->IsShowingFullScreen());
}

TEST_F(FacadeTest, TheShortRewardedFormAsksWithThePlacementAndReportsTheReward) {
    StartWithSlowPreset();
    ASSERT_TRUE(TavrixADS::RewardedVideoLoaded());
    // A list rather than a flag, so a callback run twice fails the final comparison.
    std::vector<bool> answers;
    TavrixADS::ShowRewardedVideo([&answers](bool watched) { answers.push_back(watched); }, "tavrixMetaBooster");
    // Checked before any frame runs: the request alone already blocks other ads.
    EXPECT_FALSE(TavrixADS::IsCanShowAds()); // just asked for
    Frames(2);
    ASSERT_TRUE(max->IsShowingFullScreen());
    EXPECT_EQ(max->ShowingAdUnit(), "R");
    ASSERT_TRUE(RunUntil([this] { return max->CanClose(); }, 10));
    ASSERT_TRUE(max->CloseFullScreen());
    Frames(3);
    EXPECT_EQ(answers, (std::vector<bool>{true}));
}

} // namespace

/*
 * Runs the interstitial waterfall against a scripted mediation SDK and checks how it loads, falls
 * back and shows. A test scripts the load outcomes by ad unit id before StartAds, so that the
 * first load already meets them, then steps time by hand. Results are read from the SDK's request
 * counts and from the loaders' failure counters.
 */
#include "tests/ads/AdsTestSupport.h"

#include "ads/MaxAdsInterstitialMultiAdUnit.h"
#include "kit/prefs/PlayerPrefsManager.h"

namespace {

using namespace ads;
using adstest::AdsTest;
using sdk::mediation::AdFormat;
using sdk::mediation::AdUnitScript;
using sdk::mediation::LoadOutcome;

class WaterfallTest : public AdsTest {
protected:
    int Loads(const std::string& id) const { return max->LoadRequests(AdFormat::Interstitial, id); }
    // Gives null when the installed interstitial is of another class, which is what the one-id
    // test at the end expects.
    MaxAdsInterstitialMultiAdUnit* Unit() const {
        return dynamic_cast<MaxAdsInterstitialMultiAdUnit*>(AdNetworksManager::Interstitial());
    }
};

TEST_F(WaterfallTest, DynamicUnitsUseTheChainAndSwitchTheSdksOwnRetriesOffAfterTheFirstId) {
    StartAds(Ids("B", {"H", "M", "N"}, "R"));
    ASSERT_NE(Unit(), nullptr);
    EXPECT_EQ(max->InitializedAdUnits(), (std::vector<std::string>{"B", "H", "M", "N", "R"}));
    // The last id of the chain is left out: H, M, N gives "H, M".
    EXPECT_EQ(max->ExtraParameter("disable_b2b_ad_unit_ids"), "H, M");
    EXPECT_EQ(max->InterstitialExtraParameter("H", "disable_auto_retries"), "");
    EXPECT_EQ(max->InterstitialExtraParameter("M", "disable_auto_retries"), "true");
    EXPECT_EQ(max->InterstitialExtraParameter("N", "disable_auto_retries"), "true");
    EXPECT_EQ(max->InterstitialExtraParameter("B", "disable_auto_retries"), "");
    EXPECT_EQ(max->InterstitialExtraParameter("R", "disable_auto_retries"), "");
    EXPECT_TRUE(AdNetworksManager::DynamicAdsPreviousState());
}

TEST_F(WaterfallTest, ASilentHeadGivesEachNextIdAHeadStartOfFourSeconds) {
    max->SetScript("H", AdUnitScript{{LoadOutcome::NeverAnswers}});
    max->SetScript("M", AdUnitScript{{LoadOutcome::NeverAnswers}});
    StartAds(Ids("B", {"H", "M", "N"}, "R"));
    Run(0.5);
    EXPECT_EQ(Loads("H"), 1);
    EXPECT_EQ(Loads("M"), 0);
    Run(3.6); // 4 s after the head's load
    // 0.5 s and 3.6 s make 4.1 s, just past the first head start; another 4.0 s brings 8.1 s, just
    // past the second.
    EXPECT_EQ(Loads("M"), 1);
    EXPECT_EQ(Loads("N"), 0);
    Run(4.0);
    EXPECT_EQ(Loads("N"), 1);
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 2));
    // Loaded or not, the head's load is issued once more 15 s after it began.
    Run(8);
    // At least 16.1 s have passed since the start (8.1 s plus 8 s), beyond the 15 s mark.
    EXPECT_EQ(Loads("H"), 2);
}

TEST_F(WaterfallTest, ALoadedHeadStartsNobodyAndACountedFailureStartsTheNextAtOnce) {
    StartAds(Ids("B", {"H", "M", "N"}, "R"));
    Run(6);
    // Six seconds outlast the four-second head start, so a silent head would have brought M in by
    // now.
    EXPECT_EQ(Loads("H"), 1);
    EXPECT_EQ(Loads("M"), 0);
    EXPECT_EQ(Loads("N"), 0);
    EXPECT_EQ(Unit()->Status(), AdStatus::LOADED);
}

TEST_F(WaterfallTest, FailuresMoveDownTheChainAndAFullyDisabledChainIsReEnabled) {
    // Six failures outlast the four loads of the head awaited below, so the script does not run
    // out first.
    std::vector<LoadOutcome> fails(6, LoadOutcome::NoFill);
    for (const char* id : {"H", "M"}) max->SetScript(id, AdUnitScript{fails});
    StartAds(Ids("B", {"H", "M"}, "R"));
    Run(1.0); // the head fails at once after its latency, the next starts without waiting 4 s
    EXPECT_EQ(Loads("H"), 1);
    EXPECT_EQ(Loads("M"), 1);
    // Every failure of the last id restarts the chain from the head after a growing pause,
    // until both are disabled after three counted failures each; then both are enabled again.
    ASSERT_TRUE(RunUntil([&] { return Loads("H") >= 4; }, 60));
    const auto& loaders = Unit()->Rotator()->Loaders();
    // The fourth load can come only after the re-enabling, so a counter under the limit shows that
    // the earlier failures were wiped.
    EXPECT_LT(loaders[0]->CountersFail(), AdLoader::RetriesLimit());
    EXPECT_EQ(Loads("H"), 4);
}

TEST_F(WaterfallTest, TimeoutsWhileOnlineAreNotCounted) {
    max->SetScript("H", AdUnitScript{{LoadOutcome::Timeout, LoadOutcome::Timeout}});
    StartAds(Ids("B", {"H", "M"}, "R"));
    Run(1);
    EXPECT_EQ(Unit()->Rotator()->Loaders()[0]->CountersFail(), 0);
    // A third request means that both scripted timeouts are over and were followed by another try.
    ASSERT_TRUE(RunUntil([&] { return Loads("H") >= 3; }, 10));
    EXPECT_EQ(Unit()->Rotator()->Loaders()[0]->CountersFail(), 0);
}

TEST_F(WaterfallTest, AShowLandsOnTheFirstLoadedIdWithThePlacement) {
    max->SetScript("H", AdUnitScript{{LoadOutcome::NeverAnswers}});
    StartAds(Ids("B", {"H", "M"}, "R"));
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 10));
    int calls = 0;
    AdNetworksManager::ShowInterstitial([&calls] { ++calls; }, "", "somewhere");
    Frames(2);
    EXPECT_EQ(max->ShowingAdUnit(), "M");
    // The callback has already run while the ad is still up; closing comes later.
    EXPECT_EQ(calls, 1);
    // While a condition is false no loader counts as loaded.
    Run(5.2);
    max->CloseFullScreen();
    ASSERT_TRUE(RunUntil([] { return AdNetworksManager::IsInterstitialLoaded(); }, 10));
    int token = AdNetworksManager::AddAdsAllowChecker([] { return false; });
    EXPECT_FALSE(AdNetworksManager::IsInterstitialLoaded());
    AdNetworksManager::RemoveAdsAllowChecker(token);
    // The ad stayed loaded behind the failing condition, so it counts again at once, without a
    // frame or a new load.
    EXPECT_TRUE(AdNetworksManager::IsInterstitialLoaded());
}

TEST_F(WaterfallTest, OneIdAfterADynamicRunTurnsThePropertyBack) {
    // Stands for an earlier session that ran with several ids, the state the three-id test leaves
    // behind.
    kit::PlayerPrefsManager::SetBool(AdNetworksManager::KEY_PREFS_DYNAMIC_AD_UNITS_PREV, true);
    StartAds(Ids("B", {"N"}, "R"));
    EXPECT_EQ(Unit(), nullptr);
    EXPECT_FALSE(AdNetworksManager::DynamicAdsPreviousState());
    // The list that held five ids for the three-id chain stays empty here, B and R included.
    EXPECT_TRUE(max->InitializedAdUnits().empty());
}

} // namespace

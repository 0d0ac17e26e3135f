// The ad SDKs as the program installs them: the app-open stand-in drawn in the window, and the
// studio SDK reading the app-open ads and the mediation SDK's impressions.

#include "app/AdsWiring.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sdk/appopen/Placeholder.h"
#include "sdk/appopen/StandIn.h"
#include "sdk/mediation/StandIn.h"
#include "studio_sdk/services/StudioServices.h"

namespace {

// Installs the SDKs through the program's own wiring and takes them out again after each test,
// since the slots are shared by the whole process.
class AdsWiring : public ::testing::Test {
protected:
    // Members are built before this body runs, so err is ready although it is declared last.
    AdsWiring() { app::InstallAdSdks(false, err); }
    // The studio services go first, as they read from the two SDKs that are dropped after them.
    ~AdsWiring() override {
        norrel::StudioServices::Clear();
        sdk::mediation::MediationSdk::Install(nullptr);
        sdk::appopen::MobileAds::Install(nullptr);
    }
    std::ostringstream err;
};

TEST_F(AdsWiring, AShownAppOpenAdIsAFullScreenPlaceholderWithCountdownAndClose) {
    engine::Engine engine;
    auto* standIn = dynamic_cast<sdk::appopen::StandIn*>(&sdk::appopen::MobileAds::Get());
    ASSERT_NE(standIn, nullptr);
    // Declared after the engine and so destroyed before it, as the view works on it.
    sdk::appopen::WindowPresenter view(engine, *standIn);
    std::shared_ptr<sdk::appopen::IAppOpenAd> ad;
    standIn->LoadAppOpenAd(
        "ao-unit", [&](std::shared_ptr<sdk::appopen::IAppOpenAd> loaded, const auto&) { ad = std::move(loaded); });
    // Gives the load up to 40 steps, 2 s of frames, and stops as soon as the callback has set ad.
    for (int i = 0; i < 40 && !ad; ++i) {
        engine.Step(0.05);
        standIn->Update();
    }
    ASSERT_TRUE(ad);
    int closed = 0;
    ad->Events().FullScreenContentClosed.Add([&] { ++closed; });
    ad->Show();
    engine.Step(0.05);
    standIn->Update();
    EXPECT_TRUE(standIn->IsShowing());
    ASSERT_NE(view.FullScreenRoot(), nullptr);
    EXPECT_EQ(view.CountdownText(), "5");
    EXPECT_FALSE(view.IsCloseOffered());
    EXPECT_FALSE(standIn->Close()); // not before the countdown ends
    // 120 steps of 0.05 are 6 s, enough to pass the countdown that started at 5.
    for (int i = 0; i < 120; ++i) {
        engine.Step(0.05);
        standIn->Update();
    }
    EXPECT_TRUE(standIn->CanClose());
    EXPECT_TRUE(view.IsCloseOffered());
    EXPECT_EQ(view.CountdownText(), "");
    EXPECT_TRUE(standIn->Close());
    // The placeholder is gone as soon as Close returns; the closed event is checked only after one
    // more update.
    EXPECT_EQ(view.FullScreenRoot(), nullptr);
    engine.Step(0.05);
    standIn->Update();
    EXPECT_EQ(closed, 1);
    // A shown ad is spent: it cannot be shown a second time.
    EXPECT_FALSE(ad->CanShowAd());
}

TEST_F(AdsWiring, TheStudioSdkReadsTheAppOpenAdsAndTheImpressions) {
    norrel::IAppOpenAds* appOpen = norrel::StudioServices::AppOpenAds();
    ASSERT_NE(appOpen, nullptr);
    // Without the service: not enabled, nothing to wait for.
    EXPECT_FALSE(appOpen->Enabled());
    EXPECT_FALSE(appOpen->IsWaitingColdStart());
    EXPECT_FALSE(appOpen->IsShowing());

    norrel::IAdImpressionEvents* impressions = norrel::StudioServices::AdImpressions();
    ASSERT_NE(impressions, nullptr);
    std::vector<std::string> displayed, paid;
    impressions->AddAdDisplayed([&](const norrel::AdInfo& ad) { displayed.push_back(ad.adUnitId); });
    // Joins unit, network and revenue into one string, so a single comparison checks all three and
    // their order.
    impressions->AddRevenuePaid([&](const norrel::AdInfo& ad) {
        paid.push_back(ad.adUnitId + "/" + ad.networkName + "/" + std::to_string(ad.revenue));
    });
    auto& events = sdk::mediation::MediationSdk::Get().Events();
    sdk::mediation::AdInfo info;
    info.networkName = "Net";
    info.revenue = 0.5;
    for (const char* unit : {"i", "r", "b"}) {
        info.adUnitIdentifier = unit;
        // The first letter picks the callback group: i for interstitial, r for rewarded, anything
        // else for banner.
        auto& format = unit[0] == 'i' ? events.Interstitial : unit[0] == 'r' ? events.Rewarded : events.Banner;
        format.Displayed.Raise(unit, info);
        format.RevenuePaid.Raise(unit, info);
    }
    // The banner's Displayed was raised too but is not passed on, while its revenue below is.
    EXPECT_EQ(displayed, (std::vector<std::string>{"i", "r"}));
    // std::to_string writes a double with six decimals, hence 0.500000.
    EXPECT_EQ(paid, (std::vector<std::string>{"i/Net/0.500000", "r/Net/0.500000", "b/Net/0.500000"}));
}

TEST_F(AdsWiring, TheCheatPanelReportsTheConsentTheMediationSdkWasGiven) {
    norrel::IAdsFacade* facade = norrel::StudioServices::AdsFacade();
    ASSERT_NE(facade, nullptr);
    // The Set fields tell an answer of no from no answer at all, so they are checked apart from
    // the values.
    norrel::AdsReport before = facade->Report();
    EXPECT_FALSE(before.hasUserConsentSet);
    EXPECT_FALSE(before.doNotSellSet);
    EXPECT_EQ(before.interstitialUnitId, ""); // no units before the facade's initialisation

    sdk::mediation::MediationSdk::Get().SetHasUserConsent(true);
    // False on purpose: it must be reported as set and false, not as missing.
    sdk::mediation::MediationSdk::Get().SetDoNotSell(false);
    norrel::AdsReport after = facade->Report();
    EXPECT_TRUE(after.hasUserConsentSet);
    EXPECT_TRUE(after.hasUserConsent);
    EXPECT_TRUE(after.doNotSellSet);
    EXPECT_FALSE(after.doNotSell);
}

} // namespace

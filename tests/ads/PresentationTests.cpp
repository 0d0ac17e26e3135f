#include "tests/ads/AdsTestSupport.h"

#include "ads/RewardedButtonSetter.h"
#include "engine/ui/Ui.h"
#include "sdk/mediation/Placeholder.h"

namespace {

using namespace ads;
using adstest::AdsTest;

class PresentationTest : public AdsTest {};

TEST_F(PresentationTest, ShownAdsArePlaceholdersWithACountdownAndACloseButton) {
    // Created before the ads start, so it is already there when the banner appears.
    sdk::mediation::WindowPresenter presenter(*engine, *max);
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    ASSERT_NE(presenter.BannerRoot(), nullptr); // the banner strip, at the bottom
    auto* strip = presenter.BannerRoot()->FindChild("Banner");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(engine::RectTransform::Of(strip)->AnchorMin().y, 0.0f);

    std::vector<bool> answers;
    AdNetworksManager::ShowRewardedVideo([&answers](bool reward) { answers.push_back(reward); });
    Frames(1);
    ASSERT_NE(presenter.FullScreenRoot(), nullptr);
    EXPECT_EQ(presenter.CountdownText(), "5");
    EXPECT_FALSE(presenter.IsCloseOffered());
    EXPECT_FALSE(max->CloseFullScreen()); // nothing to press yet
    Run(3);
    EXPECT_EQ(presenter.CountdownText(), "2");
    // With the 3 s above this makes 5.1 s, just past the 5 s ad, so closing is now offered.
    Run(2.1);
    EXPECT_TRUE(presenter.IsCloseOffered());
    ASSERT_TRUE(max->CloseFullScreen());
    Frames(2);
    EXPECT_EQ(presenter.FullScreenRoot(), nullptr);
    // One entry shows that the callback ran exactly once, and true that the reward was granted.
    EXPECT_EQ(answers, std::vector<bool>{true});

    AdNetworksManager::HideBanner();
    // No frame is stepped after HideBanner, so the banner root has to go at once.
    EXPECT_EQ(presenter.BannerRoot(), nullptr);
}

TEST_F(PresentationTest, ClicksOnTheAdsAreCountedWithTheAdsInfo) {
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    std::string clickedId, clickedFormat;
    auto id = max->Events().Interstitial.Clicked.Add([&](const std::string& unit, const sdk::mediation::AdInfo& info) {
        clickedId = unit;
        clickedFormat = info.adFormat;
    });
    double revenue = 0;
    max->Events().Interstitial.RevenuePaid.Add(
        [&revenue](const std::string&, const sdk::mediation::AdInfo& info) { revenue += info.revenue; });
    AdNetworksManager::ShowInterstitial();
    Frames(2);
    max->ClickFullScreen();
    Frames(2);
    EXPECT_EQ(clickedId, "I");
    EXPECT_EQ(clickedFormat, "INTER");
    EXPECT_GT(revenue, 0);
    EXPECT_EQ(AdNetworksManager::Interstitial()->CounterShow().ValueTotal(), 1);
    max->Events().Interstitial.Clicked.Remove(id);
    // The interstitial handler is gone by now; the banner click is read from the facade's own
    // counter.
    max->ClickBanner();
    Frames(2);
    EXPECT_EQ(AdNetworksManager::Banner()->CounterClick().ValueTotal(), 1);
}

TEST_F(PresentationTest, RewardedButtonFollowsTheFacade) {
    engine::GameObject* object = engine->CreateObject("HintButton");
    object->AddComponent<engine::Image>()->SetColor({1, 1, 1, 1});
    auto* button = object->AddComponent<engine::Button>();
    auto* setter = object->AddComponent<RewardedButtonSetter>();
    // Makes the setter fade the image as well: alpha is 1 while the button is usable and 0.5 while
    // it is not.
    setter->isChangeAplha = true;
    Frames(2);
    EXPECT_FALSE(button->IsInteractable()); // no ads yet
    StartAds(Ids("B", {"I"}, "R"));
    Run(1);
    Run(3); // the first 3 s of a run count as just after an ad
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(object->GetComponent<engine::Image>()->GetColor().a, 1.0f);
    AdNetworksManager::ShowRewardedVideo(nullptr);
    // Only 0.3 s into a 5 s ad, so the button is checked while the video is still showing.
    Run(0.3);
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(object->GetComponent<engine::Image>()->GetColor().a, 0.5f);
}

} // namespace

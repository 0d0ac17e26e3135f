/*
 * Plays the coin booster's life through with scripted ads, a sandbox server and an engine stepped
 * by hand. Starting the meta service fetches the configuration; accepting the offer shows a
 * rewarded ad, whose reward starts the booster clock; interstitials stop that clock; and the
 * expiry brings a notice and a new fetch of the configuration. The fixture has to be in place
 * before the service starts, since the popup flags, the ads pointer, the vibrator record and the
 * cached API level are shared between tests. Further tests check the clock, texts, fades, swipes
 * and haptics without a run.
 */
#include "tests/platform/client/PlatformRun.h"

#include "engine/device/Vibrator.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/shared_assets/SharedAssets.h"
#include "platform/client/CoinBooster.h"
#include "platform/client/CoinBoosterButton.h"
#include "platform/client/MetaAds.h"
#include "platform/client/MetaPopups.h"
#include "platform/client/TavrixMeta.h"
#include "platform/client/Vibration.h"

#include <map>

using namespace platformtest;
using platform::CoinBoosterConfirmationPopup;
using platform::CoinBoosterPopup;
using platform::TavrixMeta;

namespace {

// The ads stack as the booster sees it: a rewarded ad and interstitials that start and end when
// the test says so, the conditions as lists, the early interstitial's timer flag.
struct FakeAds : platform::IMetaAds {
    bool loaded = true;
    bool earlyExists = true;
    bool earlyPaused = false;
    std::vector<std::string> placements;
    std::function<void(bool)> reward;
    // Keyed by a running number instead of the caller's id, so a condition registered twice would
    // stay as two entries and show in the add counters.
    std::map<std::uint64_t, std::function<bool()>> adsConditions, earlyConditions;
    int adsAdds = 0, earlyAdds = 0;
    engine::Event<> start{"start"}, hidden{"hidden"};

    bool RewardedVideoLoaded() override { return loaded; }
    void ShowRewardedVideo(std::function<void(bool)> onReward, const std::string& placement) override {
        placements.push_back(placement);
        start.Raise();
        reward = std::move(onReward);
    }
    // The rewarded ad closes; the reward arrives while its hidden event is delivered.
    void CloseRewarded(bool rewarded) {
        if (reward) reward(rewarded);
        reward = nullptr;
        hidden.Raise();
    }
    void AddAdsAllowChecker(std::function<bool()> condition, engine::CallbackId) override {
        adsConditions[++adsAdds] = std::move(condition);
    }
    void RemoveAdsAllowChecker(engine::CallbackId) override { adsConditions.clear(); }
    bool HasEarlyInters() override { return earlyExists; }
    void AddEarlyAllowChecker(std::function<bool()> condition, engine::CallbackId) override {
        earlyConditions[++earlyAdds] = std::move(condition);
    }
    void RemoveEarlyAllowChecker(engine::CallbackId) override { earlyConditions.clear(); }
    void SetEarlyTimerPaused(bool paused) override { earlyPaused = paused; }
    engine::Event<>& OnStartShowing() override { return start; }
    engine::Event<>& OnAdHidden() override { return hidden; }
    bool InterstitialsAllowed() const {
        for (const auto& [id, condition] : adsConditions)
            if (!condition()) return false;
        for (const auto& [id, condition] : earlyConditions)
            if (!condition()) return false;
        return true;
    }
};

class BoosterRun : public PlatformRun {
protected:
    // The popup flags are static and may be left set by an earlier test; a stale one would make an
    // offer look open before it was shown.
    BoosterRun() {
        platform::MetaAds::Set(&ads);
        engine::Vibrator::Reset();
        platform::VibratorAndroid::ResetSdkVersion();
        CoinBoosterPopup::IsActive = false;
        CoinBoosterConfirmationPopup::IsActive = false;
    }
    ~BoosterRun() override {
        // The run is ended here and not left to the base class: the fake ads are a member of this
        // class and would be gone by then, while the run's objects may still refer to them.
        EndRun();
        platform::MetaAds::Set(nullptr);
        engine::Vibrator::Reset();
        platform::VibratorAndroid::ResetSdkVersion();
    }
    // A run with the meta service, its configuration answered.
    void StartMeta(const std::string& parameters = "1,60", const std::string& remote = "") {
        // `parameters` is the popup time and the booster's duration in seconds; `remote` is a
        // fragment of JSON that begins with a comma and extends the remote values. The setting is
        // written first, because the service asks for the configuration during its start.
        server->Db().Exec("INSERT OR REPLACE INTO sandbox_settings (key, value) VALUES ('booster_parameters', ?)",
                          {parameters});
        StartRun(remote);
        TavrixMeta::InitializeService();
        ASSERT_TRUE(StepUntil([] { return TavrixMeta::Instance()->CoinBoosterHandler().IsReady(); }));
        Seconds(0.5); // the conditions go on their lists
    }
    // Steps whole frames, so a span that is no multiple of dt is rounded up. The 1e-9 keeps
    // rounding in the running sum from adding a frame: 0.5 s is ten frames of 0.05 s even if the
    // sum ends a hair short of 0.5.
    void Seconds(double seconds, double dt = 0.05) {
        for (double t = 0; t < seconds - 1e-9; t += dt) engine->Step(dt);
    }
    TavrixMeta& Meta() { return *TavrixMeta::Instance(); }
    platform::CoinBoosterHandler& Handler() { return Meta().CoinBoosterHandler(); }
    // Opens the offer and accepts it; the rewarded ad pays out after `adSeconds`.
    void AcceptOffer(double adSeconds = 5) {
        Meta().ShowBoosterPopup();
        ASSERT_TRUE(CoinBoosterPopup::IsActive);
        Meta().CoinBoosterPopup()->Confirm();
        Seconds(adSeconds);
        ads.CloseRewarded(true);
    }

    FakeAds ads;
};

} // namespace

TEST_F(BoosterRun, ConfigurationRepliesFromThePlatform) {
    // A handler is ready once an answer of whatever kind has been dealt with, but on only with two
    // usable values. The fields tell the cases apart: empty parameters leave -1 in both, a popup
    // time of 0 is stored and switches the booster off, while "1,ten" and "1,99999999999" store
    // neither value, not even the valid 1.
    struct Case {
        const char* name;
        const char* parameters;
        std::optional<sandbox::Fault> fault;
        bool on;
        int popUpTime, duration;
    } cases[] = {
        {"two positive values", "1,600", std::nullopt, true, 1, 600},
        {"white space around the values", " 2 , 90 ", std::nullopt, true, 2, 90},
        {"more than two values", "3,120,7", std::nullopt, true, 3, 120},
        {"empty parameters", "1,600", sandbox::Fault{"android/coins-booster-configuration", "booster-empty", 0, 1},
         false, -1, -1},
        {"a popup time of 0", "1,600", sandbox::Fault{"android/coins-booster-configuration", "booster-zero", 0, 1},
         false, 0, 600},
        {"a reply that is not JSON", "1,600", sandbox::Fault{"android/coins-booster-configuration", "malformed", 0, 1},
         false, 0, 0},
        {"a failing reply", "1,600", sandbox::Fault{"android/coins-booster-configuration", "status", 500, 1}, false, 0,
         0},
        {"one value only", "600", std::nullopt, false, 0, 0},
        {"a piece that is no integer", "1,ten", std::nullopt, false, 0, 0},
        {"a value beyond 32 bits", "1,99999999999", std::nullopt, false, 0, 0},
    };
    for (const auto& c : cases) {
        server->GetFaults().Clear();
        if (c.fault) server->GetFaults().Add(*c.fault);
        StartMeta(c.parameters);
        EXPECT_TRUE(Handler().IsReady()) << c.name;
        EXPECT_EQ(Handler().IsOn(), c.on) << c.name;
        EXPECT_EQ(Handler().BoosterPopUpTime, c.popUpTime) << c.name;
        EXPECT_EQ(Handler().BoosterDuration, c.duration) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path = '/android/coins-booster-configuration'"), 1)
            << c.name;
        server->Db().Exec("DELETE FROM requests");
    }
}

// Follows one booster of 60 s from the offer to the notice. The booster's clock starts with the
// reward, not with the offer, so the 20 s of the rewarded ad are not taken off it.
TEST_F(BoosterRun, OfferGrantPauseForAnAdAndExpiry) {
    StartMeta("1,60");
    EXPECT_EQ(ads.adsAdds, 1);
    EXPECT_EQ(ads.earlyAdds, 1);
    EXPECT_TRUE(ads.InterstitialsAllowed());

    Meta().ShowBoosterPopup();
    EXPECT_TRUE(CoinBoosterPopup::IsActive);
    EXPECT_TRUE(ads.earlyPaused);
    EXPECT_FALSE(ads.InterstitialsAllowed()) << "no interstitial while the offer is open";
    EXPECT_EQ(Meta().CoinBoosterPopup()->Description(), "Boost your earnings\r\nfor 1 minutes");

    Meta().CoinBoosterPopup()->Confirm();
    EXPECT_FALSE(CoinBoosterPopup::IsActive);
    ASSERT_EQ(ads.placements, std::vector<std::string>{"tavrixMetaBooster"});
    Seconds(20); // the rewarded ad plays
    ads.CloseRewarded(true);
    ASSERT_TRUE(Handler().HasBooster());
    EXPECT_FALSE(Handler().IsPausedForAds()) << "the granting ad is not ad time";
    EXPECT_TRUE(CoinBoosterConfirmationPopup::IsActive);
    EXPECT_EQ(Meta().CoinBoosterConfirmationPopup()->Timer(), "1:00");
    Seconds(3.1);
    EXPECT_FALSE(CoinBoosterConfirmationPopup::IsActive);
    EXPECT_TRUE(ads.earlyPaused) << "the timer resumes half a second after the confirmation";
    Seconds(0.5);
    EXPECT_FALSE(ads.earlyPaused);
    EXPECT_TRUE(ads.InterstitialsAllowed());

    // 20 s into the booster a 30 s interstitial: the clock stands still.
    Seconds(16.4);
    // At this point 3.1 + 0.5 + 16.4 = 20 s of the booster are used. The start event halts the
    // clock and the hidden event moves the expiry by the 30 s between them, so 40 s remain.
    ads.start.Raise();
    EXPECT_TRUE(Handler().IsPausedForAds());
    Seconds(30);
    ads.hidden.Raise();
    EXPECT_FALSE(Handler().IsPausedForAds());
    EXPECT_NEAR(Handler().BoosterData()->TimeToExpire(platform::MetaNow()), 40, 0.1);
    Seconds(0.5);

    // Tapping during the booster shows the confirmation with the remaining time.
    Meta().ShowBoosterPopup();
    EXPECT_FALSE(CoinBoosterPopup::IsActive);
    EXPECT_TRUE(CoinBoosterConfirmationPopup::IsActive);
    // 40 s less the 0.5 s just stepped leaves 39.5, and the text drops the fraction.
    EXPECT_EQ(Meta().CoinBoosterConfirmationPopup()->Timer(), "0:39");
    Seconds(3.6);

    // Expiry: 60 s of booster plus 30 s of the interstitial after the grant.
    Seconds(35.5);
    // 39.5 s less 3.6 left 35.9; after 35.5 more, 0.4 s remain, and the 0.6 s that follow pass the
    // end.
    EXPECT_TRUE(Handler().HasBooster());
    Seconds(0.6);
    EXPECT_FALSE(Handler().HasBooster());
    EXPECT_FALSE(Meta().NotificationsPopup()->IsShowing());
    Seconds(0.5);
    EXPECT_TRUE(Meta().NotificationsPopup()->IsShowing()) << "the notice 0.5 s after the expiry";
    EXPECT_EQ(Meta().NotificationsPopup()->Title(), "Booster Expired!");
    EXPECT_EQ(Meta().NotificationsPopup()->Body(), "Reactivate now to keep your boost going!");
    const auto record = engine::Vibrator::Recorded();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].kind, engine::VibrationRecord::Kind::Effect);
    EXPECT_EQ(record[0].effect.timings, (std::vector<std::int64_t>{0, 20, 60, 40}));
    EXPECT_EQ(record[0].effect.amplitudes, (std::vector<int>{0, 40, 0, 120}));

    // The configuration is asked again; the conditions stay on their lists once.
    ASSERT_TRUE(StepUntil([&] { return Handler().IsOn(); }));
    Seconds(0.5);
    // The expiry switches the booster off until the new answer arrives, so a second request must
    // be there, while each condition list has been added to just once.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM requests WHERE path = '/android/coins-booster-configuration'"), 2);
    EXPECT_EQ(ads.adsAdds, 1);
    EXPECT_EQ(ads.earlyAdds, 1);
    // The notice closes by itself after its showing time.
    Seconds(5.5);
    EXPECT_FALSE(Meta().NotificationsPopup()->IsShowing());
}

TEST_F(BoosterRun, DecliningOrARefusedOfferResumesTheEarlyTimer) {
    StartMeta("1,60");
    Meta().ShowBoosterPopup();
    ASSERT_TRUE(CoinBoosterPopup::IsActive);
    ASSERT_TRUE(ads.earlyPaused);
    // The close button: the popup reports the refusal, the template hides it.
    Meta().CoinBoosterPopup()->CloseButton()->onClick.Raise();
    EXPECT_FALSE(CoinBoosterPopup::IsActive);
    EXPECT_FALSE(ads.earlyPaused);

    // A rewarded ad that pays nothing starts no booster.
    Meta().ShowBoosterPopup();
    Meta().CoinBoosterPopup()->Confirm();
    // The timer stays paused from the offer through the ad; the refused reward, not a later frame,
    // sets it going again.
    EXPECT_TRUE(ads.earlyPaused);
    ads.CloseRewarded(false);
    EXPECT_FALSE(Handler().HasBooster());
    EXPECT_FALSE(CoinBoosterConfirmationPopup::IsActive);
    EXPECT_FALSE(ads.earlyPaused) << "no booster: the timer runs again";

    // With the booster off the offer refuses to open and gives the timer back.
    Handler().BoosterPopUpTime = 0;
    ads.earlyPaused = false;
    Meta().ShowBoosterPopup();
    EXPECT_FALSE(CoinBoosterPopup::IsActive);
    EXPECT_FALSE(ads.earlyPaused);
}

// Three early calls must share one wait. The Show count would be 3 if each call kept its own, and
// the 5 s at the end give a late one time to appear.
TEST_F(BoosterRun, AskingBeforeTheConfigurationKeepsOnePendingWait) {
    // StartMeta is not used, because it returns only once the handler is ready, and the calls have
    // to come before that.
    server->Db().Exec("INSERT OR REPLACE INTO sandbox_settings (key, value) VALUES ('booster_parameters', '1,60')");
    StartRun();
    TavrixMeta::InitializeService();
    // Asked for before the platform's status is known, so before the configuration is.
    for (int i = 0; i < 3; ++i) Meta().ShowBoosterPopup();
    EXPECT_FALSE(CoinBoosterPopup::IsActive);
    ASSERT_TRUE(StepUntil([&] { return Handler().IsReady(); }));
    ASSERT_TRUE(Handler().IsOn());
    Seconds(1.2);
    ASSERT_TRUE(CoinBoosterPopup::IsActive);
    auto* animator = Meta().CoinBoosterPopup()->animator;
    EXPECT_EQ(std::count(animator->Played().begin(), animator->Played().end(), "Show"), 1);
    Seconds(5);
    EXPECT_EQ(std::count(animator->Played().begin(), animator->Played().end(), "Show"), 1);
}

TEST_F(BoosterRun, ExpiryNoticeFollowsItsRemoteSwitches) {
    // A showing time of 0.2 s is below the least time on screen, so the least time of 1 s applies.
    // The 30 s booster ends, the notice comes 0.5 s later, and at 30.6 s it has just opened.
    StartMeta("1,30", R"(, "notification_booster_showing_time": 0.2, "notification_booster_vibration": false)");
    AcceptOffer();
    Seconds(30.6);
    ASSERT_FALSE(Handler().HasBooster());
    ASSERT_TRUE(Meta().NotificationsPopup()->IsShowing()) << Meta().NotificationsPopup()->animator->CurrentState();
    EXPECT_TRUE(engine::Vibrator::Recorded().empty());
    // Opening animation (0.3 s) and then at least 1 s on screen.
    Seconds(1.2);
    EXPECT_TRUE(Meta().NotificationsPopup()->IsShowing());
    // The opening and the least time end about 1.3 s after the notice came, and the second check
    // stands at about 1.6 s.
    Seconds(0.3);
    EXPECT_FALSE(Meta().NotificationsPopup()->IsShowing());
    EXPECT_EQ(Meta().NotificationsPopup()->animator->CurrentState(), "Close");
}

// The icon shows only if a rewarded ad is loaded or a booster runs, the registered conditions
// agree and no offer is open. The test changes one of these at a time.
TEST_F(BoosterRun, TheIconShowsCountsDownPulsesAndExplodes) {
    StartMeta("1,60");
    engine::GameObject* canvasObject = engine->CreateObject("Screen");
    auto& safeArea = engine::RectTransform::Ensure(*canvasObject);
    canvasObject->AddComponent<engine::Canvas>();
    platform::CoinBoosterButton* icon = platform::BuildCoinBoosterButton(*engine, safeArea);
    bool holderAllows = true;
    icon->RegisterOpenCondition(engine::CallbackId::Unique(), [&] { return holderAllows; });
    Seconds(0.1);
    EXPECT_TRUE(icon->Visible());
    EXPECT_EQ(icon->TimerText(), "Boost coins");

    ads.loaded = false;
    Seconds(0.1);
    EXPECT_FALSE(icon->Visible()) << "no rewarded ad and no booster";
    ads.loaded = true;
    holderAllows = false;
    Seconds(0.1);
    EXPECT_FALSE(icon->Visible());
    holderAllows = true;

    icon->OnClick(); // the tap opens the offer
    Seconds(0.1);
    EXPECT_TRUE(CoinBoosterPopup::IsActive);
    EXPECT_FALSE(icon->Visible()) << "hidden while the offer is open";
    Meta().CoinBoosterPopup()->Confirm();
    ads.CloseRewarded(true);
    // 60 s less 3.6 leaves 56.4, shown as 0:56. The 10 s of the ad do not count.
    Seconds(3.6);
    EXPECT_TRUE(icon->Visible());
    EXPECT_EQ(icon->TimerText(), "0:56");
    ads.start.Raise();
    Seconds(10);
    EXPECT_EQ(icon->TimerText(), "0:56") << "the text stands still during an ad";
    ads.hidden.Raise();
    // 56.4 less 46.5 leaves 9.9 s, just inside the last ten seconds, where the pulse plays once
    // instead of on each frame.
    Seconds(46.5);
    const auto& played = icon->animator->Played();
    EXPECT_EQ(std::count(played.begin(), played.end(), "Pulse"), 1);
    EXPECT_EQ(icon->TimerText(), "0:09");
    Seconds(10.5);
    EXPECT_FALSE(Handler().HasBooster());
    // Hidden until the configuration is answered again, then offering anew.
    ASSERT_TRUE(StepUntil([&] { return Handler().IsOn(); }));
    Seconds(0.1);
    EXPECT_TRUE(icon->Visible());
    EXPECT_EQ(icon->TimerText(), "Boost coins");
    EXPECT_FALSE(icon->arrow->ActiveSelf());
}

// The game scene's shared assets outlive the scene's objects, which unsubscribe from them at the end.
class HolderRun : public BoosterRun {
protected:
    // Ends the run while the event and the variables below still exist. The base destructor ends
    // it once more, so EndRun() has to bear a second call.
    ~HolderRun() override { EndRun(); }
    engine::GameEvent gameStarted{"gameStarted"};
    // Both have to be exceeded, not reached: with 2 and 3 the icon needs a third game and the
    // offer a fourth.
    engine::IntVariable unlock{"minGamesToPlayUnlock", 2}, autoOpen{"minGamesToAutoOpenPopup", 3};
};

TEST_F(HolderRun, TheHolderCountsGamesShowsTheIconAndOpensTheOfferAfterItsThresholds) {
    // The count is kept in the player prefs and not in the holder, so it is set to 0 before the
    // holder exists.
    engine::PlayerPrefs::SetInt(platform::TavrixBoosterHolder::kGamesPlayedKey, 0);
    StartMeta("1,60");
    engine::GameObject* screen = engine->CreateObject("Screen");
    auto& safeArea = engine::RectTransform::Ensure(*screen);
    screen->AddComponent<engine::Canvas>();
    platform::CoinBoosterButton* icon = platform::BuildCoinBoosterButton(*engine, safeArea);
    bool inGame = true;
    auto* holder = screen->AddComponent<platform::TavrixBoosterHolder>();
    holder->coinBoosterButtons.push_back(icon);
    holder->gameStarted = &gameStarted;
    holder->minGamesToPlayUnlock = &unlock;
    holder->minGamesToAutoOpenPopup = &autoOpen;
    holder->isGameState = [&inGame] { return inGame; };
    holder->SetEnabled(false); // subscribes now that the event is set
    holder->SetEnabled(true);
    auto game = [&] {
        gameStarted.Raise();
        Seconds(0.1);
    };

    game();
    game();
    EXPECT_FALSE(icon->Visible()) << "two games: not more than the unlock threshold";
    game();
    EXPECT_TRUE(icon->Visible());
    EXPECT_FALSE(CoinBoosterPopup::IsActive) << "three games: not more than the opening threshold";
    inGame = false;
    Seconds(0.1);
    EXPECT_FALSE(icon->Visible()) << "outside the game";
    // Counts the game but opens nothing; the chance is not used up, so the fifth game still gets
    // the offer.
    game(); // the fourth game, outside the game state: no offer
    EXPECT_FALSE(CoinBoosterPopup::IsActive);
    inGame = true;
    game();
    EXPECT_TRUE(CoinBoosterPopup::IsActive) << "the fifth game opens the offer";
    Meta().CoinBoosterPopup()->Hide();
    game();
    EXPECT_FALSE(CoinBoosterPopup::IsActive) << "once a run until a booster ran";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(platform::TavrixBoosterHolder::kGamesPlayedKey), 6);

    // A booster that ran allows the automatic offer again. 61 s pass the 60 s duration, and the
    // configuration has to be answered anew before the offer can open.
    AcceptOffer();
    ASSERT_TRUE(Handler().HasBooster());
    Seconds(61);
    ASSERT_TRUE(StepUntil([&] { return Handler().IsOn(); }));
    Seconds(4);
    game();
    EXPECT_TRUE(CoinBoosterPopup::IsActive) << "after a booster the next game opens the offer again";
    // Remote values reach the thresholds through the shared variables.
    unlock.SetValue(100);
    Seconds(0.1);
    EXPECT_FALSE(icon->Visible());
}

TEST(BoosterModel, ClockRulesAndOfferTexts) {
    // Starts at 100 and lasts 600, so it ends at 700 and counts as expiring in the last ten
    // seconds, from 690 on. Compensating 30 s of ads moves the end to 730, and the time left stops
    // at 0 instead of going negative.
    platform::CoinBoosterData data(100, 600);
    EXPECT_FALSE(data.IsExpiring(689.9));
    EXPECT_TRUE(data.IsExpiring(690));
    EXPECT_TRUE(data.IsExpired(700));
    data.Compensate(30);
    EXPECT_FALSE(data.IsExpired(729.9));
    EXPECT_TRUE(data.IsExpired(730));
    EXPECT_EQ(data.TimeToExpire(800), 0);

    // Below 60 the text gives seconds in two digits, so 5 becomes 05; from 60 on it gives whole
    // minutes, so 125 becomes 2.
    const std::pair<int, const char*> texts[] = {{59, "59 seconds"},  {60, "1 minutes"},  {125, "2 minutes"},
                                                 {600, "10 minutes"}, {45, "45 seconds"}, {5, "05 seconds"}};
    for (const auto& [seconds, part] : texts)
        EXPECT_EQ(CoinBoosterPopup::DescriptionFor(seconds), std::string("Boost your earnings\r\nfor ") + part);
    EXPECT_EQ(CoinBoosterConfirmationPopup::TimerText(605.7), "10:05");
    EXPECT_EQ(CoinBoosterConfirmationPopup::TimerText(-3), "0:00");
}

TEST(BoosterModel, BalanceHandlerIsOnWithParametersAndAnnouncesItsScore) {
    platform::BalanceHandler balance;
    EXPECT_EQ(balance.EndPoint(), "");
    balance.GetConfig(); // nothing to fetch
    // An empty end point means there is nothing to ask, so the handler does not become ready by
    // itself and the test sets it by hand.
    EXPECT_FALSE(balance.IsReady());
    balance.isReady = true;
    balance.parameters = " \t";
    EXPECT_FALSE(balance.IsOn()) << "blank parameters";
    balance.parameters = "x";
    EXPECT_TRUE(balance.IsOn());
    std::vector<int> announced;
    balance.OnBalanceUpdated.Add([&announced](int value) { announced.push_back(value); });
    balance.UpdateScore();
    balance.Dispose(); // not supported: the handler stays as it is
    balance.UpdateScore();
    EXPECT_EQ(announced, (std::vector<int>{100, 100}));
    EXPECT_TRUE(balance.IsOn());
}

TEST(BoosterPopups, PanelFadesInAndOutAndTheCallbackRunsOnce) {
    engine::Engine engine;
    engine::GameObject* root = engine.CreateObject("Popup");
    engine::GameObject* panelObject = engine.CreateObject("Panel", root);
    auto* panel = panelObject->AddComponent<engine::CanvasGroup>();
    panelObject->SetActive(false);
    auto* animator = root->AddComponent<platform::PopupAnimator>();
    animator->panel = panel;
    int closed = 0;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) engine.Step(0.05);
    };

    // The callback given to Show() belongs to the closing: it runs when the fade-out is complete,
    // not when the popup appears.
    animator->Show([&closed] { ++closed; });
    EXPECT_TRUE(panelObject->ActiveInHierarchy());
    // Three frames are 0.15 s, in the middle of the fade; seven are 0.35 s, past its end.
    frames(3);
    EXPECT_GT(panel->alpha, 0.1f);
    EXPECT_LT(panel->alpha, 0.9f);
    frames(4);
    EXPECT_FLOAT_EQ(panel->alpha, 1);
    // If this callback were taken up, the count after the fade-out would be 10 or 11 instead of 1.
    animator->Show([&closed] { closed += 10; }); // already showing: nothing changes
    animator->Hide();
    frames(3);
    EXPECT_GT(panel->alpha, 0.1f);
    EXPECT_LT(panel->alpha, 0.9f);
    // The panel stays active until the fade-out ends, or there would be nothing to see fading.
    EXPECT_TRUE(panelObject->ActiveSelf());
    EXPECT_EQ(closed, 0);
    frames(4);
    EXPECT_FALSE(panelObject->ActiveSelf());
    EXPECT_EQ(closed, 1);

    // Shown again after its panel was hidden; a forced hide is at once and runs nothing.
    animator->Show([&closed] { ++closed; });
    frames(7);
    EXPECT_FLOAT_EQ(panel->alpha, 1);
    animator->Hide(true);
    EXPECT_FALSE(panelObject->ActiveSelf());
    EXPECT_EQ(panel->alpha, 0);
    frames(10);
    EXPECT_EQ(closed, 1);
}

TEST_F(BoosterRun, TheIconCanBePlacedUnderAnotherRectangleAndDestroyItself) {
    StartMeta("1,60");
    engine::GameObject* screen = engine->CreateObject("Screen");
    auto& safeArea = engine::RectTransform::Ensure(*screen);
    screen->AddComponent<engine::Canvas>();
    platform::CoinBoosterButton* icon = platform::BuildCoinBoosterButton(*engine, safeArea);
    engine::GameObject* slotObject = engine->CreateObject("Slot", screen);
    auto& slot = engine::RectTransform::Ensure(*slotObject);
    slot.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    slot.SetAnchoredPosition({-100, 50});
    Seconds(0.1);
    auto& own = engine::RectTransform::Ensure(icon->GetGameObject());

    // false keeps the icon under its old parent and only takes over the slot's position, true also
    // moves it under the slot; either way it sits 20 units lower.
    icon->PlaceAt(slot, false);
    EXPECT_EQ(own.Parent(), &safeArea);
    EXPECT_FLOAT_EQ(own.Position().x, slot.Position().x);
    EXPECT_FLOAT_EQ(own.Position().y, slot.Position().y - 20);
    slot.SetAnchoredPosition({100, -50});
    icon->PlaceAt(slot, true);
    EXPECT_EQ(own.Parent(), &slot);
    EXPECT_FLOAT_EQ(own.Position().x, slot.Position().x);
    EXPECT_FLOAT_EQ(own.Position().y, slot.Position().y - 20);

    engine::ObjectRef<engine::GameObject> alive(&icon->GetGameObject());
    // Alive at 0.9 s and gone at 1.1 s; a delay of 0 takes effect within the next frame.
    icon->SelfDestoy(1.0);
    Seconds(0.9);
    EXPECT_TRUE(alive.Get());
    Seconds(0.2);
    EXPECT_FALSE(alive.Get());
    platform::CoinBoosterButton* second = platform::BuildCoinBoosterButton(*engine, safeArea);
    engine::ObjectRef<engine::GameObject> secondAlive(&second->GetGameObject());
    second->SelfDestoy(0);
    Seconds(0.05);
    EXPECT_FALSE(secondAlive.Get());
}

TEST(BoosterPopups, BounceEasingAndScaleEndExactly) {
    using platform::TavrixMetaTween;
    // The curve is made of parabolas 7.5625 * t * t, the later ones shifted and raised. 0.2 lies
    // in the first piece: 7.5625 * 0.04 = 0.3025. 0.5 lies in the second, shifted by 1.5 / 2.75
    // and raised by 0.75: 0.015625 + 0.75 = 0.765625.
    const std::pair<double, double> curve[] = {{0, 0},      {0.2, 0.3025},  {0.5, 0.765625},
                                               {0.8, 0.94}, {0.95, 0.9845}, {1, 1}};
    for (const auto& [x, y] : curve) EXPECT_NEAR(TavrixMetaTween::EaseOutBounce(x), y, 1e-3) << x;
    // The pieces meet where they change.
    for (double edge : {1 / 2.75, 2 / 2.75, 2.5 / 2.75})
        EXPECT_NEAR(TavrixMetaTween::EaseOutBounce(edge - 1e-9), TavrixMetaTween::EaseOutBounce(edge), 1e-6);

    engine::Engine engine;
    auto& rect = engine::RectTransform::Ensure(*engine.CreateObject("Scaled"));
    engine.StartRoutine(TavrixMetaTween::Scale(&rect, 0.5f, 2.0f, 0.3));
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_GT(rect.LocalScale().x, 0.5f);
    for (int i = 0; i < 5; ++i) engine.Step(0.1);
    // Compared exactly, so the routine has to set the target itself at the end and not leave the
    // last interpolated value. The 0.7 s stepped overshoot the 0.3 s of the scaling.
    EXPECT_EQ(rect.LocalScale().x, 2.0f);
    EXPECT_EQ(rect.LocalScale().y, 2.0f);
}

TEST(BoosterSwipe, OneGestureClosesOneWay) {
    engine::Engine engine;
    // `to` is the offset from the press. 99 is too short, and a long move down raises nothing. For
    // (-80, 80) neither axis reaches 99, but the whole move is about 113 long and counts, and with
    // equal parts sideways wins over up.
    struct Case {
        engine::Vector2 to;
        const char* raised;
    } cases[] = {
        {{0, 150}, "up"}, {{-150, 0}, "left"}, {{150, 0}, "right"}, {{0, -300}, ""},
        {{99, 0}, ""},    {{0, 99}, ""},       {{-80, 80}, "left"},
    };
    for (const auto& c : cases) {
        auto* swipe = engine.CreateObject("Swipe")->AddComponent<platform::SwipeToClose>();
        std::string raised;
        swipe->OnSwipeUp.Add([&] { raised += "up"; });
        swipe->OnSwipeLeft.Add([&] { raised += "left"; });
        swipe->OnSwipeRight.Add([&] { raised += "right"; });
        swipe->OnClicked.Add([&] { raised += "click"; });
        swipe->Press({500, 500});
        swipe->DragTo({500 + c.to.x, 500 + c.to.y});
        swipe->DragTo({500 + c.to.x, 500 + c.to.y}); // a further move of the same gesture
        EXPECT_EQ(raised, c.raised) << c.to.x << "," << c.to.y;
        swipe->Release();
        swipe->Click();
        // A tap closes when no swipe did; after a swipe the popup is closing already.
        EXPECT_EQ(raised, std::string(c.raised).empty() ? std::string(c.raised) + "click" : std::string(c.raised));
        // Hidden and shown again, the next gesture counts.
        swipe->GetGameObject().SetActive(false);
        swipe->GetGameObject().SetActive(true);
        EXPECT_FALSE(swipe->IsClosing());
    }
}

TEST(Haptics, PatternsPerTypeAndApiLevel) {
    using Kind = engine::VibrationRecord::Kind;
    using platform::HapticTypes;
    // Timings are in milliseconds, with an amplitude for each. One entry is a single pulse; longer
    // lists alternate pause and pulse and begin with a pause of 0, so Success reads: at once 20 ms
    // weak, 20 ms still, 80 ms at full strength.
    struct Case {
        HapticTypes type;
        std::vector<std::int64_t> timings;
        std::vector<int> amplitudes;
    } cases[] = {
        {HapticTypes::Selection, {20}, {40}},
        {HapticTypes::LightImpact, {20}, {40}},
        {HapticTypes::MediumImpact, {40}, {120}},
        {HapticTypes::HeavyImpact, {80}, {255}},
        {HapticTypes::Success, {0, 20, 20, 80}, {0, 40, 0, 255}},
        {HapticTypes::Warning, {0, 80, 20, 40}, {0, 255, 0, 120}},
        {HapticTypes::Failure, {0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}},
        {HapticTypes::Notice, {0, 20, 60, 40}, {0, 40, 0, 120}},
    };
    // One system on either side of API level 26, where Android gained vibration effects with
    // amplitudes.
    for (const char* os : {"Android OS 14 / API-34 (UP1A)", "Android OS 7.1 / API-25 (N)"}) {
        engine::Vibrator::Reset();
        engine::Vibrator::SetOperatingSystemDescription(os);
        // The level is cached after it is first worked out, so it has to be cleared after each
        // change of the description.
        platform::VibratorAndroid::ResetSdkVersion();
        const bool amplitudes = platform::VibratorAndroid::SdkVersion() >= 26;
        for (const auto& c : cases) {
            engine::Vibrator::ClearRecord();
            platform::Vibration::Haptic(c.type);
            const auto record = engine::Vibrator::Recorded();
            ASSERT_EQ(record.size(), 1u) << os << " " << platform::HapticTypeName(c.type);
            const bool oneShot = c.timings.size() == 1;
            const Kind expected = amplitudes ? Kind::Effect : (oneShot ? Kind::Duration : Kind::Pattern);
            EXPECT_EQ(record[0].kind, expected) << os << " " << platform::HapticTypeName(c.type);
            EXPECT_EQ(record[0].effect.timings, c.timings) << os << " " << platform::HapticTypeName(c.type);
            EXPECT_EQ(record[0].effect.amplitudes, amplitudes ? c.amplitudes : std::vector<int>{})
                << os << " " << platform::HapticTypeName(c.type);
            EXPECT_EQ(record[0].effect.repeat, -1);
        }
    }
    engine::Vibrator::ClearRecord();
    platform::Vibration::Haptic(static_cast<HapticTypes>(42));
    platform::Vibration::Vibrate(250);
    platform::Vibration::Cancel();
    const auto record = engine::Vibrator::Recorded();
    ASSERT_EQ(record.size(), 2u) << "an unknown type plays nothing";
    EXPECT_EQ(record[0].kind, Kind::Duration);
    EXPECT_EQ(record[0].effect.timings, std::vector<std::int64_t>{250});
    EXPECT_EQ(record[1].kind, Kind::Cancel);

    // The API level: three characters after the first "-".
    EXPECT_EQ(platform::VibratorAndroid::ParseApiLevel("Android OS 14 / API-34 (UP1A)"), 34);
    // Taking three characters also covers shorter levels: "34 " and " 9 " are read despite the
    // spaces around the digits, and "26" simply runs to the end of the text.
    EXPECT_EQ(platform::VibratorAndroid::ParseApiLevel("Android OS 8 / API-26"), 26);
    EXPECT_EQ(platform::VibratorAndroid::ParseApiLevel("x- 9 y"), 9);
    EXPECT_EQ(platform::VibratorAndroid::ParseApiLevel("no number here"), std::nullopt);
    EXPECT_EQ(platform::VibratorAndroid::ParseApiLevel("Linux-abc"), std::nullopt);
    engine::Vibrator::Reset();
    engine::Vibrator::SetOperatingSystemDescription("Linux-abc");
    platform::VibratorAndroid::ResetSdkVersion();
    platform::Vibration::Haptic(HapticTypes::Notice);
    EXPECT_TRUE(engine::Vibrator::Recorded().empty()) << "no level, no vibration";
    // Puts back the description and the cached level, so later tests do not start without a level.
    engine::Vibrator::Reset();
    platform::VibratorAndroid::ResetSdkVersion();
}

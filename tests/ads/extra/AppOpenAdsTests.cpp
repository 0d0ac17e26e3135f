// App-open ads over the app-open SDK's stand-in, with remote configuration served from a file, the
// gates and the platform's status scripted and the clocks stepped by hand.

#include "tests/ads/AdsTestSupport.h"

#include "ads/AppOpenAdsController.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/appopen/StandIn.h"
#include "tests/kit/RemoteConfigRun.h"

namespace {

using ads::AppOpenAdsController;
using sdk::appopen::LoadOutcome;

// Scripted answers for the gates. The installed hooks hold a pointer to this object, so a changed
// field counts from the next call on, and the object has to stay in place while the environment is
// in use.
struct World {
    bool consent = true, vpn = true, fraud = false, statusDone = true, isHT = true;
    void Install() {
        ads::AdsEnvironment environment;
        environment.isConsentSet = [this] { return consent; };
        environment.isVpnTestPassed = [this] { return vpn; };
        environment.isFraudBlocked = [this] { return fraud; };
        environment.statusSummary = [this]() -> std::optional<ads::StatusSummary> {
            // No value means the status is not known yet, which keeps the cold start waiting; it
            // differs from a finished status with isHT false.
            if (!statusDone) return std::nullopt;
            return ads::StatusSummary{"player-1", "A", "0", isHT};
        };
        ads::AdsEnvironment::Install(environment);
    }
};

class AppOpen : public adstest::AdsTest {
protected:
    AppOpen() {
        FreshSdk();
        // The event is static and would otherwise keep handlers that refer to the locals of an
        // earlier test.
        AppOpenAdsController::OnAdClosed.Clear();
    }
    void FreshSdk() {
        sdk::appopen::StandInSettings settings;
        settings.initDelaySeconds = 0.2;
        settings.latencySeconds = 0.5;
        settings.adSeconds = 3;
        auto standIn = std::make_unique<sdk::appopen::StandIn>(settings);
        sdk = standIn.get();
        sdk::appopen::MobileAds::Install(std::move(standIn));
    }
    ~AppOpen() override {
        // The service is taken down first, then its remote configuration, and the SDK last, so
        // what is still in use is not pulled away.
        Clean();
        remote.reset();
        sdk::appopen::MobileAds::Install(nullptr);
    }

    // Remote values (JSON members), then the service; `offline` takes the network away once they are in.
    void Start(const std::string& remoteMembers, bool offline = false) {
        world.Install();
        remote = std::make_unique<kittest::RemoteConfigRun>(*engine, kittest::TestFolder() / "remote",
                                                            "{" + remoteMembers + "}");
        // A failed ASSERT leaves this helper but not the test that called it, so later failures
        // may stem from here.
        ASSERT_TRUE(remote->FetchNow());
        if (offline) engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
        ASSERT_TRUE(AppOpenAdsController::InitializeService());
        Frames(1);
    }
    // False means the cold start was still undecided after the limit in game seconds.
    bool Settle(double limit = 20) {
        return RunUntil([] { return !AppOpenAdsController::WaitingColdStart(); }, limit);
    }
    AppOpenAdsController& Ads() { return *AppOpenAdsController::Instance(); }
    // Writes the login in the controller's own tick format, counted back from the UTC wall clock.
    static void StoreLastLogin(std::chrono::seconds ago) {
        engine::PlayerPrefs::SetString(AppOpenAdsController::PREFS_KEY_LAST_LOGIN_TIME,
                                       AppOpenAdsController::FormatLoginTicks(engine::WallClock::UtcNow() - ago));
    }
    void Pause(bool paused) { kit::EngineEventHub::OnPauseEvent.Raise(paused); }
    void CloseAd() {
        ASSERT_TRUE(RunUntil([this] { return sdk->CanClose(); }, 10));
        ASSERT_TRUE(sdk->Close());
        // Gives the service frames to take in the closing before the test looks at its state.
        Frames(2);
    }

    sdk::appopen::StandIn* sdk = nullptr;
    World world;
    std::unique_ptr<kittest::RemoteConfigRun> remote;
};

// With an absence limit of 3600 s, a return after 600 s is within it and one after two hours, 7200
// s, is not.
constexpr const char* kColdOn = R"("app_open_ads_enabled": true, "app_open_ads_cold_start_enabled": true,
    "app_open_ads_max_absence_interval": 3600, "app_open_ad_unit_id": "ao-unit")";

TEST_F(AppOpen, ColdStartRules) {
    // The rows below are filled by position, so a field added anywhere but at the end shifts the
    // values after it.
    struct Case {
        const char* name;
        std::string remote;
        std::optional<std::chrono::seconds> lastLoginAgo; // nullopt: none stored
        const char* storedText = nullptr;                 // stored as it stands instead
        int storedSessions = 0;
        bool isHT = true, fraud = false;
        bool shown;
        // Stays 0 where the switches or the trust check stop the start, so sessions are counted
        // after those two and before the minimum is compared.
        int sessionsAfter;
        bool sdkInitialised;
        bool touchesLogin; // the cold start reads and replaces the last start
    } cases[] = {
        {"all switches at their defaults", "", std::chrono::seconds(600), nullptr, 0, true, false, false, 0, false,
         false},
        {"not highly trusted", kColdOn, std::chrono::seconds(600), nullptr, 0, false, false, false, 0, false, false},
        {"too few sessions", std::string(kColdOn) + R"(, "app_open_ads_min_sessions_to_activate": 3)",
         std::chrono::seconds(600), nullptr, 1, true, false, false, 2, false, false},
        {"enough sessions, back after 10 minutes",
         std::string(kColdOn) + R"(, "app_open_ads_min_sessions_to_activate": 3)", std::chrono::seconds(600), nullptr,
         2, true, false, true, 3, true, true},
        {"back after 2 hours", kColdOn, std::chrono::hours(2), nullptr, 0, true, false, false, 1, true, true},
        {"first start ever", kColdOn, std::nullopt, nullptr, 0, true, false, true, 1, true, true},
        {"a last login that is not ticks", kColdOn, std::nullopt, "27.12.2026 10:00:00", 0, true, false, false, 1, true,
         true},
        {"fraud block on", kColdOn, std::chrono::seconds(600), nullptr, 0, true, true, false, 1, true, true},
        {"cold starts switched off", R"("app_open_ads_enabled": true, "app_open_ads_max_absence_interval": 3600)",
         std::chrono::seconds(600), nullptr, 0, true, false, false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        remote.reset();
        // Wiping the store before the values are seeded keeps a row from seeing the sessions or
        // the login of the one before.
        kittest::FreshStore();
        FreshSdk();
        // Zero leaves the key unwritten, as on a new installation.
        if (c.storedSessions)
            engine::PlayerPrefs::SetInt(AppOpenAdsController::PREFS_KEY_TOTAL_SESSIONS, c.storedSessions);
        if (c.lastLoginAgo) StoreLastLogin(*c.lastLoginAgo);
        if (c.storedText) engine::PlayerPrefs::SetString(AppOpenAdsController::PREFS_KEY_LAST_LOGIN_TIME, c.storedText);
        world.isHT = c.isHT;
        world.fraud = c.fraud;
        // Taken before the start, so that rows which must not touch the login can be compared with
        // it.
        const std::string loginBefore = engine::PlayerPrefs::GetString(AppOpenAdsController::PREFS_KEY_LAST_LOGIN_TIME);
        Start(c.remote);
        ASSERT_TRUE(Settle());
        // The cold start may settle just before the ad comes up, so the show gets another second.
        Run(1);
        EXPECT_EQ(sdk->Shows(), c.shown ? 1 : 0);
        EXPECT_EQ(Ads().IsShowing(), c.shown);
        // With a minimum of 3, one stored session becomes 2 and nothing starts, while two become 3
        // and the ad shows.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(AppOpenAdsController::PREFS_KEY_TOTAL_SESSIONS, 0), c.sessionsAfter);
        // The fraud row separates the steps: the SDK is initialised and an ad requested, yet
        // nothing is shown.
        EXPECT_EQ(sdk->IsInitializeRequested(), c.sdkInitialised);
        EXPECT_EQ(sdk->LoadRequests().empty(), !c.sdkInitialised);
        if (c.shown) {
            EXPECT_EQ(sdk->LoadRequests()[0], "ao-unit");
        }
        const std::string loginAfter = engine::PlayerPrefs::GetString(AppOpenAdsController::PREFS_KEY_LAST_LOGIN_TIME);
        auto stored = AppOpenAdsController::ParseLoginTicks(loginAfter);
        if (c.touchesLogin) {
            ASSERT_TRUE(stored);
            // The stamp dates from the start and the clock has moved on since, hence a window
            // instead of equality.
            EXPECT_LE(std::chrono::abs(*stored - engine::WallClock::UtcNow()), std::chrono::seconds(15));
        } else {
            EXPECT_EQ(loginAfter, loginBefore);
        }
    }
}

TEST_F(AppOpen, ColdStartStoresTheStartAsUtcTicksAndWaitsAtMostTenSecondsForAnAd) {
    // With no answer from the first load, just the time limit can end the wait.
    sdk->Script({LoadOutcome::NeverAnswers});
    StoreLastLogin(std::chrono::seconds(60));
    Start(kColdOn);
    const double start = engine->Time();
    ASSERT_TRUE(Settle());
    EXPECT_NEAR(engine->Time() - start, AppOpenAdsController::WAIT_ADS_TRESHOLD_IN_SEC, 1.0);
    EXPECT_EQ(sdk->Shows(), 0);
    const std::string stored = engine::PlayerPrefs::GetString(AppOpenAdsController::PREFS_KEY_LAST_LOGIN_TIME);
    auto parsed = AppOpenAdsController::ParseLoginTicks(stored);
    ASSERT_TRUE(parsed);
    // Twelve seconds cover the wait of about ten, which shows that the stamp was written when the
    // start began.
    EXPECT_LE(std::chrono::abs(*parsed - engine::WallClock::UtcNow()), std::chrono::seconds(12));
    // The same instant whatever the zone: ticks carry no local time.
    engine::WallClock::SetZoneOffset(std::chrono::minutes(180));
    EXPECT_EQ(AppOpenAdsController::ParseLoginTicks(stored), parsed);
    EXPECT_FALSE(AppOpenAdsController::ParseLoginTicks("-5"));
    // Texts that are no valid ticks give an empty result, which the cold start table treats
    // differently from a missing login: no ad is shown.
    EXPECT_FALSE(AppOpenAdsController::ParseLoginTicks(""));
}

TEST_F(AppOpen, TheStartWaitsForItsGatesAndSettlesWhenOfflineForTheWholeWait) {
    world.statusDone = false;
    Start(kColdOn);
    // Three times the ten-second wait for an ad, so that limit does not run while the status is
    // open.
    Run(30);
    EXPECT_TRUE(AppOpenAdsController::WaitingColdStart());
    world.statusDone = true;
    world.Install();
    ASSERT_TRUE(Settle());

    Clean();
    remote.reset();
    world.vpn = false;
    FreshSdk();
    Start(std::string(kColdOn) + R"(, "app_open_ads_time_wait_start": 2)", true);
    // The configured wait is 2 s: 1.5 s is still inside it, and one more second makes 2.5 s.
    Run(1.5);
    EXPECT_TRUE(AppOpenAdsController::WaitingColdStart());
    Run(1);
    EXPECT_FALSE(AppOpenAdsController::WaitingColdStart());
    // A start settled this way ends without touching the ad SDK.
    EXPECT_FALSE(sdk->IsInitializeRequested());
}

TEST_F(AppOpen, AShownAdHoldsInterstitialsUntilItEndsAndAFailedShowReleasesThemAtOnce) {
    // No login is stored, which counts as a first start, so the ad shows.
    Start(kColdOn);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(RunUntil([this] { return sdk->IsShowing(); }, 2));
    EXPECT_FALSE(ads::AdNetworksManager::IsAdsAllowed());
    // Taken while the ad is up, so the one extra request checked later is the reload after
    // closing.
    const int loads = static_cast<int>(sdk->LoadRequests().size());
    int closed = 0;
    AppOpenAdsController::OnAdClosed.Add([&] { ++closed; });
    CloseAd();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Ads().IsShowing());
    EXPECT_TRUE(ads::AdNetworksManager::IsAdsAllowed());
    EXPECT_LT(ads::AdsIntervals::secondsAfterLastAds(), 1.0); // counts as the last interstitial
    EXPECT_EQ(static_cast<int>(sdk->LoadRequests().size()), loads + 1);

    // The next start's show fails: nothing stays held, and another ad is loaded.
    sdk->SetShowOutcome(sdk::appopen::ShowOutcome::DisplayFails);
    Clean();
    remote.reset();
    const std::size_t loadsBefore = sdk->LoadRequests().size();
    Start(kColdOn);
    ASSERT_TRUE(Settle());
    Frames(3);
    EXPECT_FALSE(Ads().IsShowing());
    EXPECT_TRUE(ads::AdNetworksManager::IsAdsAllowed());
    // Still the show from the first half, since a show that fails to display is not counted.
    EXPECT_EQ(sdk->Shows(), 1);
    // One request comes from the new start and one replaces the ad whose show failed.
    EXPECT_EQ(sdk->LoadRequests().size(), loadsBefore + 2);
}

TEST_F(AppOpen, SoftLaunchCountsReturnsAfterTheCooldownAndShowsAtTheRequiredCount) {
    Start(R"("app_open_ads_enabled": true, "app_open_ads_soft_launch_enabled": true,
             "app_open_ads_soft_launch_cooldown": 30, "app_open_ads_min_amount_of_wake_ups_to_activate": 2)");
    ASSERT_TRUE(Settle());
    // Waits for the load, so that a missing show later is due to the wake-up rules and not to a
    // missing ad.
    ASSERT_TRUE(RunUntil([this] { return Ads().IsAdAvailable(); }, 3));
    // One trip to the background and back; the last frame lets the service act on the return.
    auto away = [this](double seconds) {
        Pause(true);
        Run(seconds, 0.5);
        Pause(false);
        Frames(1);
    };
    away(31);
    EXPECT_EQ(Ads().WakeUpsPerformed(), 1);
    // The time away is over the cooldown of 30 s, but one return is below the required two.
    EXPECT_EQ(sdk->Shows(), 0);
    away(5); // too short: counted, but no show
    EXPECT_EQ(Ads().WakeUpsPerformed(), 2);
    EXPECT_FALSE(Ads().IsShowing());
    away(31);
    EXPECT_TRUE(Ads().IsShowing());
    // The third return is long enough and the count was already 2, so the ad shows and counting
    // restarts at zero.
    EXPECT_EQ(Ads().WakeUpsPerformed(), 0);
    // The service reports the ad as showing before the SDK does, so wait until it is really up.
    ASSERT_TRUE(RunUntil([this] { return sdk->IsShowing(); }, 2));
    // On a phone the ad covers the app: the return from it is no wake-up.
    Pause(true);
    Pause(false);
    EXPECT_EQ(Ads().WakeUpsPerformed(), 0);
    // The return ends the service's own showing state while the SDK still has the ad open for
    // CloseAd.
    EXPECT_FALSE(Ads().IsShowing());
    CloseAd();

    // A failing condition: the pause and the return after it count nothing.
    bool allowed = false;
    Ads().AddAdsAllowChecker([&] { return allowed; });
    // The ad is available even though the checker fails, so the checker alone explains the missing
    // wake-ups.
    ASSERT_TRUE(RunUntil([this] { return Ads().IsAdAvailable(); }, 3));
    away(31);
    away(31);
    EXPECT_EQ(Ads().WakeUpsPerformed(), 0);
    allowed = true;
    away(31);
    EXPECT_EQ(Ads().WakeUpsPerformed(), 1);
    away(31);
    // Two long returns in a row are enough: the second brings the count to 2 and shows at once.
    EXPECT_EQ(sdk->Shows(), 2);

    // The fraud block: returns are counted but nothing shows.
    CloseAd();
    world.fraud = true;
    ASSERT_TRUE(RunUntil([this] { return Ads().IsAdAvailable(); }, 3));
    away(31);
    away(31);
    // The same two long returns that led to a show above, so the block is what prevents it here.
    EXPECT_EQ(sdk->Shows(), 2);
    EXPECT_FALSE(Ads().IsShowing());
}

} // namespace

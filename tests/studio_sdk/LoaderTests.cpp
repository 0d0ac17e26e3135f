/*
 * Boots the app's loader in an engine with four scenes and steps frames to follow it from start to
 * finish: waits for consent, remote configuration and the platform's variables, then tracker and
 * configuration start-up, then the choice and loading of a scene and the GameLoaded report. Fakes
 * stand behind the static service registry and their flags decide when a wait ends, while
 * analytics calls are recorded as strings. Settings, fakes and fetched values are prepared before
 * Boot, because the loader is created when the boot scene loads.
 */
#include "studio_sdk/app/NorrelApp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "studio_sdk/tracker/NorrelEventTracker.h"
#include "tests/kit/RemoteConfigRun.h"
#include "tests/studio_sdk/ServiceFakes.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;
using norrel::NorrelApp;
using norrel::NorrelEventTracker;
using norrel::SkinDesc;
using norrel::StudioServices;
using Strings = std::vector<std::string>;
using studiotest::FakeAppOpenAds;
using studiotest::FakePlatformClient;
using studiotest::FakePlatformVariables;

// Holds the fakes, the settings and the engine for one launch. Services are registered before the
// engine exists, and the loader itself appears only in Boot, which leaves a test time to adjust
// the other members first.
class Loader : public ::testing::Test {
protected:
    Loader() {
        studiotest::FreshStore();
        // Tests that fetch nothing still look for recorded reports, so the analytics switch is
        // seeded in the store too.
        PlayerPrefs::SetInt("game_analytics_enabled_cached", 1);
        sdk::analytics::Sdks::InstallGameAnalytics(std::make_unique<studiotest::RecordingGameAnalytics>(ga));
        StudioServices::SetConsent(&consent);
        StudioServices::SetPlatformRemoteVariables(&variables);
        StudioServices::SetPlatformClient(&client);
        engine = std::make_unique<engine::Engine>();
        // The name is compared when a scene loads, not here, so a test may still change bootScene
        // after the fixture is built. "Boot" is added first, which makes it the engine's first
        // scene.
        for (const char* scene : {"Boot", "Stage", "Welcome", "Winter"})
            engine->AddScene(scene, [this, scene](engine::Engine& e) {
                if (std::string(scene) == bootScene) MakeLoader(e);
            });
    }
    // Static state is cleared while the fakes it points to are alive, since members are destroyed
    // only after this body. The remote run goes before the engine it was built on.
    ~Loader() override {
        NorrelEventTracker::ResetInstance();
        StudioServices::Clear();
        sdk::analytics::Sdks::InstallGameAnalytics(nullptr);
        remote.reset();
        engine.reset();
    }

    void MakeLoader(engine::Engine& e) {
        app = e.CreateObject("NorrelApp")->AddComponent<NorrelApp>();
        app->settings = settings;
        app->remoteGameConfig = &config;
        app->runningInEditor = editor;
    }
    void Boot() { engine->LoadScene(bootScene); }
    void Seconds(double seconds, double frame = 0.125) {
        // The small tolerance prevents an extra frame when the sum falls just short: ten additions
        // of 0.1 give slightly less than 1. The default frame of 0.125 adds up exactly, so one
        // second is 8 steps.
        for (double t = 0; t < seconds - 1e-9; t += frame) engine->Step(frame);
    }
    bool Reported(const std::string& call) const { return std::find(ga.begin(), ga.end(), call) != ga.end(); }
    // Remote configuration fetched in this run, with GameAnalytics switched on so that the tracker's
    // reports can be seen.
    void RemoteUpdated(std::string json) {
        // Inserts right after the opening brace, so the text must begin with it. {"skin_name":
        // "default"} becomes {"game_analytics_enabled": true, "skin_name": "default"}. An empty
        // object has to be spelled exactly "{}", or a trailing comma would be left behind.
        json.insert(1, json == "{}" ? R"("game_analytics_enabled": true)" : R"("game_analytics_enabled": true, )");
        remote = std::make_unique<kittest::RemoteConfigRun>(*engine, studiotest::Folder() / "rc", json);
        // A failed assertion leaves this helper only; the calling test carries on.
        ASSERT_TRUE(remote->FetchNow());
    }

    Strings ga;
    studiotest::FakeConsent consent;
    FakePlatformVariables variables;
    FakePlatformClient client;
    norrel::RemoteGameConfig config;
    norrel::NorrelAppSettings settings = [] {
        norrel::NorrelAppSettings s;
        // The third string of a skin is its first-launch scene, empty for both skins here.
        s.skins = {{"default", "Stage", ""}, {"winter", "Winter", ""}};
        s.defaultSceneName = "Stage";
        return s;
    }();
    std::string bootScene = "Boot";
    bool editor = false;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<kittest::RemoteConfigRun> remote;
    // Owned by the engine's object and null until the boot scene has loaded.
    NorrelApp* app = nullptr;
};

TEST_F(Loader, EverythingReadyAtStartEndsEachWaitOnItsFirstCheck) {
    // The fetched skin differs from the platform's "winter" below, so the scene that loads shows
    // which source won.
    RemoteUpdated(R"({"skin_name": "default"})");
    consent.set = true;
    variables.initialized = true;
    variables.variables = {{"skin_name", norrel::RemoteValue(std::string("winter"))}};
    client.initialized = true;
    Boot();
    engine->Step(0.125); // the loader's first frame
    EXPECT_TRUE(NorrelEventTracker::IsInitialized());
    EXPECT_TRUE(config.IsInitialized());
    EXPECT_TRUE(Reported("user player-1"));
    EXPECT_FALSE(Reported("design GameLoaded"));
    Seconds(1);
    EXPECT_EQ(engine->ActiveSceneName(), "Winter"); // the platform's override of the skin
    EXPECT_TRUE(Reported("design GameLoaded"));
}

TEST_F(Loader, EachWaitIsBoundedConsentAndRemoteInGameTimeThePlatformInRealTime) {
    engine->SetTimeScale(0.5); // game time runs at half speed: the first two waits last 10 s each
    Boot();
    // The first two waits take 10 s each, and the platform's 10 s are not stretched by the time
    // scale, so the total is 30 s: not finished at 29, finished at 30.5.
    Seconds(29);
    EXPECT_FALSE(NorrelEventTracker::IsInitialized());
    Seconds(1.5);
    EXPECT_TRUE(NorrelEventTracker::IsInitialized());
    EXPECT_TRUE(config.IsInitialized()); // with whatever the cache and no overrides give
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage");
    EXPECT_TRUE(Reported("design GameLoaded"));
    EXPECT_FALSE(Reported("user player-1")); // the platform client never became ready
    // The loader has long finished, yet the player is still reported once the client becomes
    // ready.
    client.BecomeInitialized();
    EXPECT_TRUE(Reported("user player-1"));
}

TEST_F(Loader, ConsentArrivingEndsItsWaitEarly) {
    Boot();
    Seconds(1);
    consent.set = true;
    variables.initialized = true;
    // The total is 6.25 s. Had the consent wait run its full 5 s, the remote wait would have
    // lasted until 10 s and the tracker would not be ready yet. The platform's variables are
    // ready, so they add no wait.
    Seconds(5.25); // the remote-configuration wait times out 5 s after consent came
    EXPECT_TRUE(NorrelEventTracker::IsInitialized());
}

TEST_F(Loader, ColdStartAppOpenAdHoldsTheSceneLoad) {
    FakeAppOpenAds ads;
    StudioServices::SetAppOpenAds(&ads);
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(3);
    EXPECT_EQ(engine->ActiveSceneName(), "Boot");
    // Both flags change between two steps, so the loader never sees a moment with neither set.
    // Waiting for the ad and showing it each hold the load on their own.
    ads.waitingColdStart = false;
    ads.showing = true;
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Boot");
    ads.showing = false;
    Seconds(1);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage");
}

TEST_F(Loader, OutsideTheFirstSceneItReportsTheLoadWithoutLoading) {
    // Starts the loader in a scene that is not the engine's first. The skin would lead to "Stage",
    // so staying in "Welcome" shows that no load was started.
    bootScene = "Welcome";
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Welcome");
    EXPECT_TRUE(Reported("design GameLoaded"));
}

TEST_F(Loader, UnknownSkinLoadsTheFirstSkinsScene) {
    // The first skin is neither the one called "default" nor the owner of the default scene name,
    // so "Winter" can only come from its position in the list.
    settings.skins = {{"autumn", "Winter", ""}, {"default", "Stage", ""}};
    variables.initialized = true;
    variables.variables = {{"skin_name", norrel::RemoteValue(std::string("spring"))}};
    consent.set = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Winter");
}

TEST_F(Loader, FirstLaunchSceneOnceThenTheNormalScene) {
    settings.skins = {{"default", "Stage", "Welcome"}};
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Welcome");
    EXPECT_EQ(PlayerPrefs::GetInt("NorrelApp.is_first_launch", -1), 0);

    // The next launch.
    NorrelEventTracker::ResetInstance();
    // Released before the engine is replaced, because it was built on the old one. The preferences
    // are left alone, and through them the second launch knows that it is not the first.
    remote.reset();
    engine = std::make_unique<engine::Engine>();
    // A new engine knows no scenes, so they are registered again, in the same order to keep "Boot"
    // first.
    for (const char* scene : {"Boot", "Stage", "Welcome", "Winter"})
        engine->AddScene(scene, [this, scene](engine::Engine& e) {
            if (std::string(scene) == bootScene) MakeLoader(e);
        });
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage");
}

TEST_F(Loader, SkinWithoutFirstLaunchSceneKeepsTheFlag) {
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage");
    // The key is written only when a first-launch scene is used, so a skin that gains one later
    // still finds it unset.
    EXPECT_FALSE(PlayerPrefs::HasKey("NorrelApp.is_first_launch"));
}

TEST_F(Loader, NothingToLoadIsAWarningAndTheLoadIsStillReported) {
    // Both sources of a scene name have to be empty to reach the warning.
    settings.skins.clear();
    settings.defaultSceneName.clear();
    studiotest::LogLines log;
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Boot");
    EXPECT_TRUE(log.Contains("[NorrelSDK][App] No scenes to load: 'skins' is empty and 'defaultSceneNameToLoad' is "
                             "null or empty.",
                             engine::LogLevel::Warning));
    EXPECT_TRUE(Reported("design GameLoaded"));
}

TEST_F(Loader, ForcedSkinAppliesOnlyInADevelopmentRun) {
    settings.forcedSkin = "winter";
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    // Asked straight after Boot, before any frame, so nothing but the flag changes between the two
    // answers.
    app->runningInEditor = false;
    EXPECT_EQ(app->GetSceneNameFromSkin(), "Stage");
    app->runningInEditor = true;
    EXPECT_EQ(app->GetSceneNameFromSkin(), "Winter");
}

TEST_F(Loader, AnUnknownSceneIsLoggedAndTheCurrentSceneStays) {
    // No scene of this name was added, so the load cannot start; the loader logs that and still
    // goes on to its report.
    settings.skins = {{"default", "Nowhere", ""}};
    studiotest::LogLines log;
    consent.set = true;
    variables.initialized = true;
    RemoteUpdated("{}");
    Boot();
    Seconds(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Boot");
    EXPECT_TRUE(log.Contains("[NorrelSDK][App] Failed to start loading scene: Nowhere", engine::LogLevel::Error));
    EXPECT_TRUE(Reported("design GameLoaded"));
}

TEST(FakeLoadingBar, RisesEvenlyToExactlyOneThenStops) {
    engine::Engine engine;
    auto* bar = engine.CreateObject("Bar")->AddComponent<norrel::FakeLoadingBar>();
    std::vector<float> updates;
    bar->onProgressUpdate.Add([&](float value) { updates.push_back(value); });
    // 700 frames of 0.02 s are 14 s, well past the 10 s that the bar takes, so updates sent after
    // the end would show up in the count.
    for (int i = 0; i < 700; ++i) engine.Step(0.02);
    ASSERT_GE(updates.size(), 500u);
    // Each frame adds 0.02 / 10 = 0.002, so 500 updates reach 1. Rounding may leave the sum just
    // short, which costs one more frame.
    ASSERT_LE(updates.size(), 501u);
    EXPECT_NEAR(updates[0], 0.002f, 1e-6);
    EXPECT_NEAR(updates[249], 0.5f, 1e-3);
    // Compared exactly: the last step has to land on 1 and not near it, and the update before it
    // must still be below 1.
    EXPECT_EQ(updates.back(), 1.0f);
    EXPECT_LT(updates[updates.size() - 2], 1.0f);
}

} // namespace

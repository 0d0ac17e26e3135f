#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Splash.h"
#include "engine/core/Engine.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/AppInit.h"
#include "kit/startup/EngineEventHub.h"
#include "studio_sdk/tracker/NorrelEventTracker.h"
#include "tests/studio_sdk/ServiceFakes.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

struct World {
    bool reachable = true;
    bool consent = false;
    bool remote = false;
};

struct SplashCase {
    const char* name;
    bool reachable;
    int consentFrame; // -1: never
    int remoteFrame;  // -1: never
    double timeScale;
    std::vector<float> progress;
    int loadedBy;      // frames of 0.1 s of real time by which the game scene is up
    int notLoadedAt;   // ... and at which it is not up yet
    bool studioAtLoad; // the studio SDK started before the scene came
};

class SplashRun : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        engine.reset();
        Clean();
    }
    static void Clean() {
        kit::AppInit::Reset();
        kit::EngineEventHub::ResetStatics();
        kit::ConfigScriptable::ResetLoadedConfig();
        app::Splash::ResetForTests();
        norrel::NorrelEventTracker::ResetInstance();
    }
    std::unique_ptr<engine::Engine> engine;
};

TEST_F(SplashRun, EachRoadToTheGameSceneWithItsProgressAndBoundedWaits) {
    const SplashCase cases[] = {
        {"offline: loads at once", false, 0, -1, 1, {0.1f, 0.8f, 0.99f}, 13, 5, false},
        {"consent never set: 5 s, then load", true, -1, -1, 1, {0.1f, 0.3f, 0.8f, 0.99f}, 65, 45, false},
        {"consent at once, remote after 2 s", true, 0, 20, 1, {0.1f, 0.3f, 0.5f, 0.7f, 0.8f, 0.99f}, 33, 15, true},
        {"remote never ready: 5 s more", true, 3, -1, 1, {0.1f, 0.3f, 0.5f, 0.8f, 0.99f}, 70, 50, false},
        {"paused clock: the waits end in real time", true, -1, -1, 0, {0.1f, 0.3f, 0.8f, 0.99f}, 65, 45, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", R"({"configScriptable":{}})");
        engine->SetTimeScale(c.timeScale);
        World world;
        world.reachable = c.reachable;
        std::vector<float> progress;
        bool studioAtLoad = false;
        engine->AddScene("Splash", [&](engine::Engine& e) {
            app::Splash* splash = app::BuildSplash(e);
            splash->probes.isReachable = [&] { return world.reachable; };
            splash->probes.isConsentSet = [&] { return world.consent; };
            splash->probes.isRemoteReady = [&] { return world.remote; };
            splash->onProgress.Add([&](float p) { progress.push_back(p); });
        });
        engine->AddScene("Stage", [&](engine::Engine&) { studioAtLoad = app::Splash::IsStudioInited(); });
        engine->LoadScene(0);
        int loadedAt = -1;
        for (int frame = 0; frame < 90; ++frame) {
            world.consent = c.consentFrame >= 0 && frame >= c.consentFrame;
            world.remote = c.remoteFrame >= 0 && frame >= c.remoteFrame;
            engine->Step(0.1);
            if (loadedAt < 0 && engine->ActiveSceneIndex() == 1) loadedAt = frame;
        }
        ASSERT_GE(loadedAt, 0);
        EXPECT_LE(loadedAt, c.loadedBy);
        EXPECT_GT(loadedAt, c.notLoadedAt);
        ASSERT_EQ(progress.size(), c.progress.size());
        for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_FLOAT_EQ(progress[i], c.progress[i]) << i;
        EXPECT_EQ(studioAtLoad, c.studioAtLoad);
        if (c.timeScale == 0) continue;
        // A road that skipped the studio SDK starts it once remote configuration is ready.
        world.remote = true;
        engine->Step(0.1);
        engine->Step(0.1);
        EXPECT_TRUE(app::Splash::IsStudioInited());
    }
}

// A run's frames may outrun its peers (headless): the hold counts the clock it is given alone,
// while the other waits end on game time.
TEST_F(SplashRun, TheHoldCountsItsOwnClock) {
    engine = std::make_unique<engine::Engine>();
    engine->GetResources().AddText("Configs", R"({"configScriptable":{}})");
    double now = 0;
    std::vector<float> progress;
    engine->AddScene("Splash", [&](engine::Engine& e) {
        app::Splash* splash = app::BuildSplash(e);
        splash->probes.isReachable = [] { return true; };
        splash->probes.isConsentSet = [] { return false; };
        splash->probes.isRemoteReady = [] { return false; };
        splash->holdLoadUntil = [] { return false; };
        splash->holdClock = [&] { return now; };
        splash->onProgress.Add([&](float p) { progress.push_back(p); });
    });
    engine->AddScene("Stage", [](engine::Engine&) {});
    engine->LoadScene(0);
    int loadingAt = -1, loadedAt = -1;
    for (int frame = 0; frame < 200 && loadedAt < 0; ++frame) {
        engine->Step(1.0); // a second of game time and of the engine's real time ...
        now += 0.1;        // ... while the hold's clock moves a tenth of that
        if (loadingAt < 0 && !progress.empty() && progress.back() == 0.8f) loadingAt = frame;
        if (engine->ActiveSceneIndex() == 1) loadedAt = frame;
    }
    // Consent: 5 s of game time; then the load delay of 1 s and the hold of 10 s of its clock.
    EXPECT_GE(loadingAt, 4);
    EXPECT_LE(loadingAt, 7);
    EXPECT_GE(loadedAt - loadingAt, 100);
    EXPECT_LE(loadedAt - loadingAt, 106);
}

// "GameLoaded" reaches the tracker once a run: at the load, or when the tracker starts after a
// wait ran out (once remote configuration is in, with or without the platform's variables).
TEST_F(SplashRun, GameLoadedReachesTheTrackerOnceEvenWhenItStartsLater) {
    const struct {
        const char* name;
        bool consent;
        bool remoteReady;
        int atLoad; // "GameLoaded" reports seen by the analytics SDK when the game scene is up
    } cases[] = {
        {"every wait ended in time", true, true, 1},
        {"consent timed out", false, false, 0},
        {"the platform's variables never came", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        studiotest::FreshStore();
        engine::PlayerPrefs::SetInt("game_analytics_enabled_cached", 1);
        studiotest::FirebaseValues firebase{""};
        std::vector<std::string> ga;
        sdk::analytics::Sdks::InstallGameAnalytics(std::make_unique<studiotest::RecordingGameAnalytics>(ga));
        auto loaded = [&] { return std::count(ga.begin(), ga.end(), "design GameLoaded"); };
        bool settled = false;
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", R"({"configScriptable":{}})");
        engine->AddScene("Splash", [&](engine::Engine& e) {
            app::Splash* splash = app::BuildSplash(e);
            splash->probes.isReachable = [] { return true; };
            splash->probes.isConsentSet = [&] { return c.consent; };
            splash->probes.isRemoteReady = [&] { return c.remoteReady; };
            splash->probes.isRemoteSettled = [&] { return settled; };
        });
        engine->AddScene("Stage", [](engine::Engine&) {});
        engine->LoadScene(0);
        for (int frame = 0; frame < 150 && engine->ActiveSceneIndex() != 1; ++frame) engine->Step(0.1);
        ASSERT_EQ(engine->ActiveSceneIndex(), 1);
        for (int frame = 0; frame < 5; ++frame) engine->Step(0.1);
        EXPECT_EQ(loaded(), c.atLoad);
        EXPECT_EQ(app::Splash::IsStudioInited(), c.atLoad == 1);
        settled = true;
        for (int frame = 0; frame < 5; ++frame) engine->Step(0.1);
        EXPECT_TRUE(app::Splash::IsStudioInited());
        EXPECT_EQ(loaded(), 1);
        engine.reset();
        Clean();
        sdk::analytics::Sdks::InstallGameAnalytics(nullptr);
    }
}

} // namespace

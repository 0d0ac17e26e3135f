#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Splash.h"
#include "engine/core/Engine.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/AppInit.h"
#include "kit/startup/EngineEventHub.h"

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

} // namespace

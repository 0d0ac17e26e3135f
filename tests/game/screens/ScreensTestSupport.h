/*
 * Puts a whole game scene inside one test object and lets the test drive it frame by frame. The
 * constructor registers the stage scene with scripted services and a HUD, loads it and runs two
 * frames; after that the waiting, clicking and back-key helpers advance the game through Step. A
 * click looks a node up by name, turns its place on screen into pointer input and passes that
 * through the UI system. The HUD's limits and switches are read through lambdas at each call, so a
 * test can change an answer in the middle of a game.
 */
#pragma once

// The game scene with the HUD, stepped by hand, with a human check and a rewarded video whose
// answers the test sets, and clicks on named nodes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Ui.h"
#include "game/screens/GameHud.h"
#include "game/session/Autoplay.h"
#include "game/session/StageScene.h"
#include "kit/startup/MainThreadDispatcher.h"

#include <gtest/gtest.h>

namespace screens::testing {

// Answers inside DoCheck itself. With pass false the callback is not called at all, so the game
// gets no reply rather than a refusal.
struct ScriptedCheck : session::IHumanCheck {
    bool pass = true;
    int checks = 0;
    void DoCheck(std::function<void()> onPassed) override {
        ++checks;
        if (pass && onPassed) onPassed();
    }
};

// Calls done before returning whatever earned says, so an unearned reward is reported as false and
// not left unanswered.
struct ScriptedVideo : IRewardedVideo {
    bool earned = true;
    int shown = 0;
    void ShowRewardedVideo(std::function<void(bool)> done) override {
        ++shown;
        if (done) done(earned);
    }
};

struct CountingAds : session::IAdsService {
    int early = 0;
    void ShowInterstitialStandard() override {}
    void ShowInterstitialMidgame() override {}
    // Stays false even after ShowEarlyInter, so early counts each request that reaches this
    // service.
    bool IsEarlyInterShowedAlready() const override { return false; }
    void ShowEarlyInter() override { ++early; }
};

// The object of that name anywhere under root (depth first), active or not.
inline engine::GameObject* Find(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    // A destroyed node is not returned, but its children are still searched. A parent is tested
    // before its children, so the outermost match on a branch wins.
    if (root->Name() == name && !root->IsDestroyed()) return root;
    for (engine::GameObject* child : root->Children())
        if (engine::GameObject* found = Find(child, name)) return found;
    return nullptr;
}

struct HudRun {
    static constexpr int kWidth = 1080, kHeight = 1920;

    engine::Engine engine;
    // Null unless drawing was asked for and could be set up. Declared after the engine, so it is
    // destroyed before it.
    std::unique_ptr<engine::SdlRenderer> renderer;
    ScriptedCheck check;
    ScriptedVideo video;
    CountingAds ads;
    session::StageObjects stage;
    // Null until the scene is built; makeHud fills it in.
    GameHud* hud = nullptr;
    int hintsMax = 5, undoMax = 5;
    bool danceToggle = false;
    bool danceSkipButton = true;

    // draw: drawn offscreen at that size; paint: with the card art painted (also without drawing).
    explicit HudRun(int width = kWidth, int height = kHeight, bool draw = false, bool paint = false)
        : _width(width), _height(height) {
        engine.GetResources().SetRoot(std::string(TX_SOURCE_DIR) + "/assets");
        // The size is queued before the scene is loaded, so that the layout can start from the
        // test's own size.
        engine::UiSystem::Of(engine).GetInput().PushResize(width, height);
        if (draw) {
            renderer = engine::SdlRenderer::Create({"screens", width, height, true, false});
            if (renderer) renderer->Attach(engine);
        }
        session::StageOptions options;
        options.services.ads = &ads;
        options.services.humanCheck = &check;
        // A fixed seed keeps the deal the same from run to run.
        options.game.seed = 7;
        options.paintArt = draw || paint;
        options.debugHarness = false;
        options.out = [](const std::string&) {};
        options.makeHud = [this](engine::GameObject* canvas, session::GameController* controller) {
            hud = canvas->AddComponent<GameHud>();
            HudServices services;
            services.humanCheck = &check;
            services.ads = &ads;
            services.rewarded = &video;
            services.hintsMax = [this] { return hintsMax; };
            services.undoMax = [this] { return undoMax; };
            services.danceToggle = [this] { return danceToggle; };
            services.danceSkipButton = [this] { return danceSkipButton; };
            hud->Build(canvas, controller, services);
            return static_cast<session::IGameHud*>(hud);
        };
        // options is captured by copy because the local is gone once the constructor returns. this
        // is captured too, so a HudRun has to stay where it was built.
        engine.AddScene(session::kStageScene, [this, options](engine::Engine& e) { stage = BuildStage(e, options); });
        engine.LoadScene(session::kStageScene);
        Step(2);
    }

    void Step(int frames = 1) {
        // Posted tasks are drained once, after the last frame: Step(30) runs them after 30 frames,
        // while RunUntil, which steps singly, runs them after each frame.
        for (int k = 0; k < frames; ++k) engine.Step(1.0 / 60);
        kit::MainThreadDispatcher::Drain();
    }
    // Tests the condition before the first frame, so nothing is stepped when it already holds. The
    // default limit of 5000 frames is about 83 seconds of game time.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 5000) {
        for (int k = 0; k < maxFrames && !done(); ++k) Step();
        return done();
    }
    bool Ready() {
        return RunUntil([this] { return stage.controller->IsReady() && !stage.board->AnyInFlight(); });
    }

    engine::GameObject* Canvas() {
        for (engine::GameObject* root : engine.RootObjects())
            if (root->Name() == "Canvas") return root;
        return nullptr;
    }
    engine::GameObject* Node(const std::string& name) { return Find(Canvas(), name); }
    bool Shown(const std::string& name) {
        engine::GameObject* o = Node(name);
        return o && o->ActiveInHierarchy();
    }
    // A press and release on the middle of the named node; false when it is not shown.
    bool Click(const std::string& name) { return Click(Node(name)); }
    bool Click(engine::GameObject* o) {
        if (!o || !o->ActiveInHierarchy()) return false;
        auto corners = engine::RectTransform::Ensure(*o).GetWorldCorners();
        // Corners 0 and 2 are opposite, so their average is the centre.
        float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
        auto& input = engine::UiSystem::Of(engine).GetInput();
        // World y grows upwards and pointer y downwards: at height 1920 a centre at y 100 is
        // pressed at 1820.
        input.PushPointerDown(0, x, _height - y);
        // The press and the release get a frame each, so a click costs two frames.
        Step();
        input.PushPointerUp(0, x, _height - y);
        Step();
        return true;
    }
    void Back() {
        engine::UiSystem::Of(engine).GetInput().PushKeyDown(engine::KeyCode::Escape);
        Step();
        engine::UiSystem::Of(engine).GetInput().PushKeyUp(engine::KeyCode::Escape);
        Step();
    }

    // Plays the deal in play through its solution, as automated play does.
    void PlayToTheEnd() {
        // This only attaches the player; the cards move as the test steps on.
        auto* autoplay = stage.controller->GetGameObject().AddComponent<session::Autoplay>();
        autoplay->Setup(*stage.controller, *stage.board, session::AutoplayOptions{true, -1}, [](const std::string&) {});
    }

    ~HudRun() {
        // Detached here, while the engine and the other members still exist.
        if (renderer) renderer->Detach();
    }

private:
    int _width, _height;
};

} // namespace screens::testing

// The scenes in build order. Build index 0 is the first scene (its loader loads build index 1);
// the objects of each scene are added here by the folders that own them.

#include "app/App.h"
#include "app/GameServices.h"
#include "ads/AdNetworksManager.h"
#include "app/PlatformServices.h"
#include "app/MetaWiring.h"
#include "app/Splash.h"
#include "game/screens/GameHud.h"
#include "game/session/GameProgress.h"
#include "game/session/StageScene.h"
#include "studio_sdk/assets/StudioAssets.h"

#include <chrono>

namespace app {

namespace {

// The HUD's rewarded videos come from the ads facade.
class FacadeRewardedVideo final : public screens::IRewardedVideo {
public:
    void ShowRewardedVideo(std::function<void(bool)> done) override {
        ads::AdNetworksManager::ShowRewardedVideo(std::move(done));
    }
};

// The first scene: the profile start-up (settings, player name, calendar date, launch count), then
// the loader, which brings up the game scene once the services are settled.
class ProfileStartup : public engine::Component {
protected:
    void Awake() override {
        session::GameProgress::InitAll();
        session::RateUsCounters::CountLaunch();
    }
};

} // namespace

void RegisterScenes(engine::Engine& engine, const AppOptions& options) {
    const bool autoplay = options.autoplay || options.autoplaySteps >= 0;
    engine.AddScene("Splash", [autoplay](engine::Engine& e) {
        e.CreateObject("ProfileStartup")->AddComponent<ProfileStartup>();
        Splash* splash = BuildSplash(e);
        splash->remoteGameConfig = norrel::StudioAssets::Shared().GameConfig();
        // An automated game starts once the platform client has its status (at most 10 s of the wall
        // clock: a headless run's frames outrun the network), so the platform hears of the whole
        // game; not when the connectivity checker finds the platform unreachable.
        if (autoplay) {
            splash->holdLoadUntil = [] { return IsPlatformReady() || IsPlatformUnreachable(); };
            splash->holdClock = [] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            };
        }
    });
    engine.AddScene(session::kStageScene, [options](engine::Engine& e) {
        session::StageOptions stage;
        stage.services = GameServices();
        if (options.draw == 1 || options.draw == 3) stage.game.isOneCardSet = options.draw == 1;
        if (options.deal >= 0) stage.game.dealIndex = options.deal;
        stage.autoplay.enabled = options.autoplay || options.autoplaySteps >= 0;
        stage.autoplay.steps = options.autoplaySteps;
        // Headless without a screenshot draws nothing: the card art is not painted.
        stage.paintArt = !options.headless || !options.screenshot.empty();
        stage.makeHud = [services = stage.services](engine::GameObject* canvas, session::GameController* controller) {
            auto* hud = canvas->AddComponent<screens::GameHud>();
            screens::HudServices hudServices;
            hudServices.humanCheck = services.humanCheck;
            hudServices.ads = services.ads;
            static FacadeRewardedVideo rewarded;
            hudServices.rewarded = &rewarded;
            hud->Build(canvas, controller, hudServices);
            return static_cast<session::IGameHud*>(hud);
        };
        session::BuildStage(e, stage);
        AddBoosterToStage(e);
    });
}

} // namespace app

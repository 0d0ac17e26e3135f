#include "app/App.h"
#include "app/GateWiring.h"

#include <atomic>
#include <csignal>
#include <ostream>

#include "app/AdsWiring.h"
#include "app/DemoScene.h"
#include "app/MetaWiring.h"
#include "app/StudioWiring.h"
#include "app/PlatformServices.h"
#include "engine/audio/Audio.h"
#include "engine/core/Paths.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/NativeDialogPresenter.h"
#include "engine/net/Reachability.h"
#include "engine/net/SharedHttpClient.h"
#include "game/session/Autoplay.h"
#include "kit/settings/HttpClientSettings.h"
#include "kit/startup/AppInit.h"

namespace app {
namespace {
std::atomic<bool> g_stopRequested{false};

extern "C" void RequestStop(int) {
    g_stopRequested = true;
}
} // namespace

const std::vector<std::string>& RequiredAssets() {
    static const std::vector<std::string> assets{"Configs"};
    return assets;
}

int Run(const AppOptions& options, const BackendFactory& backends, std::ostream& err) {
    if (!options.assetsDir.empty()) engine::Paths::SetAssetsDir(options.assetsDir);
    engine::Engine engine;
    // The HTTP client hands its completions to this engine's frame loop; it goes before the engine.
    engine::SharedHttpClient http(engine);
    engine::SetNetworkReachability(options.offline ? engine::NetworkReachability::NotReachable
                                                   : engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    for (const std::string& name : RequiredAssets()) {
        std::string error;
        if (!engine.GetResources().LoadText(name, &error)) {
            err << "klondike: " << error << "\n";
            return 2;
        }
    }

    http.Client().SetLimits(kit::HttpClientSettings::i().Limits());
    WireStudioSdk(err);

    // The phone this desktop stands in for: safe area, model, installed apps ... (data folder).
    std::string deviceError;
    if (!engine::DeviceSettings::ApplyFile(engine::DeviceSettings::DefaultFile(), &deviceError))
        err << "klondike: " << deviceError << " (device.json ignored)\n";

    WireGates();
    InstallAdSdks(options.headless, err);
    WireMetaAds();
    kit::AppInit::SetServiceTable(ServiceTable());
    std::string error;
    if (!kit::AppInit::InitializeServices(&error)) {
        err << "klondike: start-up failed: " << error << "\n";
        return 2;
    }
    WirePlatform();

    std::unique_ptr<AppBackend> backend = backends ? backends(engine, &error) : nullptr;
    if (backends && !backend) {
        err << "klondike: " << error << "\n";
        return 1;
    }

    // Ctrl+C and a polite kill end the run like closing the window, so quit hooks still run.
    g_stopRequested = false;
    auto previousInt = std::signal(SIGINT, RequestStop);
    auto previousTerm = std::signal(SIGTERM, RequestStop);
    engine.AddHook(engine::FramePhase::Input, [&engine] {
        if (g_stopRequested) engine.Quit();
    });

    // Native alert dialogs are drawn in the window by the game itself.
    engine::NativeDialogPresenter nativeDialogs(engine);
    // So are the test ads of the mediation SDK's stand-in.
    AdsPresenter adsPresenter(engine);
    // Sending the app to the background (the back key on the root screen) ends the desktop run.
    engine::AndroidActivity::SetMoveTaskToBackHandler([&engine] { engine.Quit(); });

    // Clips played without a sound device run out in real time, as they would on one.
    engine.AddHook(engine::FramePhase::Update,
                   [&engine] { engine::Audio::Default().Backend().Advance(engine.GetClock().UnscaledDeltaTime()); });

    RegisterScenes(engine, options);
    session::Autoplay::ResetExitCode();
    if (options.demo)
        engine.LoadScene(demo::AddDemoScene(engine));
    else
        engine.LoadScene(0);

    engine::RunOptions run;
    run.maxFrames = options.frames;
    // A headless screenshot needs an end: a few frames let layout, tweens and particles run.
    if (options.headless && !options.screenshot.empty() && run.maxFrames < 0) run.maxFrames = 30;
    run.targetFps = options.fps > 0 ? options.fps : 60;
    if (options.headless) run.fixedDelta = 1.0 / run.targetFps;
    engine.Run(run);
    // An automated game ends once the platform has answered the scores and events it sent.
    if (options.autoplay) DrainPlatform(engine, run.fixedDelta);
    engine.Quit();
    engine::AndroidActivity::SetMoveTaskToBackHandler({});

    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    int code = session::Autoplay::LastExitCode() >= 0 ? session::Autoplay::LastExitCode() : 0;
    if (!options.screenshot.empty() && !(backend && backend->SaveScreenshot(options.screenshot))) {
        err << "klondike: cannot save the screenshot " << options.screenshot << "\n";
        code = 1;
    }
    backend.reset();
    return code;
}

} // namespace app

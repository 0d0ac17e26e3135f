#pragma once

// Remote configuration as a run of the app has it: the Firebase stand-in serving a JSON file of
// remote values, and the two services that fetch them. Seconds(n) steps the engine.

#include "engine/core/Engine.h"
#include "kit/remote/FirebaseInitializer.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "sdk/firebase/StandIn.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kittest {

class RemoteConfigRun {
public:
    RemoteConfigRun(engine::Engine& engine, const std::filesystem::path& folder, const std::string& remoteJson)
        : _engine(engine) {
        kit::FirebaseInitializer::Reset();
        kit::FirebaseRemoteConfigController::Reset();
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "remote.json", std::ios::trunc) << remoteJson;
        sdk::firebase::StandInSettings settings;
        settings.remoteConfigFile = folder / "remote.json";
        settings.fetchDelaySeconds = 0.5;
        settings.dataFolder = folder;
        sdk::firebase::Firebase::Install(std::make_unique<sdk::firebase::StandIn>(settings));
        _hook = engine.AddHook(engine::FramePhase::Update, [this] {
            _initializer.Tick();
            kit::MainThreadDispatcher::Drain();
        });
    }
    ~RemoteConfigRun() {
        _engine.RemoveHook(engine::FramePhase::Update, _hook);
        sdk::firebase::Firebase::Install(nullptr);
        kit::FirebaseInitializer::Reset();
        kit::FirebaseRemoteConfigController::Reset();
    }
    // Starts the fetch and steps until remote configuration is updated.
    bool FetchNow() {
        _initializer.StartService();
        _remoteConfig.StartService();
        for (int i = 0; i < 200 && !kit::FirebaseRemoteConfigController::IsUpdated(); ++i) _engine.Step(0.05);
        return kit::FirebaseRemoteConfigController::IsUpdated();
    }

private:
    engine::Engine& _engine;
    kit::FirebaseInitializer _initializer;
    kit::FirebaseRemoteConfigController _remoteConfig;
    engine::CallbackId _hook;
};

} // namespace kittest

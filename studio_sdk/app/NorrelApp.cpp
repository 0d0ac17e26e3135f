/*
 * Carries the app from the boot scene to its first real scene, and also parses the boot settings
 * and drives a timed progress bar. Start runs Initialize, which polls the services, sets up
 * tracker and remote configuration and calls Load; LoadRoutine then waits out the app-open ad and
 * lets InitialScene pick and load a scene. SetupSingleton must run before that choice, which
 * dereferences isFirstLaunch.
 */
#include "studio_sdk/app/NorrelApp.h"

#include <algorithm>

#include "engine/json/Json.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"
#include "studio_sdk/services/StudioServices.h"
#include "studio_sdk/tracker/NorrelEventTracker.h"
#include "studio_sdk/utils/Collections.h"

namespace norrel {

std::optional<NorrelAppSettings> NorrelAppSettings::FromJson(std::string_view json) {
    const auto parsed = engine::ParseJson(json, "the app settings");
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const nlohmann::json& root = *parsed;
    NorrelAppSettings s;
    // A field of the wrong JSON type is passed over like a missing one: "maxConsentWaitTime": "8"
    // is a string, so the default 5 stays.
    auto text = [&](const char* name, std::string& field) {
        if (auto it = root.find(name); it != root.end() && it->is_string()) field = it->get<std::string>();
    };
    auto number = [&](const char* name, float& field) {
        if (auto it = root.find(name); it != root.end() && it->is_number()) field = it->get<float>();
    };
    text("forcedSkin", s.forcedSkin);
    number("maxConsentWaitTime", s.maxConsentWaitTime);
    number("maxRemoteConfigWaitTime", s.maxRemoteConfigWaitTime);
    number("maxTavrixRemoteConfigWaitTime", s.maxTavrixRemoteConfigWaitTime);
    number("delayBeforeInitialSceneLoading", s.delayBeforeInitialSceneLoading);
    text("defaultSceneName", s.defaultSceneName);
    text("defaultSceneNameForFirstLaunch", s.defaultSceneNameForFirstLaunch);
    if (auto it = root.find("skins"); it != root.end() && it->is_array())
        for (const auto& item : *it) {
            if (!item.is_object()) continue;
            SkinDesc skin;
            skin.id = item.value("id", std::string());
            skin.sceneName = item.value("sceneName", std::string());
            skin.sceneNameForFirstLaunch = item.value("sceneNameForFirstLaunch", std::string());
            s.skins.push_back(std::move(skin));
        }
    return s;
}

void NorrelApp::SetupSingleton() {
    isFirstLaunch = std::make_unique<PlayerPrefsCachedVariableBool>("NorrelApp.is_first_launch", true);
}

void NorrelApp::Start() {
    StartRoutine(Initialize());
}

void NorrelApp::Load() {
    kit::Coroutines::StartRoutine(LoadRoutine());
}

engine::Routine NorrelApp::Initialize() {
    engine::Engine& engine = GetEngine();
    // The service is looked up anew each frame, so one registered late is still noticed; with none
    // at all the wait runs its full time. Consent that is already set costs no frame.
    float waited = 0;
    while (true) {
        IConsentService* consent = StudioServices::Consent();
        if ((consent && consent->IsConsentSet()) || waited >= settings.maxConsentWaitTime) break;
        co_await engine::NextFrame();
        waited += static_cast<float>(engine.DeltaTime());
    }
    // Counting from 0 again gives this wait its own allowance: with the defaults the three waits
    // can add up to 5 + 5 + 10 = 20 seconds.
    waited = 0;
    while (!kit::FirebaseRemoteConfigController::IsUpdated() && waited < settings.maxRemoteConfigWaitTime) {
        co_await engine::NextFrame();
        waited += static_cast<float>(engine.DeltaTime());
    }
    kit::WaitUntilWithTimeout platformVariables(
        [] {
            IPlatformRemoteVariables* variables = StudioServices::PlatformRemoteVariables();
            return variables && variables->IsInitialized();
        },
        settings.maxTavrixRemoteConfigWaitTime);
    co_await platformVariables;

    NorrelEventTracker::Init();
    // Has to come before Load, because GetSceneNameFromSkin reads the skin through
    // remoteGameConfig.
    RemoteGameConfig::Init(remoteGameConfig, StudioServices::PlatformOverrides());
    Load();
    if (IPlatformClient* client = StudioServices::PlatformClient())
        client->ExecuteWhenInited([client] { NorrelEventTracker::SetTXUserId(client->UserId()); });
}

engine::Routine NorrelApp::LoadRoutine() {
    if (IAppOpenAds* ads = StudioServices::AppOpenAds(); ads && ads->Enabled()) {
        engine::WaitWhile coldStart([ads] { return ads->IsWaitingColdStart(); });
        co_await coldStart;
        // The ad may need a moment to appear after the cold-start wait ends. IsShowing decides
        // just once, after these 0.3 seconds; an ad that comes up later no longer holds back the
        // scene.
        co_await engine::WaitSeconds(0.3);
        if (ads->IsShowing()) {
            engine::WaitWhile showing([ads] { return ads->IsShowing(); });
            co_await showing;
        }
    }
    co_await engine::WaitSeconds(settings.delayBeforeInitialSceneLoading);
    co_await InitialScene();
    NorrelEventTracker::GameLoaded();
}

engine::Routine NorrelApp::InitialScene() {
    engine::Engine* engine = engine::Engine::Current();
    // A scene other than the one at index 0 is left as it is; LoadRoutine still goes on to report
    // the game as loaded.
    if (!engine || engine->ActiveSceneIndex() != 0) co_return;
    std::string name;
    if (!settings.skins.empty()) {
        name = GetSceneNameFromSkin();
    } else if (settings.defaultSceneName.empty()) {
        logger.LogWarning("No scenes to load: 'skins' is empty and 'defaultSceneNameToLoad' is null or empty.");
        co_return;
    } else if (isFirstLaunch->Value() && !settings.defaultSceneNameForFirstLaunch.empty()) {
        // Cleared before the load starts, so the first launch is used up even if that load fails.
        // Without a first-launch scene the flag stays true.
        isFirstLaunch->Set(false);
        name = settings.defaultSceneNameForFirstLaunch;
    } else {
        name = settings.defaultSceneName;
    }
    co_await LoadSceneByName(name);
}

std::string NorrelApp::GetSceneNameFromSkin() {
    std::string skinId;
    // The default name means "not forced", so it cannot override a remote skin.
    if (settings.forcedSkin != DEFAULT_SKIN_NAME && runningInEditor)
        skinId = settings.forcedSkin;
    else if (remoteGameConfig)
        skinId = remoteGameConfig->GetValue<std::string>(SKIN_NAME_VARIABLE, DEFAULT_SKIN_NAME);
    else
        skinId = DEFAULT_SKIN_NAME;
    // An unknown id falls back to the first entry, which makes the order of the list matter: with
    // skins "a" and "b" and a remote value "c", "a" is used.
    const SkinDesc* skin = FindOrNull(&settings.skins, [&](const SkinDesc& s) { return s.id == skinId; });
    if (!skin) skin = settings.skins.empty() ? nullptr : &settings.skins.front();
    if (!skin) return {};
    if (isFirstLaunch->Value() && !skin->sceneNameForFirstLaunch.empty()) {
        isFirstLaunch->Set(false);
        return skin->sceneNameForFirstLaunch;
    }
    return skin->sceneName;
}

// The name is taken by value so that it lives in the coroutine's frame: the wait below refers to
// it across frames, when the caller's string may be gone. That wait has no time limit.
engine::Routine NorrelApp::LoadSceneByName(std::string sceneName, bool /*isDefault*/) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine || !engine->LoadScene(sceneName)) {
        logger.LogError("Failed to start loading scene: " + sceneName);
        co_return;
    }
    engine::WaitUntil loaded([engine, &sceneName] { return engine->ActiveSceneName() == sceneName; });
    co_await loaded;
}

void FakeLoadingBar::FixedUpdate() {
    // Ends the updates once the time is reached, and keeps a maximum of 0 from ever reaching the
    // division. With 10 seconds and a step of 0.02 each update adds 0.002; a last step to 10.01 is
    // capped to 1.
    if (elapsedTime >= maxExpectedLoadingTime) return;
    elapsedTime += static_cast<float>(GetEngine().GetClock().FixedDeltaTime());
    onProgressUpdate.Raise(std::min(elapsedTime / maxExpectedLoadingTime, 1.0f));
}

} // namespace norrel

#pragma once

// The studio SDK's boot component for the first scene: it waits, each wait bounded, for consent,
// Firebase remote configuration and the platform's remote variables; starts the analytics tracker
// and the remote game configuration; hands the platform user id to the tracker once the platform
// client is ready; waits for the cold-start app-open ad; then loads the first real scene, chosen by
// the remote skin ("skin_name") with a one-time first-launch scene, and reports that the game has
// loaded. Its settings are scene data (assets "Studio/NorrelApp").

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "kit/startup/SingletonMono.h"
#include "studio_sdk/remote/RemoteGameConfig.h"
#include "studio_sdk/utils/NorrelLogger.h"
#include "studio_sdk/utils/PlayerPrefsCachedVariable.h"

namespace norrel {

struct SkinDesc {
    std::string id;
    std::string sceneName;
    std::string sceneNameForFirstLaunch;
};

// The loader's scene settings.
struct NorrelAppSettings {
    std::string forcedSkin = "default";
    float maxConsentWaitTime = 5;
    float maxRemoteConfigWaitTime = 5;
    float maxTavrixRemoteConfigWaitTime = 10;
    std::vector<SkinDesc> skins;
    std::string defaultSceneName;
    std::string defaultSceneNameForFirstLaunch;
    float delayBeforeInitialSceneLoading = 0.5f;

    // Fields as above; missing ones keep their defaults. No value for text that is not a JSON object.
    static std::optional<NorrelAppSettings> FromJson(std::string_view json);
};

class NorrelApp : public kit::SingletonMono<NorrelApp> {
public:
    static constexpr const char* DEFAULT_SKIN_NAME = "default";
    static constexpr const char* SKIN_NAME_VARIABLE = "skin_name";

    ModuleLogger logger{"App"};
    RemoteGameConfig* remoteGameConfig = nullptr;
    NorrelAppSettings settings;
    // A development run: only then does forcedSkin apply.
    bool runningInEditor = false;

    // Starts the load routine on the kit's routine host.
    void Load();
    // The scene of the current skin; takes the first launch when that skin has a first-launch scene.
    std::string GetSceneNameFromSkin();
    engine::Routine LoadSceneByName(std::string sceneName, bool isDefault = false);

    bool IsFirstLaunch() const { return isFirstLaunch && isFirstLaunch->Value(); }

protected:
    void SetupSingleton() override;
    void Start() override;

private:
    engine::Routine Initialize();
    engine::Routine LoadRoutine();
    engine::Routine InitialScene();

    std::unique_ptr<PlayerPrefsCachedVariableBool> isFirstLaunch;
};

// Drives a progress bar over a fixed expected time, one update per fixed step, the last one exactly 1.
class FakeLoadingBar : public engine::Component {
public:
    engine::Event<float> onProgressUpdate{"FakeLoadingBar.onProgressUpdate"};
    float maxExpectedLoadingTime = 10;
    float elapsedTime = 0;

protected:
    void FixedUpdate() override;
};

} // namespace norrel

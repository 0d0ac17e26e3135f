#pragma once

// The studio's authored data, read from the assets folder:
//   "Studio/SharedAssets"     the framework's variable and event assets, with their values
//   "Studio/RemoteGameConfig" the remote game configuration's binding lists (remote key to variable)
//   "Studio/UiClicks"         the click names reported for the game's controls
//   "Studio/NorrelApp"        the studio loader's skins, scenes and wait bounds
// The registry owns the assets; scenes and code find them by name. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/shared_assets/SharedAssets.h"
#include "studio_sdk/app/NorrelApp.h"
#include "studio_sdk/remote/RemoteGameConfig.h"

namespace norrel {

// The SDK's names for the framework's event asset.
using GameEventBase = engine::GameEvent;
using GameEvent = engine::GameEvent;

class StudioAssets {
public:
    // The assets the app reads at start-up (empty until LoadFromResources).
    static StudioAssets& Shared();

    // Reads the resources; a missing click list or loader setting is no error. False, with a message naming
    // the resource and the fault, when an asset list or the binding list is missing or malformed;
    // what loaded before the fault stays.
    bool LoadFromResources(const engine::Resources& resources, std::string* error = nullptr);

    // {"variables": [{"name", "type": "bool|int|float|string", "value", "readOnly", "min", "max"}],
    //  "events": [{"name", "type": "void|bool|int|float|string"}]}
    bool LoadAssets(std::string_view json, std::string* error = nullptr);
    // {"floatVariables"|"stringVariables"|"intVariables"|"booleanVariables": [{"name", "variable"}]};
    // each variable must be an asset of the list's type. Loads (enables) the configuration.
    bool LoadRemoteGameConfig(std::string_view json, std::string* error = nullptr);
    // {"clicks": {"control": "ui name"}}
    bool LoadClickNames(std::string_view json, std::string* error = nullptr);

    template <typename T>
    engine::Variable<T>* FindVariable(std::string_view name) const {
        auto it = _assets.find(name);
        return it == _assets.end() ? nullptr : dynamic_cast<engine::Variable<T>*>(it->second.get());
    }
    // An event asset of any kind (variables are events too).
    engine::GameEvent* FindEvent(std::string_view name) const;
    template <typename T>
    engine::TypedGameEvent<T>* FindTypedEvent(std::string_view name) const {
        return dynamic_cast<engine::TypedGameEvent<T>*>(FindEvent(name));
    }
    // The remote game configuration, or nullptr when none is authored.
    RemoteGameConfig* GameConfig() const { return _gameConfig.get(); }
    // The studio loader's settings (its defaults when none are authored).
    const NorrelAppSettings& LoaderSettings() const { return _loaderSettings; }
    // The click name of a control; the control's own name when none is authored.
    std::string ClickName(std::string_view control) const;

    void Clear();

private:
    std::map<std::string, std::unique_ptr<engine::GameEvent>, std::less<>> _assets;
    std::unique_ptr<RemoteGameConfig> _gameConfig;
    std::map<std::string, std::string, std::less<>> _clickNames;
    NorrelAppSettings _loaderSettings;
};

} // namespace norrel

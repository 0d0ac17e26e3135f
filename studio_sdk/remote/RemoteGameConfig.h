#pragma once

// The remote game configuration: an asset that binds remote keys to variable assets (float, text,
// integer, boolean) and fills them with tuned values. After Init a key takes, in this order of
// strength, the platform's remote variable of that name (an override), the value of Firebase Remote
// Config (remote, else its in-app default); before Init, and for a key that has neither, the value
// the previous run stored under "Gamec_" + key, else the variable's own value. Every value read after
// Init is stored for the next run (without a save of the store). Main thread only.
//
//   RemoteGameConfig::Init(config, overrides);          // once per load of the asset
//   config->AddListener([] { ... });                    // at once when already initialised
//   config->GetValue<std::string>("skin_name", "default");

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/shared_assets/SharedAssets.h"

namespace norrel {

// A platform override: a flag, a whole number, a number with a fraction, a text, or nothing.
using RemoteValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using RemoteOverrides = std::map<std::string, RemoteValue>;

// The text form of a value (empty for nothing), as reports show it.
std::string RemoteValueText(const RemoteValue& value);

struct RemoteVariableDesc {
    std::string name;
    const std::string& Name() const { return name; }
};

template <typename T>
struct TypedRemoteVariableDesc : RemoteVariableDesc {
    engine::Variable<T>* variable = nullptr;
    engine::Variable<T>* Variable() const { return variable; }
};

using FloatRemoteVariableDesc = TypedRemoteVariableDesc<float>;
using StringRemoteVariableDesc = TypedRemoteVariableDesc<std::string>;
using IntRemoteVariableDesc = TypedRemoteVariableDesc<int>;
using RemoteBooleanVariableDesc = TypedRemoteVariableDesc<bool>;

template <typename T>
concept RemoteConfigType =
    std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string> || std::is_same_v<T, bool>;

class RemoteGameConfig : public engine::SharedAsset {
public:
    using engine::SharedAsset::SharedAsset;

    // The asset's binding lists, made where the asset is authored.
    std::vector<FloatRemoteVariableDesc> floatVariables;
    std::vector<StringRemoteVariableDesc> stringVariables;
    std::vector<IntRemoteVariableDesc> intVariables;
    std::vector<RemoteBooleanVariableDesc> booleanVariables;

    // The engine loads (enables) the asset: not initialised, every binding takes its stored value.
    void Load();
    // The engine unloads it: a later Load starts over.
    void Unload() { _initialized = false; }

    // Once per load: keeps the overrides, reads every binding, then raises the changed event.
    void Init(const RemoteOverrides& overrides);
    static void Init(RemoteGameConfig* config, const RemoteOverrides& overrides) {
        if (config) config->Init(overrides);
    }
    bool IsInitialized() const { return _initialized; }
    const RemoteOverrides& overridedValues() const { return _overrides; }

    // Adds a listener of the changed event; when already initialised it also runs at once.
    engine::CallbackId AddListener(std::function<void()> callback);
    void RemoveListener(const engine::CallbackId& id) { _changed.Remove(id); }

    // One typed read of a key by the rules above.
    template <RemoteConfigType T>
    T GetValue(const std::string& key, const T& defaultValue) {
        return ReadValue<T>(key, defaultValue, "[GetValue] ");
    }

private:
    template <RemoteConfigType T>
    T ReadValue(const std::string& key, const T& defaultValue, const char* phase);
    template <RemoteConfigType T>
    std::optional<T> TryParseOverride(const std::string& key) const;
    template <RemoteConfigType T>
    void ReadList(std::vector<TypedRemoteVariableDesc<T>>& list, const char* phase);
    void ReadValues(const char* phase);
    static void LogError(const std::string& message);

    bool _initialized = false;
    engine::Event<> _changed{"RemoteGameConfig.changed"};
    RemoteOverrides _overrides;
};

} // namespace norrel

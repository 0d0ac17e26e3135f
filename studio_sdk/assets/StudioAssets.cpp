/*
 * Turns the studio's JSON texts into live objects: variables and events in one map by name, the
 * remote game configuration bound to those variables, the loader settings and the click names.
 * LoadFromResources runs the steps in the order they depend on each other, since a binding is
 * resolved by looking up a variable that LoadAssets has already stored. The first error ends the
 * load with false and a reason, and what earlier steps stored stays in place.
 */
#include "studio_sdk/assets/StudioAssets.h"

#include "engine/json/Json.h"

namespace norrel {

using Json = nlohmann::json;

namespace {

// Returns false in every case, so that a caller can report and leave in one statement; a null
// error just drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::optional<Json> ParseObject(std::string_view text, const char* what, std::string* error) {
    std::optional<Json> parsed = engine::ParseJson(text, what, error);
    if (!parsed) return std::nullopt;
    if (!parsed->is_object()) {
        Fail(error, std::string(what) + ": not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

// A missing value is no error and leaves out as the caller set it. The type must fit without
// conversion: an int refuses 2.5 and also 3.0, a float accepts 3, and a bool refuses 1.
template <typename T>
bool ReadValue(const Json& item, T& out) {
    auto it = item.find("value");
    if (it == item.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
    } else if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return false;
    } else {
        if (!it->is_number()) return false;
    }
    out = it->get<T>();
    return true;
}

template <typename T>
std::unique_ptr<engine::GameEvent> MakeVariable(const std::string& name, const Json& item, std::string* error) {
    T value{};
    if (!ReadValue(item, value)) {
        Fail(error, "variable '" + name + "': the value does not fit its type");
        return nullptr;
    }
    auto variable = std::make_unique<engine::Variable<T>>(name, value);
    // bool counts as arithmetic in C++, hence the extra test. The range needs both bounds as
    // numbers; a min without a max is ignored. Bounds are converted to T, so an int variable with
    // a min of 0.5 gets 0.
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        if (item.contains("min") && item.contains("max") && item["min"].is_number() && item["max"].is_number())
            variable->SetClamp(item["min"].get<T>(), item["max"].get<T>());
    }
    variable->SetReadOnly(item.value("readOnly", false));
    return variable;
}

// A missing list is valid and binds nothing, while one bad entry fails the whole list. Entries
// read before it remain in out, so the caller has to discard out on failure.
template <typename T>
bool ReadBindings(const Json& root, const char* list, const StudioAssets& assets,
                  std::vector<TypedRemoteVariableDesc<T>>& out, std::string* error) {
    auto it = root.find(list);
    if (it == root.end()) return true;
    if (!it->is_array()) return Fail(error, std::string("RemoteGameConfig: ") + list + " is not a list");
    for (const Json& item : *it) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("variable") ||
            !item["variable"].is_string())
            return Fail(error, std::string("RemoteGameConfig: an entry of ") + list + " needs a name and a variable");
        TypedRemoteVariableDesc<T> binding;
        binding.name = item["name"].get<std::string>();
        // The lookup is by name and type: an int variable listed under floatVariables is refused
        // just like an unknown name.
        binding.variable = assets.FindVariable<T>(item["variable"].get<std::string>());
        if (!binding.variable)
            return Fail(error, "RemoteGameConfig: '" + binding.name + "' names no variable '" +
                                   item["variable"].get<std::string>() + "' of the list's type");
        out.push_back(std::move(binding));
    }
    return true;
}

} // namespace

StudioAssets& StudioAssets::Shared() {
    static StudioAssets assets;
    return assets;
}

// The shared assets and the remote game configuration are required. The loader settings and click
// names may be missing, which leaves those members unchanged, but a text that is present and is
// not a JSON object fails the load.
bool StudioAssets::LoadFromResources(const engine::Resources& resources, std::string* error) {
    std::string why;
    auto assets = resources.LoadText("Studio/SharedAssets", &why);
    if (!assets) return Fail(error, why);
    if (!LoadAssets(assets->text, error)) return false;
    auto config = resources.LoadText("Studio/RemoteGameConfig", &why);
    if (!config) return Fail(error, why);
    if (!LoadRemoteGameConfig(config->text, error)) return false;
    if (auto loader = resources.LoadText("Studio/NorrelApp")) {
        auto settings = NorrelAppSettings::FromJson(loader->text);
        if (!settings) return Fail(error, "NorrelApp: not a JSON object");
        _loaderSettings = std::move(*settings);
    }
    if (auto clicks = resources.LoadText("Studio/UiClicks")) return LoadClickNames(clicks->text, error);
    return true;
}

bool StudioAssets::LoadAssets(std::string_view json, std::string* error) {
    auto root = ParseObject(json, "SharedAssets", error);
    if (!root) return false;
    if (auto it = root->find("variables"); it != root->end()) {
        if (!it->is_array()) return Fail(error, "SharedAssets: variables is not a list");
        for (const Json& item : *it) {
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
                return Fail(error, "SharedAssets: a variable needs a name");
            std::string name = item["name"].get<std::string>();
            // A variable has to state its type, as an empty one ends in the unknown-type error
            // below; an event without a type becomes a void event.
            std::string type = item.value("type", std::string());
            std::unique_ptr<engine::GameEvent> made;
            if (type == "bool")
                made = MakeVariable<bool>(name, item, error);
            else if (type == "int")
                made = MakeVariable<int>(name, item, error);
            else if (type == "float")
                made = MakeVariable<float>(name, item, error);
            else if (type == "string")
                made = MakeVariable<std::string>(name, item, error);
            else
                return Fail(error, "variable '" + name + "': unknown type '" + type + "'");
            // MakeVariable has already written the reason to error.
            if (!made) return false;
            // A repeated name replaces the earlier object and destroys it, so pointers to that
            // object must not be kept across another load. Events share this map: an event named
            // like a variable takes the variable's place.
            _assets[name] = std::move(made);
        }
    }
    if (auto it = root->find("events"); it != root->end()) {
        if (!it->is_array()) return Fail(error, "SharedAssets: events is not a list");
        for (const Json& item : *it) {
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
                return Fail(error, "SharedAssets: an event needs a name");
            std::string name = item["name"].get<std::string>();
            std::string type = item.value("type", std::string("void"));
            std::unique_ptr<engine::GameEvent> made;
            if (type == "void")
                made = std::make_unique<engine::GameEvent>(name);
            else if (type == "bool")
                made = std::make_unique<engine::BoolGameEvent>(name);
            else if (type == "int")
                made = std::make_unique<engine::IntGameEvent>(name);
            else if (type == "float")
                made = std::make_unique<engine::FloatGameEvent>(name);
            else if (type == "string")
                made = std::make_unique<engine::StringGameEvent>(name);
            else
                return Fail(error, "event '" + name + "': unknown type '" + type + "'");
            _assets[name] = std::move(made);
        }
    }
    return true;
}

bool StudioAssets::LoadRemoteGameConfig(std::string_view json, std::string* error) {
    auto root = ParseObject(json, "RemoteGameConfig", error);
    if (!root) return false;
    // Filled on the side and stored only once all four lists have resolved, so a failed read
    // leaves the previous configuration in use. The chain stops at the first failing list, and
    // error describes that one.
    auto config = std::make_unique<RemoteGameConfig>("RemoteGameConfig");
    if (!ReadBindings(*root, "floatVariables", *this, config->floatVariables, error) ||
        !ReadBindings(*root, "stringVariables", *this, config->stringVariables, error) ||
        !ReadBindings(*root, "intVariables", *this, config->intVariables, error) ||
        !ReadBindings(*root, "booleanVariables", *this, config->booleanVariables, error))
        return false;
    _gameConfig = std::move(config);
    _gameConfig->Load();
    return true;
}

bool StudioAssets::LoadClickNames(std::string_view json, std::string* error) {
    auto root = ParseObject(json, "UiClicks", error);
    if (!root) return false;
    auto it = root->find("clicks");
    if (it == root->end()) return true;
    if (!it->is_object()) return Fail(error, "UiClicks: clicks is not an object");
    // Entries that are not strings are skipped without an error. Names add to those already
    // present, and a repeated control takes the newer name.
    for (auto entry = it->begin(); entry != it->end(); ++entry)
        if (entry.value().is_string()) _clickNames[entry.key()] = entry.value().get<std::string>();
    return true;
}

// Finds variables too, as they are stored as game events in the same map; an unknown name gives
// null. The object stays owned by the map.
engine::GameEvent* StudioAssets::FindEvent(std::string_view name) const {
    auto it = _assets.find(name);
    return it == _assets.end() ? nullptr : it->second.get();
}

// A control without an entry is reported under its own id: with {"btn_a": "shop"}, "btn_a" gives
// "shop" and "btn_b" stays "btn_b".
std::string StudioAssets::ClickName(std::string_view control) const {
    auto it = _clickNames.find(control);
    return it == _clickNames.end() ? std::string(control) : it->second;
}

// The configuration goes first because its bindings refer to variables that the map owns. Pointers
// handed out by FindEvent end here as well.
void StudioAssets::Clear() {
    _gameConfig.reset();
    _assets.clear();
    _clickNames.clear();
    _loaderSettings = {};
}

} // namespace norrel

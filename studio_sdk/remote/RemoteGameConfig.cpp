/*
 * Resolves each remote key to one typed value and pushes it into the bound variable. Load and Init
 * both walk the four binding lists through ReadValue; the _initialized flag alone decides whether
 * that read stops at the stored value or goes on to the overrides and Firebase. A value accepted
 * after Init is written back to PlayerPrefs, so the next Load starts from it. A value that cannot
 * be used falls through to the next weaker source, and the stored one is the last resort.
 */
#include "studio_sdk/remote/RemoteGameConfig.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/firebase/Firebase.h"
#include "studio_sdk/remote/RemoteValueParsing.h"

namespace norrel {

using engine::PlayerPrefs;

namespace {

// The prefix keeps these entries apart from others in the same store: "speed" is kept as
// "Gamec_speed".
std::string PrefsKey(const std::string& key) {
    return "Gamec_" + key;
}

// A boolean is kept as an integer, and any number above zero reads as true. WriteStored must use
// the same form for each type, or values from the previous run are lost.
template <typename T>
T ReadStored(const std::string& key, const T& defaultValue) {
    if constexpr (std::is_same_v<T, int>)
        return PlayerPrefs::GetInt(key, defaultValue);
    else if constexpr (std::is_same_v<T, float>)
        return PlayerPrefs::GetFloat(key, defaultValue);
    else if constexpr (std::is_same_v<T, std::string>)
        return PlayerPrefs::GetString(key, defaultValue);
    else
        return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) > 0;
}

template <typename T>
void WriteStored(const std::string& key, const T& value) {
    if constexpr (std::is_same_v<T, int>)
        PlayerPrefs::SetInt(key, value);
    else if constexpr (std::is_same_v<T, float>)
        PlayerPrefs::SetFloat(key, value);
    else if constexpr (std::is_same_v<T, std::string>)
        PlayerPrefs::SetString(key, value);
    else
        PlayerPrefs::SetInt(key, value ? 1 : 0);
}

template <typename T>
const char* KindName() {
    if constexpr (std::is_same_v<T, int>)
        return "an integer";
    else if constexpr (std::is_same_v<T, float>)
        return "a float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "a text";
    else
        return "a boolean";
}

// The remote text read by type; no value when it does not parse.
template <typename T>
std::optional<T> ParseRemote(const std::string& text) {
    if constexpr (std::is_same_v<T, int>) {
        return ParseInvariantInt(text);
    } else if constexpr (std::is_same_v<T, float>) {
        // Accepts a decimal comma, so "1,5" is read as 1.5. Text overrides do not get this
        // treatment in TryParseOverride.
        std::string dotted = text;
        for (char& c : dotted)
            if (c == ',') c = '.';
        return ParseInvariantFloat(dotted);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return text;
    } else {
        return ParseRemoteBool(text);
    }
}

} // namespace

std::string RemoteValueText(const RemoteValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            // Seventeen significant digits identify any finite double, so this text is the
            // fallback. It also serves NaN, which equals nothing and so never passes the
            // comparison in the loop.
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", d);
            // The shortest text that reads back as the same number.
            for (int precision = 1; precision <= 17; ++precision) {
                char shorter[64];
                std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
                // For 0.1 the first pass already gives "0.1", while the 17-digit form would show
                // 0.10000000000000001.
                if (std::strtod(shorter, nullptr) == d) return shorter;
            }
            return text;
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

template <RemoteConfigType T>
std::optional<T> RemoteGameConfig::TryParseOverride(const std::string& key) const {
    // An empty result means either no override or one that does not fit T; ReadValue treats both
    // alike and moves on to Firebase.
    auto it = _overrides.find(key);
    if (it == _overrides.end()) return std::nullopt;
    const RemoteValue& value = it->second;
    if (const auto* text = std::get_if<std::string>(&value)) {
        if constexpr (std::is_same_v<T, int>)
            return ParseInvariantInt(*text);
        else if constexpr (std::is_same_v<T, float>)
            return ParseInvariantFloat(*text);
        else if constexpr (std::is_same_v<T, std::string>)
            return *text;
        else
            return ParseOverrideBool(*text);
    }
    if constexpr (std::is_same_v<T, int>) {
        // A whole number outside the range of int is refused instead of being cut: 3000000000
        // gives no value. A double is not accepted for an integer key, even without a fraction.
        if (const auto* whole = std::get_if<std::int64_t>(&value))
            if (*whole >= std::numeric_limits<int>::min() && *whole <= std::numeric_limits<int>::max())
                return static_cast<int>(*whole);
    } else if constexpr (std::is_same_v<T, float>) {
        // The platform hands over numbers without a fraction as whole numbers; they are floats too.
        if (const auto* number = std::get_if<double>(&value)) return static_cast<float>(*number);
        if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<float>(*whole);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (const auto* flag = std::get_if<bool>(&value)) return *flag;
    }
    // Reached by an override that holds nothing or a type T does not take, such as a flag for an
    // integer key or a number for a text key. No error is logged for it.
    return std::nullopt;
}

template <RemoteConfigType T>
T RemoteGameConfig::ReadValue(const std::string& key, const T& defaultValue, const char* phase) {
    const std::string prefsKey = PrefsKey(key);
    // Read first because it is the result of each path below that finds nothing usable;
    // defaultValue comes back when nothing is stored.
    T stored = ReadStored<T>(prefsKey, defaultValue);
    if (!_initialized) return stored;

    if (std::optional<T> overridden = TryParseOverride<T>(key)) {
        // Storing the override lets the next run start with it, before its own Init has supplied
        // any.
        WriteStored(prefsKey, *overridden);
        return *overridden;
    }

    sdk::firebase::ConfigValue remote = sdk::firebase::Firebase::Get().RemoteConfig().GetValue(key);
    // A key with neither a remote nor an in-app value has nothing to say: the stored value stands.
    if (remote.Source() == sdk::firebase::ValueSource::StaticValue) return stored;
    std::optional<T> parsed = ParseRemote<T>(remote.StringValue());
    if (!parsed) {
        LogError(std::string(phase) + "the remote value of '" + key + "' is not " + KindName<T>() +
                 "; the key keeps its value");
        return stored;
    }
    // Written only after a successful parse, so a malformed remote text never replaces a good
    // stored value.
    WriteStored(prefsKey, *parsed);
    return *parsed;
}

template <RemoteConfigType T>
void RemoteGameConfig::ReadList(std::vector<TypedRemoteVariableDesc<T>>& list, const char* phase) {
    for (auto& binding : list) {
        if (!binding.variable) {
            LogError(std::string(phase) + "the binding of '" + binding.name + "' has no variable");
            continue;
        }
        // The variable's current value serves as the default, so a key with no stored or remote
        // value leaves the variable as it was.
        binding.variable->SetValue(ReadValue<T>(binding.name, binding.variable->Value(), phase));
    }
}

void RemoteGameConfig::ReadValues(const char* phase) {
    ReadList(floatVariables, phase);
    ReadList(stringVariables, phase);
    ReadList(intVariables, phase);
    ReadList(booleanVariables, phase);
}

void RemoteGameConfig::Load() {
    // Must be cleared before the read, since it is what makes ReadValue stop at the stored values.
    _initialized = false;
    ReadValues("[OnRemoteConfigReady] ");
}

void RemoteGameConfig::Init(const RemoteOverrides& overrides) {
    // A second call is ignored, even with different overrides, until Load or Unload clears the
    // flag.
    if (_initialized) return;
    // The flag and the overrides must both be set before the read, or ReadValue would return
    // stored values or use old overrides. The event comes last, so listeners find the variables
    // already filled.
    _initialized = true;
    _overrides = overrides;
    ReadValues("[Init] ");
    _changed.Raise();
}

engine::CallbackId RemoteGameConfig::AddListener(std::function<void()> callback) {
    if (!callback) return {};
    // Adds a copy, because the callback is still needed for the direct call below. That call
    // serves a listener that arrives after Init, when the event has already been raised.
    engine::CallbackId id = _changed.Add(callback);
    if (_initialized) callback();
    return id;
}

void RemoteGameConfig::LogError(const std::string& message) {
    engine::Log::Error("[RemoteGameConfig] " + message);
}

// GetValue is defined in the header and calls ReadValue, whose body is here, so other sources can
// link only to the types instantiated below. A type added to RemoteConfigType needs its own line.
template int RemoteGameConfig::ReadValue<int>(const std::string&, const int&, const char*);
template float RemoteGameConfig::ReadValue<float>(const std::string&, const float&, const char*);
template std::string RemoteGameConfig::ReadValue<std::string>(const std::string&, const std::string&, const char*);
template bool RemoteGameConfig::ReadValue<bool>(const std::string&, const bool&, const char*);

} // namespace norrel

/*
 * Reads a remote value lazily: nothing is pushed to the object, and Value compares the
 * controller's fetch time with the one it last saw to decide whether to pull again. A pull also
 * writes the preferences, which is what a later run falls back on before its own fetch. The
 * constructor declares the type so that the controller's cache writer stores the key in the form
 * Read expects.
 */
#pragma once

// A remote-tunable value: the value fetched in this run, else the value an earlier run cached in
// the preferences (raw key: remote key + "_cached"), else the code default. Main thread only.

#include "engine/prefs/PlayerPrefs.h"
#include "kit/remote/FirebaseRemoteConfigController.h"

#include <string>
#include <type_traits>

namespace kit {

template <class T>
class FirebaseRemoteCachedValue {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                      std::is_same_v<T, std::string>,
                  "cached remote values are bool, int, float or text");

public:
    FirebaseRemoteCachedValue(std::string key, T defaultValue)
        : _key(std::move(key)), _prefsKey(_key + "_cached"), _defaultValue(std::move(defaultValue)) {
        // Without this the controller would guess from the text: a text value of "5" would be
        // cached as an integer, while Read asks for a string.
        FirebaseRemoteConfigController::DeclareType(_key, TypeOf());
    }

    T Value() {
        // Both tests are needed. The controller sets its fetch time before it is marked updated,
        // and a read between the two must not take the default for a fetched value and store it.
        if (_lastUpdate != FirebaseRemoteConfigController::FetchTime() && FirebaseRemoteConfigController::IsUpdated()) {
            _value = FirebaseRemoteConfigController::GetValue<T>(_key, _defaultValue);
            _isDefault = FirebaseRemoteConfigController::IsDefaultValue(_key);
            _lastUpdate = FirebaseRemoteConfigController::FetchTime();
            // A key unknown to the remote side gives the code default here, and that is cached as
            // well.
            Write(_value);
            engine::PlayerPrefs::Save();
            _isSet = true;
        }
        if (_isSet) return _value;
        if (engine::PlayerPrefs::HasKey(_prefsKey)) return Read();
        return _defaultValue;
    }

    bool IsSet() const { return _isSet; }
    bool IsDefault() const { return _isDefault; }
    bool IsDataSaved() const { return engine::PlayerPrefs::HasKey(_prefsKey); }
    const std::string& Key() const { return _key; }

    static constexpr RemoteValueType TypeOf() {
        if constexpr (std::is_same_v<T, bool>)
            return RemoteValueType::Bool;
        else if constexpr (std::is_same_v<T, int>)
            return RemoteValueType::Int;
        else if constexpr (std::is_same_v<T, float>)
            return RemoteValueType::Float;
        else
            return RemoteValueType::Text;
    }

private:
    void Write(const T& value) {
        if constexpr (std::is_same_v<T, bool>)
            engine::PlayerPrefs::SetInt(_prefsKey, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, int>)
            engine::PlayerPrefs::SetInt(_prefsKey, value);
        else if constexpr (std::is_same_v<T, float>)
            engine::PlayerPrefs::SetFloat(_prefsKey, value);
        else
            engine::PlayerPrefs::SetString(_prefsKey, value);
    }
    T Read() const {
        // Write stores 1 or 0, so just 1 reads back as true. Value calls Read after finding the
        // key, so the fallback arguments here do not stand for the code default.
        if constexpr (std::is_same_v<T, bool>)
            return engine::PlayerPrefs::GetInt(_prefsKey, 1) == 1;
        else if constexpr (std::is_same_v<T, int>)
            return engine::PlayerPrefs::GetInt(_prefsKey, 1);
        else if constexpr (std::is_same_v<T, float>)
            return engine::PlayerPrefs::GetFloat(_prefsKey, 0.0f);
        else
            return engine::PlayerPrefs::GetString(_prefsKey, "");
    }

    // Must stay declared before _prefsKey, which is built from it in the constructor; members are
    // initialised in declaration order.
    std::string _key;
    std::string _prefsKey;
    T _defaultValue;
    T _value{};
    DateTime _lastUpdate = DateTime::MinValue();
    bool _isSet = false;
    bool _isDefault = false;
};

} // namespace kit

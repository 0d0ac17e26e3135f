#pragma once

// A settings value that is either fixed or a cached remote value with the fixed value as default.

#include "engine/core/Log.h"
#include "kit/FirebaseRemoteCachedValue.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace kit {

template <class T>
class ValueRemoteGettable {
public:
    ValueRemoteGettable() = default;
    ValueRemoteGettable(T value, bool isRemote = false, std::string keyRemote = {})
        : _value(value), _isRemote(isRemote), _keyRemote(std::move(keyRemote)) {}

    T Value() {
        if (!_isRemote) return _value;
        if (_keyRemote.empty()) {
            engine::Log::Error("No remote key '" + _keyRemote + "'!");
            return _value;
        }
        if (!_cachedValue) _cachedValue = std::make_shared<FirebaseRemoteCachedValue<T>>(_keyRemote, _value);
        return _cachedValue->Value();
    }

    // As a settings record stores it: {"_value": ..., "_isRemote": ..., "_keyRemote": ...};
    // absent members keep their values.
    friend void from_json(const nlohmann::json& json, ValueRemoteGettable& v) {
        if (!json.is_object()) return;
        if (auto it = json.find("_value"); it != json.end() && it->is_number()) v._value = it->template get<T>();
        if (auto it = json.find("_isRemote"); it != json.end() && it->is_boolean()) v._isRemote = it->template get<bool>();
        if (auto it = json.find("_keyRemote"); it != json.end() && it->is_string())
            v._keyRemote = it->template get<std::string>();
        v._cachedValue.reset();
    }
    friend void to_json(nlohmann::json& json, const ValueRemoteGettable& v) {
        json = {{"_value", v._value}, {"_isRemote", v._isRemote}, {"_keyRemote", v._keyRemote}};
    }

private:
    T _value{};
    bool _isRemote = false;
    std::string _keyRemote;
    // Shared so that copies of a settings record keep working.
    std::shared_ptr<FirebaseRemoteCachedValue<T>> _cachedValue;
};

} // namespace kit

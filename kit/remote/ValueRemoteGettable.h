#pragma once

// A settings value that is either fixed or a cached remote value with the fixed value as default.

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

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

    // As a settings record stores it: {"_value": ..., "_isRemote": ..., "_keyRemote": ...}.
    TX_JSON_RECORD_FRIEND(ValueRemoteGettable, _value, _isRemote, _keyRemote)

private:
    T _value{};
    bool _isRemote = false;
    std::string _keyRemote;
    // Shared so that copies of a settings record keep working.
    std::shared_ptr<FirebaseRemoteCachedValue<T>> _cachedValue;
};

} // namespace kit

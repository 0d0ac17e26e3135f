#pragma once

// The platform's remote variables: the game variables of the status reply, kept for the run by
// name as a flag, a 32-bit integer, a 32-bit float, a text or no value. Filled by the API client
// after a status reply that holds game variables; read by the loaders as overrides of the remote
// game configuration. Main thread only.

#include "kit/startup/SingletonMonoless.h"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace google::protobuf {
class Value;
}

namespace platform {

using RemoteValue = std::optional<std::variant<bool, int, float, std::string>>;

struct TavrixRemoteVariable {
    std::string Key;
    RemoteValue Value;
    // A whole number (within 0.000001) becomes an int (truncated, saturated to 32 bits), any other
    // number the nearest float; null, lists and objects become no value.
    static TavrixRemoteVariable FromProto(const std::string& key, const google::protobuf::Value& value);
};

class TavrixRemoteConfig : public kit::SingletonMonoless<TavrixRemoteConfig> {
public:
    // Stores each entry in order (replacing a stored one); keys absent from the list stay.
    void Init(const std::vector<TavrixRemoteVariable>& gameVariables);
    bool IsInitialised() const { return _initialized; }
    bool HasValue(const std::string& key) const { return _gameVariables.count(key) > 0; }
    // The stored value when it is exactly a T; otherwise the default (an int is not a float).
    template <typename T>
    T GetValue(const std::string& key, T defValue) const {
        auto it = _gameVariables.find(key);
        if (it == _gameVariables.end() || !it->second) return defValue;
        if (const T* v = std::get_if<T>(&*it->second)) return *v;
        return defValue;
    }
    const std::map<std::string, RemoteValue>& GetAllValues() const { return _gameVariables; }
    static void Log(const std::string& message);

private:
    bool _initialized = false;
    std::map<std::string, RemoteValue> _gameVariables;
};

} // namespace platform

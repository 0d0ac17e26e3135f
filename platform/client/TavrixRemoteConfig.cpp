/*
 * Converts protobuf values into typed variables and merges them into the by-name store. The type
 * picked in FromProto matters later, because GetValue gives the default when the stored type
 * differs.
 */
#include "platform/client/TavrixRemoteConfig.h"

#include "engine/core/Log.h"

#include <google/protobuf/struct.pb.h>

#include <cmath>
#include <limits>

namespace platform {

TavrixRemoteVariable TavrixRemoteVariable::FromProto(const std::string& key, const google::protobuf::Value& value) {
    using google::protobuf::Value;
    switch (value.kind_case()) {
    case Value::kBoolValue:
        return {key, value.bool_value()};
    case Value::kNumberValue: {
        const double x = value.number_value();
        // fmod keeps the sign, hence fabs: -2.0000001 becomes the int -2, but 2.9999999 leaves
        // about 0.9999999 and goes on as a float.
        if (std::isfinite(x) && std::fabs(std::fmod(x, 1.0)) < 0.000001) {
            const double t = std::trunc(x);
            // The limits are tested before the cast because converting an out-of-range double to
            // int is undefined; 3e9 gives 2147483647.
            if (t >= std::numeric_limits<int>::max()) return {key, std::numeric_limits<int>::max()};
            if (t <= std::numeric_limits<int>::min()) return {key, std::numeric_limits<int>::min()};
            return {key, static_cast<int>(t)};
        }
        return {key, static_cast<float>(x)};
    }
    case Value::kStringValue:
        return {key, value.string_value()};
    default:
        return {key, std::nullopt};
    }
}

// An empty list still marks the store as initialised.
void TavrixRemoteConfig::Init(const std::vector<TavrixRemoteVariable>& gameVariables) {
    for (const auto& v : gameVariables) _gameVariables[v.Key] = v.Value;
    _initialized = true;
}

void TavrixRemoteConfig::Log(const std::string& message) {
    engine::Log::Info("[TavrixRemoteConfig] " + message);
}

} // namespace platform

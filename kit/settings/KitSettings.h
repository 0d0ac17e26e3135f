#pragma once

// The settings records of the kit's spine (see ConfigScriptable.h).

#include <string>
#include <vector>

#include "kit/settings/ConfigScriptable.h"

namespace kit {

// Start-up: simple class names of services that are not to be created.
struct SingletonMonolessSettings : SerializableSettings<SingletonMonolessSettings> {
    static constexpr const char* kConfigMember = "singletonMonolessSettings";
    std::vector<std::string> controllersDisabled;
};
TX_JSON_RECORD(SingletonMonolessSettings, controllersDisabled)

// isLog switches test timings and debug output of some components. IsLogSensitiveData is kept in the
// record, but no setting ever lets a message marked sensitive appear anywhere.
struct ZeoLoggerSettings : SerializableSettings<ZeoLoggerSettings> {
    static constexpr const char* kConfigMember = "zeoLoggerSettings";
    bool isLog = false;
    bool IsLogSensitiveData = false;
};
TX_JSON_RECORD(ZeoLoggerSettings, isLog, IsLogSensitiveData)

struct FirebaseInitializerSettings : SerializableSettings<FirebaseInitializerSettings> {
    static constexpr const char* kConfigMember = "firebaseInitializerSettings";
    bool debugViewEnabled = false;
};
TX_JSON_RECORD(FirebaseInitializerSettings, debugViewEnabled)

struct AdjustSettings : SerializableSettings<AdjustSettings> {
    static constexpr const char* kConfigMember = "adjustSettings";
    std::string token;
};
TX_JSON_RECORD(AdjustSettings, token)

} // namespace kit

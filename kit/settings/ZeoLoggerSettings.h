#pragma once

// A settings record of the "Configs" asset (see ConfigScriptable.h).

#include "kit/settings/ConfigScriptable.h"

namespace kit {

// isLog switches test timings and debug output of some components. IsLogSensitiveData is kept in the
// record, but no setting ever lets a message marked sensitive appear anywhere.
struct ZeoLoggerSettings : SerializableSettings<ZeoLoggerSettings> {
    static constexpr const char* kConfigMember = "zeoLoggerSettings";
    bool isLog = false;
    bool IsLogSensitiveData = false;
};
TX_JSON_RECORD(ZeoLoggerSettings, isLog, IsLogSensitiveData)

} // namespace kit

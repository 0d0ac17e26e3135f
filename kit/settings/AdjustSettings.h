#pragma once

// A settings record of the "Configs" asset (see ConfigScriptable.h).

#include "kit/settings/ConfigScriptable.h"

#include <string>

namespace kit {

// The attribution service's app token.
struct AdjustSettings : SerializableSettings<AdjustSettings> {
    static constexpr const char* kConfigMember = "adjustSettings";
    std::string token;
};
TX_JSON_RECORD(AdjustSettings, token)

} // namespace kit

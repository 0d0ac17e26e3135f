#pragma once

// A settings record of the "Configs" asset (see ConfigScriptable.h).

#include "kit/settings/ConfigScriptable.h"

#include <string>
#include <vector>

namespace kit {

// Start-up: simple class names of services that are not to be created.
struct SingletonMonolessSettings : SerializableSettings<SingletonMonolessSettings> {
    static constexpr const char* kConfigMember = "singletonMonolessSettings";
    std::vector<std::string> controllersDisabled;
};
TX_JSON_RECORD(SingletonMonolessSettings, controllersDisabled)

} // namespace kit

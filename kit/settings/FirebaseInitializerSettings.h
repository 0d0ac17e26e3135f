#pragma once

// A settings record of the "Configs" asset (see ConfigScriptable.h).

#include "kit/settings/ConfigScriptable.h"

namespace kit {

// Firebase start-up: whether the analytics debug view is on.
struct FirebaseInitializerSettings : SerializableSettings<FirebaseInitializerSettings> {
    static constexpr const char* kConfigMember = "firebaseInitializerSettings";
    bool debugViewEnabled = false;
};
TX_JSON_RECORD(FirebaseInitializerSettings, debugViewEnabled)

} // namespace kit

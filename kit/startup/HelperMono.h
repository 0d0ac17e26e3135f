#pragma once

// Read-only access to the hub and its engine object, for code that holds a component rather than
// the hub's type.

#include "kit/startup/EngineEventHub.h"

namespace kit {

class HelperMono : public engine::Component {
public:
    // The hub (found or created).
    static EngineEventHub* instance() { return EngineEventHub::Instance(); }
    // The hub's engine object, or nullptr when there is no engine to hold it.
    static engine::GameObject* gameObject() {
        EngineEventHub* hub = instance();
        return hub ? &hub->GetGameObject() : nullptr;
    }
};

} // namespace kit

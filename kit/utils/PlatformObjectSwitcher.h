#pragma once

#include "engine/core/Object.h"

namespace kit {

// Shows the Android variant of an object and hides the iOS one.
class PlatformObjectSwitcher : public engine::Component {
public:
    engine::GameObject* objAndroid = nullptr;
    engine::GameObject* objIos = nullptr;

protected:
    void Awake() override;
};

} // namespace kit

#pragma once

// The services the game session talks to, as this program provides them. Services that are not
// part of the program yet (platform client, ads, studio SDK, fair-play gates) are the session's
// honest defaults: nothing is sent, no ad is available, every human check passes.

#include "game/session/SessionPorts.h"

namespace app {

// The kit's rate-us rules.
class KitRateUs final : public session::IRateUs {
public:
    void ShowReviewCheck(bool isAddEvent, float delaySeconds) override;
};

session::SessionServices GameServices();

} // namespace app

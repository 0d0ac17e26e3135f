#pragma once

// The services the game session talks to, as this program provides them. Ad requests go to the ads
// facade (which shows nothing until its start-up chain has passed the gates). The human check is the
// automated-tapping detector's; the game-started event is the studio SDK's authored asset; scores,
// events and the platform user id are the platform client's.

#include "game/session/SessionPorts.h"

namespace app {

// The kit's rate-us rules.
class KitRateUs final : public session::IRateUs {
public:
    void ShowReviewCheck(bool isAddEvent, float delaySeconds) override;
};

session::SessionServices GameServices();

} // namespace app

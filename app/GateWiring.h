#pragma once

// Connects the consent and fair-play gates with the platform client and the game session: each of
// them codes against small interfaces of its own, and this program hands over the real services.

#include "game/session/SessionPorts.h"

namespace app {

// Installs the adapters in both directions (gates to platform client and back); call before the
// services are created. The adapters look the services up at each call, so an absent service
// reads as "not yet".
void WireGates();

// The automated-tapping detector's human check for the game session (passes at once while the
// detector does not exist).
session::IHumanCheck& GateHumanCheck();

} // namespace app

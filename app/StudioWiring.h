#pragma once

// The studio SDK in this program: its authored assets (framework variables and events, the remote
// game configuration's bindings, click names) and its view of the consent controller and the
// platform client's services. Services that are not part of the program yet (ads) stay absent for
// the SDK.

#include <ostream>

#include "game/session/SessionPorts.h"

namespace app {

// Loads the studio assets, registers the services with the SDK and puts up the cheat panel overlay.
// A missing or malformed asset is reported on `err` and leaves the SDK without it; the run goes on.
void WireStudioSdk(std::ostream& err);
// The game-started event asset for the game session (raised after every new game and restart).
session::IGameEvent* StudioGameStarted();

} // namespace app

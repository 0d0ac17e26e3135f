#pragma once

// The coin booster in the program: the ads stack behind the booster's ads port, and the booster
// icon with its holder on the game scene.

#include "engine/core/Engine.h"

namespace app {

// Points the booster at the ads facade, the early interstitial and the full-screen units' events.
void WireMetaAds();
// Puts the booster icon and the holder that counts games on the game scene (after it is built).
void AddBoosterToStage(engine::Engine& engine);

} // namespace app

// The scenes in build order. Build index 0 is the first scene (its loader loads build index 1);
// the objects of each scene are added here by the folders that own them.

#include "app/App.h"

namespace app {

void RegisterScenes(engine::Engine& engine) {
    engine.AddScene("Splash", nullptr); // 0: the first scene
    engine.AddScene("Stage", nullptr);  // 1: the game scene
}

} // namespace app

#pragma once
// The demonstration scene of the presentation layer: a sample of every widget, the painted card
// art, tweens, particles and sounds, so the layer can be seen working before the game's scenes
// exist.

#include "engine/core/Engine.h"

namespace demo {

// Name of the scene registered by AddDemoScene.
inline constexpr const char* kDemoScene = "Demo";

// Paints the art into engine::Textures() (once) and registers the scene; returns its build index.
int AddDemoScene(engine::Engine& engine);

} // namespace demo

#pragma once

// Small layout helpers for panels built in code over the game (consent, fair-play and SDK panels).

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"

#include <string>

namespace engine::overlay {

// A screen-space canvas over the game at the given sorting order, scaled from 1080 x 1920.
engine::GameObject* OverlayCanvas(engine::Engine& engine, engine::GameObject& parent, int sortingOrder);
engine::Text* Label(engine::Engine& engine, engine::GameObject& parent, const std::string& text, int fontSize,
                    engine::Vector2 size, engine::Vector2 position);
// A coloured button with a centred label.
engine::Button* TextButton(engine::Engine& engine, engine::GameObject& parent, const std::string& name,
                           const std::string& label, engine::Color color, engine::Vector2 size,
                           engine::Vector2 position);

} // namespace engine::overlay

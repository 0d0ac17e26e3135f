#pragma once

// Small builders of the screens' nodes: a rectangle under a parent, a label, a coloured button,
// and the localized text of a key. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace screens {

// The localized text of a key in the selected language; a text that is not a key stays as it is.
std::string Tr(const std::string& key);

engine::GameObject* Node(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                         engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 pivot,
                         engine::Vector2 position, engine::Vector2 size);
// A node stretched over its parent, inset by inset on every side.
engine::GameObject* FillNode(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                             float inset = 0);
engine::Text* Label(engine::GameObject* object, const std::string& text, int size,
                    engine::Color color = engine::Color(1, 1, 1));

// The button colours of the windows, by index: 0 neutral, 1 confirming, 2 cancelling or closing.
engine::Color ButtonColor(int index);

// A button with a label child named "Label"; the label is the localized text of key.
engine::GameObject* MakeButton(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                               const std::string& key, int color, std::function<void()> onClick);
void SetButtonLabel(engine::GameObject* button, const std::string& text);
std::string ButtonLabel(const engine::GameObject* button);

} // namespace screens

#pragma once

// Small builders of the screens' nodes: a rectangle under a parent, a label, a coloured button,
// and the localized text of a key. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"

namespace screens {

// The localized text of a key in the selected language; a text that is not a key stays as it is.
std::string Tr(const std::string& key);

engine::GameObject* Node(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                         engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 pivot,
                         engine::Vector2 position, engine::Vector2 size);
// A node stretched over its parent, inset by inset on every side.
engine::GameObject* FillNode(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                             float inset = 0);
// The label follows the language: it shows the text of key again whenever the language changes
// (nothing for a text that is not a key).
engine::Text* Localize(engine::Text* label, const std::string& key);

engine::Text* Label(engine::GameObject* object, const std::string& text, int size,
                    engine::Color color = engine::Color(1, 1, 1));

// A label of the node showing the localized text of key in the font, following the language.
engine::Text* KeyText(engine::NodeBuilder node, const std::string& key, int size,
                      const std::string& font = "DejaVuSans-Bold");

// A full-screen window of the screens (hidden until opened) under holder, with the localized
// header of headerKey along its top.
engine::NodeBuilder ScreenWindow(engine::Engine& engine, const std::string& name, engine::GameObject* holder,
                                 const std::string& headerKey);

// A button on the bottom middle of its parent, y above the edge.
engine::GameObject* BottomButton(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                                 const std::string& key, int color, float y, std::function<void()> onClick);

// Makes node a button in the colour of index color calling onClick, with a label child "Label"
// showing the text of key in fontSize, inset from the button's edges by inset.
engine::NodeBuilder TextButton(engine::NodeBuilder node, const std::string& key, int color, int fontSize,
                               engine::Vector2 inset, std::function<void()> onClick);

// The button colours of the windows, by index: 0 neutral, 1 confirming, 2 cancelling or closing.
engine::Color ButtonColor(int index);

// A button with a label child named "Label"; the label is the localized text of key.
engine::GameObject* MakeButton(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                               const std::string& key, int color, std::function<void()> onClick);
void SetButtonLabel(engine::GameObject* button, const std::string& text);
std::string ButtonLabel(const engine::GameObject* button);

} // namespace screens

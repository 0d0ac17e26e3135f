/*
 * Builds the pieces of a panel in code through UiBuilder: a scaled canvas, text labels and
 * coloured buttons. OverlayCanvas makes the root under a given parent, and its result serves as
 * the parent passed to Label and TextButton. Each helper returns the object or component it
 * created, so that the caller can go on configuring it.
 */
#include "engine/ui/OverlayPanels.h"

namespace engine::overlay {

engine::GameObject* OverlayCanvas(engine::Engine& engine, engine::GameObject& parent, int sortingOrder) {
    engine::GameObject* object = engine::UiBuilder(engine).Node("Canvas", &parent).Fill();
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = object->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    return object;
}

engine::Text* Label(engine::Engine& engine, engine::GameObject& parent, const std::string& text, int fontSize,
                    engine::Vector2 size, engine::Vector2 position) {
    return engine::UiBuilder(engine)
        .Node("Text", &parent)
        .Centered(size, position)
        .Text(text, fontSize)
        .Get<engine::Text>();
}

engine::Button* TextButton(engine::Engine& engine, engine::GameObject& parent, const std::string& name,
                           const std::string& label, engine::Color color, engine::Vector2 size,
                           engine::Vector2 position) {
    // Kept in a variable because the chain after Child works on the label, while the result must
    // come from the button's own node.
    engine::NodeBuilder button =
        engine::UiBuilder(engine).Node(name, &parent).Centered(size, position).Image(nullptr, color).Button();
    // The font size follows the button's height, cut to a whole number: a height of 90 gives 31.
    button.Child("Label").Fill().Text(label, static_cast<int>(size.y * 0.35f));
    return button.Get<engine::Button>();
}

} // namespace engine::overlay

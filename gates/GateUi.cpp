/*
 * Builds the gates' simple UI in code: a scaled canvas at the root, with labels and buttons placed
 * under it. Stretch and Place set the layout for the other helpers. The returned pointers refer to
 * objects created under the given parent.
 */
#include "gates/GateUi.h"

namespace gates::ui {

engine::RectTransform& Stretch(engine::GameObject& object) {
    auto& rect = engine::RectTransform::Ensure(object);
    rect.SetAnchors({0, 0}, {1, 1});
    // Zero offsets on full anchors make the rect match its parent and follow its size.
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return rect;
}

engine::RectTransform& Place(engine::GameObject& object, engine::Vector2 size, engine::Vector2 position) {
    auto& rect = engine::RectTransform::Ensure(object);
    // Both anchors sit at the parent's centre, so size is absolute and position is an offset from
    // that centre.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

engine::GameObject* OverlayCanvas(engine::Engine& engine, engine::GameObject& parent, int sortingOrder) {
    auto* object = engine.CreateObject("Canvas", &parent);
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = object->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    // Weighs width and height equally when scaling from the portrait reference size.
    scaler->matchWidthOrHeight = 0.5f;
    Stretch(*object);
    return object;
}

engine::Text* Label(engine::Engine& engine, engine::GameObject& parent, const std::string& text, int fontSize,
                    engine::Vector2 size, engine::Vector2 position) {
    auto* object = engine.CreateObject("Text", &parent);
    Place(*object, size, position);
    auto* label = object->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    return label;
}

engine::Button* TextButton(engine::Engine& engine, engine::GameObject& parent, const std::string& name,
                           const std::string& label, engine::Color color, engine::Vector2 size,
                           engine::Vector2 position) {
    auto* object = engine.CreateObject(name, &parent);
    Place(*object, size, position);
    object->AddComponent<engine::Image>()->SetColor(color);
    auto* button = object->AddComponent<engine::Button>();
    // The label is a child of the button, so stretching it covers the button's whole face.
    auto* text = engine.CreateObject("Label", object);
    Stretch(*text);
    auto* t = text->AddComponent<engine::Text>();
    t->SetText(label);
    // The font follows the button height and is cut to a whole number: a height of 150 gives 52.
    t->SetFontSize(static_cast<int>(size.y * 0.35f));
    t->SetAlignment(engine::TextAnchor::MiddleCenter);
    return button;
}

} // namespace gates::ui

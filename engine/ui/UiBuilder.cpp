/*
 * Builds UI nodes through chained calls that write straight to the wrapped object, so each call
 * takes effect at once and a later one overrides an earlier one on the same property. Calls that
 * create a component (Row, Image, Text, Button) have to come before those that adjust it (Padding,
 * Sliced, Align), because the adjusting calls look the component up and do nothing when it is
 * absent. Child and Node return a builder for the new object, so the rest of the chain applies to
 * that object.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/ui/Selectable.h"

namespace engine {

NodeBuilder& NodeBuilder::Anchors(Vector2 min, Vector2 max) {
    Rect().SetAnchors(min, max);
    return *this;
}

NodeBuilder& NodeBuilder::Pivot(Vector2 pivot) {
    Rect().SetPivot(pivot);
    return *this;
}

NodeBuilder& NodeBuilder::Position(Vector2 anchoredPosition) {
    Rect().SetAnchoredPosition(anchoredPosition);
    return *this;
}

NodeBuilder& NodeBuilder::Size(Vector2 sizeDelta) {
    Rect().SetSizeDelta(sizeDelta);
    return *this;
}

// With the anchors on opposite corners, the size delta is added to the parent's size. The zero
// size is therefore needed: a new node's default 100 × 100 would make it 100 units larger than its
// parent each way.
NodeBuilder& NodeBuilder::Fill() {
    return Anchors({0, 0}, {1, 1}).Pivot({0.5f, 0.5f}).Position({}).Size({});
}

NodeBuilder& NodeBuilder::Centered(Vector2 size, Vector2 position) {
    return Anchor({0.5f, 0.5f}).Pivot({0.5f, 0.5f}).Size(size).Position(position);
}

// Reuses a LayoutElement already on the node, so a second call changes its numbers instead of
// adding another element.
NodeBuilder& NodeBuilder::Preferred(float width, float height) {
    auto* element = Get<LayoutElement>();
    if (!element) element = _object->AddComponent<LayoutElement>();
    element->preferredWidth = width;
    element->preferredHeight = height;
    return Size({width, height});
}

// Switches force-expand off on the new group, so ExpandChildren only has an effect after Row or
// Column.
HorizontalOrVerticalLayoutGroup& NodeBuilder::Group(bool vertical, float spacing) {
    HorizontalOrVerticalLayoutGroup* group = nullptr;
    if (vertical)
        group = _object->AddComponent<VerticalLayoutGroup>();
    else
        group = _object->AddComponent<HorizontalLayoutGroup>();
    group->spacing = spacing;
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    return *group;
}

NodeBuilder& NodeBuilder::Row(float spacing) {
    Group(false, spacing);
    return *this;
}

NodeBuilder& NodeBuilder::Column(float spacing) {
    Group(true, spacing);
    return *this;
}

// Looks up the base type, so padding and alignment reach whichever kind of layout group the node
// has.
LayoutGroup* NodeBuilder::AnyGroup() const {
    return Get<LayoutGroup>();
}

NodeBuilder& NodeBuilder::Padding(RectOffset padding) {
    if (LayoutGroup* group = AnyGroup()) group->padding = padding;
    return *this;
}

NodeBuilder& NodeBuilder::ChildAlignment(TextAnchor alignment) {
    if (LayoutGroup* group = AnyGroup()) group->childAlignment = alignment;
    return *this;
}

NodeBuilder& NodeBuilder::ExpandChildren(bool width, bool height) {
    if (auto* group = Get<HorizontalOrVerticalLayoutGroup>()) {
        group->childForceExpandWidth = width;
        group->childForceExpandHeight = height;
    }
    return *this;
}

NodeBuilder& NodeBuilder::Image(SpritePtr sprite, Color color) {
    // The type needs its namespace here because the member function of the same name hides it.
    auto* image = _object->AddComponent<engine::Image>();
    image->SetSprite(std::move(sprite));
    image->SetColor(color);
    return *this;
}

NodeBuilder& NodeBuilder::Sliced() {
    if (auto* image = Get<engine::Image>()) image->SetType(ImageType::Sliced);
    return *this;
}

engine::Text* NodeBuilder::Label() const {
    return Get<engine::Text>();
}

NodeBuilder& NodeBuilder::Text(const std::string& text, int fontSize, Color color) {
    auto* label = _object->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->raycastTarget = false;
    return *this;
}

NodeBuilder& NodeBuilder::Align(TextAnchor alignment) {
    if (engine::Text* label = Label()) label->SetAlignment(alignment);
    return *this;
}

NodeBuilder& NodeBuilder::Font(std::string font) {
    if (engine::Text* label = Label()) label->SetFont(std::move(font));
    return *this;
}

NodeBuilder& NodeBuilder::Wrap() {
    if (engine::Text* label = Label()) label->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    return *this;
}

// Reaches only the graphics present at the time of the call; one added later in the chain keeps
// its own setting.
NodeBuilder& NodeBuilder::NoRaycast() {
    for (Graphic* graphic : _object->GetComponents<Graphic>()) graphic->raycastTarget = false;
    return *this;
}

NodeBuilder& NodeBuilder::Button(std::function<void()> onClick) {
    auto* button = _object->AddComponent<engine::Button>();
    // The image must already be on the node to become the tint target, so Image comes before
    // Button in a chain.
    if (auto* image = Get<engine::Image>()) button->SetTargetGraphic(image);
    if (onClick) button->onClick.Add(std::move(onClick));
    return *this;
}

NodeBuilder NodeBuilder::Child(std::string name) const {
    GameObject* child = _engine->CreateObject(std::move(name), _object);
    RectTransform::Ensure(*child);
    return NodeBuilder(*_engine, *child);
}

NodeBuilder UiBuilder::Node(std::string name, GameObject* parent) {
    // An explicit parent wins over the root; with neither, the null parent puts the node at the
    // scene's top level.
    GameObject* object = _engine.CreateObject(std::move(name), parent ? parent : _root);
    RectTransform::Ensure(*object);
    return NodeBuilder(_engine, *object);
}

} // namespace engine

/*
 * Runs a drop-down control whose list is built on opening and destroyed on closing. A click on the
 * control toggles between Show and Hide; a click on an item hides the list and then sets the
 * value, which updates the caption and raises the event. The reference to the blocker object is
 * the only record of being open, so everything that closes the list goes through Hide.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBuilder.h"

#include <algorithm>

namespace engine {

void Dropdown::SetOptions(std::vector<std::string> options) {
    _options = std::move(options);
    if (_options.empty())
        _value = -1;
    else if (_value < 0 || _value >= static_cast<int>(_options.size()))
        _value = 0;
    // An open list was built from the old options, and its buttons carry their indices.
    if (IsExpanded()) Hide();
    RefreshShownValue();
}

// Goes through SetOptions, so it also closes an open list, and selects option 0 if there were none
// before.
void Dropdown::AddOptions(const std::vector<std::string>& options) {
    std::vector<std::string> all = _options;
    all.insert(all.end(), options.begin(), options.end());
    SetOptions(std::move(all));
}

// Does nothing without options, so the value stays -1. The value and caption are updated before
// the event, so handlers read the new state.
void Dropdown::Set(int index, bool notify) {
    if (_options.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(_options.size()) - 1);
    bool changed = index != _value;
    _value = index;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Raise(_value);
}

void Dropdown::SetCaption(Text* caption) {
    _caption = ObjectRef<Text>(caption);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = _caption.Get())
        caption->SetText(_value >= 0 && _value < static_cast<int>(_options.size()) ? _options[_value] : "");
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (IsExpanded() || _options.empty()) return;
    Canvas* canvas = Canvas::RootCanvasOf(&GetGameObject());
    if (!canvas) return;
    Engine& e = GetEngine();
    UiBuilder ui(e, &canvas->GetGameObject());
    // Over everything else on the canvas; a tap beside the list closes it.
    NodeBuilder blocker = ui.Node("Blocker").Fill().Image(nullptr, Color(0, 0, 0, 0)).Button([this] { Hide(); });
    // Later siblings draw on top, so the blocker covers the canvas and catches taps meant for what
    // lies beneath.
    blocker.Object()->SetAsLastSibling();
    _blocker = ObjectRef<GameObject>(blocker.Object());

    // The list under the control, or above it when the canvas ends below; as wide as the control.
    RectTransform& self = RectTransform::Ensure(GetGameObject());
    RectTransform& space = blocker.Rect();
    auto corners = self.GetWorldCorners(); // bottom-left, top-left, top-right, bottom-right
    Vector2 bottomLeft = space.InverseTransformPoint(corners[0]);
    Vector2 topLeft = space.InverseTransformPoint(corners[1]);
    Vector2 bottomRight = space.InverseTransformPoint(corners[3]);
    float height = itemHeight * static_cast<float>(_options.size());
    Rect area = space.GetRect();
    // Opens downwards if the list fits there, and also when it fits on neither side. With the
    // control's bottom at -100, a height of 270 and the area ending at -400, the list reaches -370
    // and stays below.
    bool below = bottomLeft.y - height >= area.YMin() || topLeft.y + height > area.YMax();
    NodeBuilder list = blocker.Child("Dropdown List")
                           .Anchor({0.5f, 0.5f})
                           .Pivot({0, below ? 1.0f : 0.0f})
                           .Position(below ? bottomLeft : topLeft)
                           .Size({bottomRight.x - bottomLeft.x, height})
                           .Image(nullptr, listColor);
    // Items hang from the list's top edge, one itemHeight apart. At 90 units, item 2 starts at
    // -180 and is 84 high, which leaves a gap of 6.
    for (int i = 0; i < static_cast<int>(_options.size()); ++i) {
        NodeBuilder item = list.Child("Item " + std::to_string(i))
                               .Anchors({0, 1}, {1, 1})
                               .Pivot({0.5f, 1})
                               .Position({0, -itemHeight * static_cast<float>(i)})
                               .Size({-8, itemHeight - 6})
                               .Image(nullptr, i == _value ? selectedColor : itemColor)
                               .Button([this, i] {
                                   // Closed first, so that handlers of onValueChanged find the
                                   // dropdown collapsed and may open it again.
                                   Hide();
                                   SetValue(i);
                               });
        NodeBuilder label = item.Child("Label").Fill().Size({-20, 0}).Text(_options[i], fontSize, textColor).Font(font);
        label.Get<Text>()->SetVerticalOverflow(VerticalWrapMode::Overflow);
    }
}

// Safe to repeat: the reference is cleared first, so IsExpanded is false at once. Deactivating
// takes the list off the screen without relying on when Destroy removes it.
void Dropdown::Hide() {
    GameObject* blocker = _blocker.Get();
    _blocker = {};
    if (!blocker || blocker->IsDestroyed()) return;
    blocker->SetActive(false);
    GetEngine().Destroy(blocker);
}

// The list hangs under the root canvas, not under this object, so it would stay open when the
// control is disabled.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

// The list's buttons capture this, so they must not outlive the control.
void Dropdown::OnDestroy() {
    Hide();
}

} // namespace engine

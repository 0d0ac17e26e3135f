/*
 * Implements the interactive controls: the tint and press state they share, then click, on/off,
 * grouping and text entry on top of it. Pointer, selection and key handlers come in from the event
 * system, check whether the control may react, change its state and then raise its events. Toggles
 * and their group call each other, so the order of state change and notification matters. The text
 * field funnels every edit through one filter, and its focus flag decides whether input is taken
 * and the caret drawn.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- Selectable ----

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && GroupsInteractable(GetGameObject());
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = _targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::UpdateTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        g->SetTransitionTint(Color::White());
        return;
    }
    // The enabled state is left out of this test, so a control that is merely disabled returns to
    // its normal colour. A blocked control shows the disabled colour even while pressed.
    const bool usable = _interactable && GroupsInteractable(GetGameObject());
    const Color& c = !usable ? colors.disabledColor : (_pressed ? colors.pressedColor : colors.normalColor);
    g->SetTransitionTint(c);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without an interactable check, so a control blocked while held down does not stay
    // pressed.
    _pressed = false;
    UpdateTint();
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Raise();
}

// ---- Toggle ----

void ToggleGroup::Register(Toggle* toggle) {
    for (auto& t : _toggles)
        if (t.Get() == toggle) return;
    _toggles.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    // Entries whose toggle no longer exists are dropped in the same pass.
    _toggles.erase(std::remove_if(_toggles.begin(), _toggles.end(),
                                  [&](const ObjectRef<Toggle>& t) { return !t.Get() || t.Get() == toggle; }),
                   _toggles.end());
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    // Iterates over a copy, because switching a toggle off raises onValueChanged, and a listener
    // may register or unregister toggles. The nested SetIsOn(false) calls do not come back here,
    // since only switching on notifies the group.
    auto toggles = _toggles;
    for (auto& t : toggles)
        if (Toggle* other = t.Get(); other && other != &toggle && other->IsOn()) other->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& t : _toggles)
        if (t.Get() && t.Get()->IsOn()) return true;
    return false;
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = ObjectRef<Graphic>(graphic);
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group first so that no toggle stays listed in two. A toggle that joins while
    // on switches the others off.
    if (ToggleGroup* old = _group.Get()) old->Unregister(this);
    _group = ObjectRef<ToggleGroup>(group);
    if (group) {
        group->Register(this);
        if (_isOn) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = _group.Get()) g->Unregister(this);
}

void Toggle::Set(bool on, bool notify) {
    if (on == _isOn) return;
    ToggleGroup* group = _group.Get();
    // The new state is stored before the group is told, so the others go off, and raise their
    // events, while this one already reads as on. Its own event comes last.
    _isOn = on;
    ShowGraphic();
    if (on && group) group->NotifyToggleOn(*this);
    if (notify) onValueChanged.Raise(_isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = _graphic.Get()) g->GetGameObject().SetActive(_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    ToggleGroup* group = _group.Get();
    if (_isOn && group && !group->allowSwitchOff) return; // the group keeps its one toggle on
    SetIsOn(!_isOn);
}

// ---- InputField ----

std::string InputField::Filter(const std::string& utf8) const {
    std::string out;
    std::size_t count = 0;
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (cp == U'\n' || cp == U'\r') continue; // one line
        // A minus counts as leading while nothing has been accepted yet: "a-5" gives "-5", while
        // "5-3" gives "53".
        if (contentType == ContentType::IntegerNumber && !((cp >= U'0' && cp <= U'9') || (cp == U'-' && count == 0)))
            continue;
        if (contentType == ContentType::Alphanumeric &&
            !((cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z')))
            continue;
        if (characterLimit > 0 && static_cast<int>(count) >= characterLimit) break;
        AppendUtf8(out, cp);
        ++count;
    }
    return out;
}

void InputField::SetText(const std::string& utf8) {
    // Compares the filtered text, so input that is rejected entirely raises no event.
    std::string next = Filter(utf8);
    if (next == _text) return;
    _text = std::move(next);
    Refresh();
    onValueChanged.Raise(_text);
}

void InputField::SetTextWithoutNotify(const std::string& utf8) {
    _text = Filter(utf8);
    Refresh();
}

void InputField::Refresh() {
    if (Text* t = _textComponent.Get()) t->SetText(_text);
    if (Graphic* p = _placeholder.Get()) p->GetGameObject().SetActive(_text.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    // Only requests the selection; _focused is set in OnSelect.
    UiSystem::Of(GetEngine()).GetEventSystem().SetSelectedGameObject(&GetGameObject());
}

void InputField::DeactivateInputField() {
    auto& es = UiSystem::Of(GetEngine()).GetEventSystem();
    // Clearing the selection is the normal way out. A field that is focused but not the selected
    // object ends its edit directly.
    if (es.CurrentSelectedGameObject() == &GetGameObject())
        es.SetSelectedGameObject(nullptr);
    else if (_focused)
        OnDeselect();
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSelect() {
    _focused = IsInteractable();
    _focusTime = GetEngine().RealTime();
    PlaceCaret();
}

void InputField::OnDeselect() {
    // Lets onEndEdit fire once per focus, and not at all for a field that was selected while not
    // interactable.
    if (!_focused) return;
    _focused = false;
    PlaceCaret();
    onEndEdit.Raise(_text);
}

void InputField::LateUpdate() {
    PlaceCaret();
}

void InputField::PlaceCaret() {
    Text* text = _textComponent.Get();
    GameObject* caret = _caret.Get();
    if (!_focused || !text) {
        if (caret) caret->SetActive(false);
        return;
    }
    // The caret is made on first focus, and made again if its object has gone.
    if (!caret) {
        caret = GetEngine().CreateObject("Caret", &text->GetGameObject());
        auto* image = caret->AddComponent<Image>();
        image->raycastTarget = false;
        _caret = ObjectRef<GameObject>(caret);
    }
    // Half a second on, half a second off, in real time (it blinks while the game is paused too).
    const double shown = GetEngine().RealTime() - _focusTime;
    // For example, 1.3 s after focus the fraction is 0.3 and the caret shows; at 1.7 s it is
    // hidden.
    caret->SetActive(shown - std::floor(shown) < 0.5);
    const TextLayout& layout = text->Layout();
    const Rect r = text->GetRectTransform().GetRect();
    // Empty text has no lines, so the caret goes where the alignment would put an empty line.
    float x = r.width * AlignmentOnAxis(text->Alignment(), 0);
    float top = (r.height - layout.lineHeight) * AlignmentOnAxis(text->Alignment(), 1);
    if (!layout.lines.empty()) {
        x = layout.lines.back().x + layout.lines.back().width;
        top = layout.lines.back().top;
    }
    auto& rt = RectTransform::Ensure(*caret);
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetPivot({0, 1});
    // Layout offsets grow downwards from the top-left corner while y points up, hence the minus.
    rt.SetAnchoredPosition({x, -top});
    // Width is 8% of the font size but at least one unit: 1.6 at size 20, 1 at size 10.
    rt.SetSizeDelta({std::max(1.0f, static_cast<float>(text->FontSize()) * 0.08f), layout.lineHeight});
    caret->GetComponent<Image>()->SetColor(text->GetColor());
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!_focused) return;
    // Passes the whole text through the filter again, so the limit and the minus rule see what is
    // already there.
    SetText(_text + utf8);
}

void InputField::OnKeyDown(KeyCode key) {
    if (!_focused) return;
    if (key == KeyCode::Backspace || key == KeyCode::Delete) {
        // Works on code points, so one key press removes a whole multi-byte character rather than
        // its last byte.
        auto cps = DecodeUtf8(_text);
        if (cps.empty()) return;
        cps.pop_back();
        std::string s;
        for (char32_t cp : cps) AppendUtf8(s, cp);
        SetText(s);
    } else if (key == KeyCode::Return) {
        DeactivateInputField();
    }
}

} // namespace engine

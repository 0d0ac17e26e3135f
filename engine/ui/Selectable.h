#pragma once
// Controls: buttons, toggles and the text input field.

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

#include <string>
#include <vector>

namespace engine {

class Graphic;
class Text;

// Colours of the tint transition: the target graphic is tinted by the state's colour.
struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Base of the controls: interactable (also switched off by a non-interactable alpha group above it),
// a target graphic (the graphic on the same object when not set) and a press tint.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition {
        None,
        ColorTint
    };
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) {
        _interactable = value;
        UpdateTint();
    }
    // Interactable, enabled, active and allowed by the alpha groups above.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) {
        _targetGraphic = ObjectRef<Graphic>(graphic);
        UpdateTint();
    }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void OnEnable() override { UpdateTint(); }
    void OnDisable() override {
        _pressed = false;
        UpdateTint();
    }
    void Update() override { UpdateTint(); }
    void UpdateTint();

private:
    bool _interactable = true;
    bool _pressed = false;
    ObjectRef<Graphic> _targetGraphic;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick{"Button.onClick"};
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle;

// Keeps at most one toggle of the group on (none when allowSwitchOff).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle& toggle);
    bool AnyTogglesOn() const;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);

private:
    std::vector<ObjectRef<Toggle>> _toggles;
};

// An on/off control: a tap flips isOn and shows the graphic (the check mark) only while on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged{"Toggle.onValueChanged"};

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    // The graphic shown while on (its object is switched on and off).
    void SetGraphic(Graphic* graphic);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return _group.Get(); }

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDestroy() override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool _isOn = false;
    ObjectRef<Graphic> _graphic;
    ObjectRef<ToggleGroup> _group;
};

// A one-line text entry: a tap focuses it (selects it in the event system); typed text and
// Backspace / Delete edit it at the end; Return or focus loss ends the edit (onEndEdit). While
// focused a blinking caret (a child image "Caret" of the text component) follows the text.
class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        Alphanumeric
    };
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // code points; 0 = no limit
    Event<const std::string&> onValueChanged{"InputField.onValueChanged"};
    Event<const std::string&> onEndEdit{"InputField.onEndEdit"};

    const std::string& GetText() const { return _text; }
    // Sets the text (cut to the limit and content type) and raises onValueChanged when it changed.
    void SetText(const std::string& utf8);
    void SetTextWithoutNotify(const std::string& utf8);
    bool IsFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // The text component that shows the text and the graphic shown while the text is empty.
    void SetTextComponent(Text* text) {
        _textComponent = ObjectRef<Text>(text);
        Refresh();
    }
    void SetPlaceholder(Graphic* placeholder) {
        _placeholder = ObjectRef<Graphic>(placeholder);
        Refresh();
    }

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKeyDown(KeyCode key) override;

protected:
    void LateUpdate() override;

private:
    std::string Filter(const std::string& utf8) const;
    void Refresh();
    void PlaceCaret();

    std::string _text;
    bool _focused = false;
    double _focusTime = 0;
    ObjectRef<GameObject> _caret;
    ObjectRef<Text> _textComponent;
    ObjectRef<Graphic> _placeholder;
};

} // namespace engine

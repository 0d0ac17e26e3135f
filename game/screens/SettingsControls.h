#pragma once

// The small controls of the settings screens: the on/off switch and one entry of an appearance
// picker. Main thread only.

#include <functional>

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace screens {

// An on/off control: the child "On" is shown while on, "Off" while off.
class SwitchScript : public engine::Component {
public:
    void Init(bool isOn) { SwitchTo(isOn); }
    void SwitchTo(bool isOn);
    bool IsSwitchOn() const { return _isSwitchOn; }

private:
    // Looked up on first use: the control may be made on an object that is not active yet.
    void FindParts();

    engine::ObjectRef<engine::GameObject> _objOn, _objOff;
    bool _isSwitchOn = false;
    bool _found = false;
};

// One entry of a picker: its picture on a button and the two marks of the chosen entry (the
// children "CheckMarkPanel" and "CheckMark").
class PanelControl : public engine::Component {
public:
    void SetActive(bool isActive);
    bool IsMarked() const;
    // The picture and what a tap does.
    void InitButton(engine::SpritePtr sprite, std::function<void()> action);

private:
    void FindParts();

    engine::ObjectRef<engine::GameObject> _checkMarkPanelObj, _checkMarkObj;
    engine::ObjectRef<engine::Image> _buttonImage;
    engine::ObjectRef<engine::Button> _button;
    bool _found = false;
};

} // namespace screens

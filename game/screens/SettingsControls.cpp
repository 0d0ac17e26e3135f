/*
 * Finds the child objects of the settings controls by name, once, on first use, and switches them
 * on or off to show a state. SwitchScript keeps its state in a field, while PanelControl reads it
 * back from the check mark object.
 */
#include "game/screens/SettingsControls.h"

namespace screens {

using namespace engine;

void SwitchScript::FindParts() {
    if (_found) return;
    // Set before the lookups, so a child missing at the first use is not looked for again.
    _found = true;
    _objOn = GetGameObject().FindChild("On");
    _objOff = GetGameObject().FindChild("Off");
}

void SwitchScript::SwitchTo(bool isOn) {
    FindParts();
    if (GameObject* on = _objOn.Get()) on->SetActive(isOn);
    if (GameObject* off = _objOff.Get()) off->SetActive(!isOn);
    _isSwitchOn = isOn;
}

void PanelControl::FindParts() {
    if (_found) return;
    _found = true;
    _checkMarkPanelObj = GetGameObject().FindChild("CheckMarkPanel");
    _checkMarkObj = GetGameObject().FindChild("CheckMark");
    if (GameObject* picture = GetGameObject().FindChild("ButtonImage")) _buttonImage = picture->GetComponent<Image>();
    _button = GetComponent<Button>();
}

void PanelControl::SetActive(bool isActive) {
    FindParts();
    if (GameObject* o = _checkMarkPanelObj.Get()) o->SetActive(isActive);
    if (GameObject* o = _checkMarkObj.Get()) o->SetActive(isActive);
}

// Being const it cannot call FindParts, so it searches afresh.
bool PanelControl::IsMarked() const {
    const GameObject* o = GetGameObject().FindChild("CheckMark");
    return o && o->ActiveSelf();
}

void PanelControl::InitButton(SpritePtr sprite, std::function<void()> action) {
    FindParts();
    if (Image* image = _buttonImage.Get()) {
        image->SetSprite(sprite);
        // Without a picture the entry shows a plain tile.
        if (!sprite) image->SetColor(Color(0.35f, 0.4f, 0.5f));
    }
    // Actions add up: after two calls with an action, one tap runs both.
    if (Button* button = _button.Get())
        if (action) button->onClick.Add([action = std::move(action)] { action(); });
}

} // namespace screens

/*
 * Ties variables to text events, toggles and the preferences store through callbacks added and
 * removed in matching lifecycle methods. The text listener and the toggle binding are subscribed
 * from OnEnable to OnDisable. The storage components stay subscribed from loading until OnDestroy,
 * so they keep storing changes while disabled. Each of them puts the stored value into its
 * variable before subscribing, so loading does not trigger its own write.
 */
#include "studio_sdk/variables/VariableComponents.h"

#include "engine/prefs/PlayerPrefs.h"

namespace norrel {

using engine::PlayerPrefs;

void TextIntVariableUpdateListener::OnEnable() {
    if (!variable) return;
    variable->AddCallback(this, &TextIntVariableUpdateListener::OnVariableUpdate);
    // Raises the current value at once, because changes made while this was disabled were not
    // seen.
    OnVariableUpdate();
}

void TextIntVariableUpdateListener::OnDisable() {
    if (variable) variable->RemoveCallback(this, &TextIntVariableUpdateListener::OnVariableUpdate);
}

void TextIntVariableUpdateListener::OnVariableUpdate() {
    onUpdate.Raise(std::to_string(variable->Value()));
}

void BoolVariablePrefStorage::Awake() {
    if (!_variable) return;
    // A missing key falls back to the variable's default. Above 0 reads as true, so a stored 2
    // gives true and -1 gives false.
    _variable->SetValue(PlayerPrefs::GetInt(_key, _variable->DefaultValue() ? 1 : 0) > 0);
    _variable->AddCallback(this, &BoolVariablePrefStorage::OnChanged);
}

void BoolVariablePrefStorage::OnDestroy() {
    if (_variable) _variable->RemoveCallback(this, &BoolVariablePrefStorage::OnChanged);
}

void BoolVariablePrefStorage::OnChanged(const bool& value) {
    PlayerPrefs::SetInt(_key, value ? 1 : 0);
}

void StringVariablePrefStorage::Awake() {
    if (!_variable) return;
    _variable->SetValue(PlayerPrefs::GetString(_key, _variable->DefaultValue()));
    _variable->AddCallback(this, &StringVariablePrefStorage::OnChanged);
}

void StringVariablePrefStorage::OnDestroy() {
    if (_variable) _variable->RemoveCallback(this, &StringVariablePrefStorage::OnChanged);
}

void StringVariablePrefStorage::OnChanged(const std::string& value) {
    PlayerPrefs::SetString(_key, value);
}

void IntVariablePrefStorage::Awake() {
    if (initializeOnAwake && _variable) InitializeWithDefaultValue(_variable->DefaultValue());
}

void IntVariablePrefStorage::InitializeWithDefaultValue(int defaultValue) {
    // A second load would overwrite the variable with the stored value and subscribe again. A null
    // variable leaves the flag unset, so a later call can still succeed.
    if (initialized || !_variable) return;
    initialized = true;
    _variable->SetValue(PlayerPrefs::GetInt(_key, defaultValue));
    _variable->AddCallback(this, &IntVariablePrefStorage::OnChanged);
}

void IntVariablePrefStorage::OnDestroy() {
    if (!initialized) return;
    initialized = false;
    if (_variable) _variable->RemoveCallback(this, &IntVariablePrefStorage::OnChanged);
}

void IntVariablePrefStorage::OnChanged(const int& value) {
    PlayerPrefs::SetInt(_key, value);
}

void BoolVariableToggle::OnEnable() {
    if (!variable) return;
    if (engine::Toggle* control = toggle.Get()) control->SetIsOn(variable->Value());
    variable->AddCallback(this, &BoolVariableToggle::OnStateChanged);
}

void BoolVariableToggle::OnDisable() {
    if (variable) variable->RemoveCallback(this, &BoolVariableToggle::OnStateChanged);
}

void BoolVariableToggle::OnToggle(bool value) {
    if (variable) variable->SetValue(value);
}

void BoolVariableToggle::OnStateChanged(const bool& value) {
    engine::Toggle* control = toggle.Get();
    // Ends the round trip when OnToggle is bound to the toggle: the change reaches the variable,
    // comes back here and finds both equal.
    if (control && control->IsOn() != value) control->SetIsOn(value);
}

} // namespace norrel

/*
 * Carries out small scene actions on the objects, variables and engine services they refer to.
 * Actions whose animator, particle system or variable is not set do nothing. DeactivateOnExit
 * instead listens to its animator from Awake until OnDestroy.
 */
#include "studio_sdk/utils/Actions.h"

#include "engine/device/UrlLauncher.h"

namespace norrel {

void ActionPlayParticles::Do() {
    if (engine::ParticleSystem* system = vfx.Get()) {
        system->Stop(true);
        system->Play();
    }
}

void LoadSceneByName::Do(const std::string& sceneName) {
    if (!GetEngine().LoadScene(sceneName)) engine::Log::Error("[LoadSceneByName] no scene named " + sceneName);
}

void ActionOpenURL::Do() {
    engine::UrlLauncher::Open(url);
}

void ActionSetAnimatorBoolParam::SetValue(bool value) {
    if (Animator* target = animator.Get()) target->SetBool(variableName, value);
}

void ActionSetAnimatorTrigger::SetTrigger(const std::string& name) {
    if (Animator* target = animator.Get()) target->SetTrigger(name);
}

void ActionToggleBoolVariable::SetValue(bool value) {
    if (variable) variable->SetValue(value);
}

void ActionToggleBoolVariable::Flip() {
    if (variable) variable->SetValue(!variable->Value());
}

void DeactivateOnExit::Awake() {
    _animator = GetComponent<Animator>();
    if (Animator* animator = _animator.Get()) {
        // The callback captures this component, so OnDestroy has to remove it before the component
        // goes away.
        _subscription = animator->StateExited.Add([this](const std::string& state) {
            // With no state name given, leaving any state deactivates the object.
            if (_state.empty() || state == _state) GetGameObject().SetActive(false);
        });
    }
}

void DeactivateOnExit::OnDestroy() {
    if (Animator* animator = _animator.Get()) animator->StateExited.Remove(_subscription);
}

} // namespace norrel

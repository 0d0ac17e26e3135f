#pragma once

// One-purpose components whose public operations are bound to controls, animation events or game
// events in scenes, and a wait object for routines.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/shared_assets/SharedAssets.h"
#include "studio_sdk/utils/Animator.h"

namespace norrel {

class ActionPlayParticles : public engine::Component {
public:
    engine::ObjectRef<engine::ParticleSystem> vfx;
    // Clears the particles, then plays.
    void Do();
};

class LoadSceneByName : public engine::Component {
public:
    void Do(const std::string& sceneName);
};

class ActionOpenURL : public engine::Component {
public:
    std::string url;
    void Do();
};

class ActionSetAnimatorBoolParam : public engine::Component {
public:
    engine::ObjectRef<Animator> animator;
    std::string variableName;
    void SetValue(bool value);
};

class ActionSetAnimatorTrigger : public engine::Component {
public:
    engine::ObjectRef<Animator> animator;
    void SetTrigger(const std::string& name);
};

// Writes go through the variable's own change path (read-only guard, change test, notification).
class ActionToggleBoolVariable : public engine::Component {
public:
    engine::BoolVariable* variable = nullptr;
    void SetValue(bool value);
    void Flip();
};

class EngineObjectExtensions : public engine::Component {
public:
    // Active exactly when `inActive` is false.
    void SetInactive(bool inActive) { GetGameObject().SetActive(!inActive); }
    void SwitchActive() { GetGameObject().SetActive(!GetGameObject().ActiveSelf()); }
};

class KeepAcrossScenes : public engine::Component {
protected:
    void Awake() override { GetEngine().DontDestroyOnLoad(&GetGameObject()); }
};

// Animation-state behaviour: deactivates the animator's object when it leaves the state it is
// attached to.
class DeactivateOnExit : public engine::Component {
public:
    // Attaches to the animator on this object, for the named state.
    explicit DeactivateOnExit(std::string state = {}) : _state(std::move(state)) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string _state;
    engine::ObjectRef<Animator> _animator;
    engine::CallbackId _subscription;
};

// Waits until the predicate holds, then runs onComplete once.
class WaitCondition final : public engine::WaitInstruction {
public:
    explicit WaitCondition(std::function<bool()> predicate, std::function<void()> onComplete = {})
        : _predicate(std::move(predicate)), _onComplete(std::move(onComplete)) {}
    bool KeepWaiting(const engine::Clock&) override {
        if (_done) return false;
        if (_predicate && !_predicate()) return true;
        _done = true;
        if (_onComplete) _onComplete();
        return false;
    }

private:
    std::function<bool()> _predicate;
    std::function<void()> _onComplete;
    bool _done = false;
};

} // namespace norrel

#pragma once

// Components that connect variable and event assets to a scene without code: listeners that hand a
// variable's value to response events, storage components that keep a variable in the preferences
// store under a bare key (written without a save; durable at the store's next save), a two-way
// binding of a bool variable and a toggle, and triggers that raise event assets. Every reference,
// key and flag is set where the scene is built.

#include <string>

#include "engine/core/Engine.h"
#include "engine/shared_assets/SharedAssets.h"
#include "engine/ui/Ui.h"

namespace norrel {

// Pushes an integer variable's value as decimal text while enabled.
class TextIntVariableUpdateListener : public engine::Component {
public:
    explicit TextIntVariableUpdateListener(engine::IntVariable* variable_ = nullptr) : variable(variable_) {}
    engine::IntVariable* variable = nullptr;
    engine::Event<const std::string&> onUpdate{"TextIntVariableUpdateListener.onUpdate"};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnVariableUpdate();
};

// Forwards a variable's changes from creation to destruction (also while disabled), and its current
// value when enabled and on the first frame.
template <typename T>
class VariableListener : public engine::Component {
public:
    explicit VariableListener(engine::Variable<T>* variable = nullptr) : _variable(variable) {}
    engine::Variable<T>* _variable = nullptr;
    engine::Event<const T&> onChanged{"VariableListener.onChanged"};

protected:
    void Awake() override {
        if (_variable) _variable->AddCallback(this, &VariableListener::OnChanged);
    }
    void OnEnable() override {
        if (_variable) onChanged.Raise(_variable->Value());
    }
    void Start() override {
        if (_variable) onChanged.Raise(_variable->Value());
    }
    void OnDestroy() override {
        if (_variable) _variable->RemoveCallback(this, &VariableListener::OnChanged);
    }

private:
    void OnChanged(const T& value) { onChanged.Raise(value); }
};

using BoolVariableListener = VariableListener<bool>;
using StringVariableListener = VariableListener<std::string>;

class BoolVariablePrefStorage : public engine::Component {
public:
    explicit BoolVariablePrefStorage(std::string key = {}, engine::BoolVariable* variable = nullptr)
        : _key(std::move(key)), _variable(variable) {}
    std::string _key;
    engine::BoolVariable* _variable = nullptr;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnChanged(const bool& value);
};

class StringVariablePrefStorage : public engine::Component {
public:
    explicit StringVariablePrefStorage(std::string key = {}, engine::StringVariable* variable = nullptr)
        : _key(std::move(key)), _variable(variable) {}
    std::string _key;
    engine::StringVariable* _variable = nullptr;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnChanged(const std::string& value);
};

class IntVariablePrefStorage : public engine::Component {
public:
    explicit IntVariablePrefStorage(std::string key = {}, engine::IntVariable* variable = nullptr,
                                    bool initializeOnAwake_ = true)
        : _key(std::move(key)), _variable(variable), initializeOnAwake(initializeOnAwake_) {}
    std::string _key;
    engine::IntVariable* _variable = nullptr;
    bool initializeOnAwake = true;

    // Loads the stored value (defaultValue when none) and starts storing changes; once only.
    void Init(int defaultValue) { InitializeWithDefaultValue(defaultValue); }
    bool Initialized() const { return initialized; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void InitializeWithDefaultValue(int defaultValue);
    void OnChanged(const int& value);
    bool initialized = false;
};

// Keeps a toggle and a bool variable in step while enabled; neither direction loops.
class BoolVariableToggle : public engine::Component {
public:
    explicit BoolVariableToggle(engine::Toggle* toggle_ = nullptr, engine::BoolVariable* variable_ = nullptr)
        : toggle(toggle_), variable(variable_) {}
    engine::ObjectRef<engine::Toggle> toggle;
    engine::BoolVariable* variable = nullptr;

    // May be bound to the toggle's value-changed event.
    void OnToggle(bool value);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStateChanged(const bool& value);
};

class GameEventTrigger : public engine::Component {
public:
    engine::GameEvent* ev = nullptr;
    void Raise() {
        if (ev) ev->Raise();
    }
};

class BoolGameEventTrigger : public engine::Component {
public:
    engine::BoolGameEvent* ev = nullptr;
    void RaiseTrue() {
        if (ev) ev->Raise(true);
    }
    void RaiseFalse() {
        if (ev) ev->Raise(false);
    }
};

} // namespace norrel

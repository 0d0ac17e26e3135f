#pragma once

// Base of engine-object singletons that survive scene loads (the hub, loading screens, overlays).
//
//   class EngineEventHub : public kit::SingletonMono<EngineEventHub> { ... };
//   EngineEventHub::Instance()   // found in the scene, else made from the template
//                                // "EngineEventHub/EngineEventHub", else an inactive one already
//                                // loaded, else created; survives scene loads
//
// A second object of the type destroys itself. A lookup in the very frame the singleton was
// destroyed answers nullptr (so nothing is rebuilt while the app tears down); a later frame builds
// a new one. "This frame" compares frame counters, not game time, which stands still while paused.

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "kit/startup/TypeName.h"

namespace kit {

template <typename T>
class SingletonMono : public engine::Component {
public:
    static T* Instance();
    // The singleton without any lookup.
    static T* Existing() { return _instance.Get(); }

    bool IsQuitting() const { return _isQuitting; }

protected:
    // Called once this object has become the singleton.
    virtual void SetupSingleton() {}

    void Awake() override;
    void OnApplicationQuit() override { _isQuitting = true; }
    void OnDestroy() override;

private:
    static T* Lookup(engine::Engine& engine);

    static inline engine::ObjectRef<T> _instance;
    static inline const engine::Engine* _destroyedEngine = nullptr;
    static inline std::int64_t _destroyedFrame = -1;
    static inline bool _isInited = false;
    bool _isQuitting = false;
};

template <typename T>
T* SingletonMono<T>::Instance() {
    if (_isInited && _instance) return _instance.Get();
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        engine::Log::Error("[SingletonMono] no engine for " + SimpleTypeName<T>());
        return nullptr;
    }
    return Lookup(*engine);
}

template <typename T>
T* SingletonMono<T>::Lookup(engine::Engine& engine) {
    // 1. Destroyed in this very frame: do not rebuild.
    if (_destroyedFrame > 0 && _destroyedEngine == &engine &&
        _destroyedFrame == static_cast<std::int64_t>(engine.FrameCount()))
        return nullptr;
    // 2. Already known.
    if (T* known = _instance.Get()) {
        engine.DontDestroyOnLoad(&known->GetGameObject());
        _isInited = true;
        return known;
    }
    // 3. In the loaded scenes (its Awake has registered it, unless it is inactive).
    if (T* found = engine.template FindObjectOfType<T>()) {
        _instance = found;
        _isInited = true;
        return found;
    }
    const std::string name = SimpleTypeName<T>();
    // 4. From the template named "<Type>/<Type>".
    if (engine.GetTemplates().Has(name + "/" + name)) {
        if (engine::GameObject* copy = engine.Instantiate(name + "/" + name)) {
            if (T* component = copy->GetComponent<T>()) {
                if (!_instance) _instance = component;
                engine.DontDestroyOnLoad(copy);
                _isInited = true;
                return _instance.Get();
            }
            engine::Log::Error("[SingletonMono] the template " + name + "/" + name + " has no " + name);
            engine.Destroy(copy);
        }
    }
    // 4b. An object of the type that is loaded but inactive (its Awake has not run). The engine
    // cannot copy a live object, so that object itself is woken up: its Awake registers it.
    if (T* dormant = engine.template FindObjectOfType<T>(true)) {
        engine::GameObject& object = dormant->GetGameObject();
        if (!object.ActiveSelf()) object.SetActive(true);
        if (!_instance && object.ActiveInHierarchy()) _instance = dormant;
        if (_instance.Get() == dormant) {
            engine.DontDestroyOnLoad(&object);
            _isInited = true;
            return dormant;
        }
    }
    // 5. A new object with the component.
    engine::GameObject* object = engine.CreateObject(name);
    T* component = object->AddComponent<T>();
    if (!_instance) _instance = component;
    engine.DontDestroyOnLoad(object);
    _isInited = true;
    return _instance.Get();
}

template <typename T>
void SingletonMono<T>::Awake() {
    T* self = static_cast<T*>(this);
    if (!_instance) {
        _instance = self;
        _destroyedFrame = -1;
        _destroyedEngine = nullptr;
        _isInited = true;
        GetEngine().DontDestroyOnLoad(&GetGameObject());
    } else if (_instance.Get() != self) {
        GetGameObject().SetActive(false);
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    SetupSingleton();
}

template <typename T>
void SingletonMono<T>::OnDestroy() {
    if (_instance.Get() == static_cast<T*>(this)) {
        _isInited = false;
        _instance.Reset();
    }
    _destroyedEngine = &GetEngine();
    _destroyedFrame = static_cast<std::int64_t>(GetEngine().FrameCount());
}

} // namespace kit

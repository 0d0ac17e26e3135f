#pragma once

// Base of the platform code's scene singletons (the game-flow dispatcher). The first object of the
// type registers itself when it is created, is renamed "ST_<name>", and survives scene loads only
// when it is marked permanent and is a root object; a later copy destroys itself.
//
// Mark an object permanent before it wakes: build it inactive (a template or a scene builder),
// add the component, SetPermanent(true), then activate it.

#include <string>

#include "engine/core/Engine.h"
#include "kit/log/TXLog.h"
#include "kit/startup/TypeName.h"

namespace kit {

template <typename T>
class TX_Singleton : public engine::Component {
public:
    // The registered object, without any lookup.
    static T* Instance() { return _instance.Get(); }
    // The registered object; when there is none, the first object of the type in the loaded scenes
    // is registered first. Empty when there is none either.
    static T* InstanceSafe();
    static bool IsDestroyed() { return _isDestroyed; }

    void SetPermanent(bool permanent) { _isPermanent = permanent; }
    bool IsPermanent() const { return _isPermanent && GetGameObject().Parent() == nullptr; }

protected:
    virtual void InitSingleton() {}
    virtual void DeInitSingleton() {}

    void Awake() override;
    void OnDestroy() override;

private:
    static void SetupInstance(T* object);

    static inline engine::ObjectRef<T> _instance;
    static inline bool _isDestroyed = false;
    bool _isPermanent = false;
};

template <typename T>
T* TX_Singleton<T>::InstanceSafe() {
    if (T* known = _instance.Get()) return known;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    T* found = engine->template FindObjectOfType<T>();
    if (found) SetupInstance(found);
    return found;
}

template <typename T>
void TX_Singleton<T>::SetupInstance(T* object) {
    _isDestroyed = false;
    _instance = object;
    static_cast<TX_Singleton<T>*>(object)->InitSingleton();
    engine::GameObject& gameObject = object->GetGameObject();
    gameObject.SetName("ST_" + gameObject.Name());
    if (object->IsPermanent()) gameObject.GetEngine().DontDestroyOnLoad(&gameObject);
    TXLog::Log(gameObject.Name() + " init " + FullTypeName<T>(), "-Infrastructure-", &gameObject);
}

template <typename T>
void TX_Singleton<T>::Awake() {
    T* self = static_cast<T*>(this);
    if (!_instance) SetupInstance(self);
    if (_instance.Get() != self) GetEngine().Destroy(&GetGameObject());
}

template <typename T>
void TX_Singleton<T>::OnDestroy() {
    DeInitSingleton();
    if (_instance.Get() == static_cast<T*>(this)) {
        _instance.Reset();
        _isDestroyed = true;
        TXLog::Log(FullTypeName<T>() + " destroyed", "-Infrastructure-");
    }
}

} // namespace kit

/*
 * Runs the shared component that passes the engine's frame calls on to event subscribers. Ensure
 * makes it on demand, Awake settles which instance is registered, and the three update methods
 * raise events only from that one. When the registered reference no longer resolves, the next
 * Ensure makes a new runner.
 */
#include "studio_sdk/utils/Singletons.h"

namespace norrel {

void LogQuittingSingleton(const std::string& typeName) {
    engine::Log::Warning("[MonoSingleton] Instance '" + typeName +
                         "' already destroyed on application quit. Won't create again.");
}

SingletonUpdateRunner* SingletonUpdateRunner::Ensure() {
    if (SingletonUpdateRunner* alive = _registered.Get()) return alive;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    engine::GameObject* object = engine->CreateObject("[SingletonUpdateRunner]");
    object->AddComponent<SingletonUpdateRunner>();
    // Reads the reference again because registering is left to Awake.
    return _registered.Get();
}

void SingletonUpdateRunner::Awake() {
    if (SingletonUpdateRunner* alive = _registered.Get(); alive && alive != this) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    _registered = this;
    GetEngine().DontDestroyOnLoad(&GetGameObject());
}

void SingletonUpdateRunner::Update() {
    if (_registered.Get() == this && OnUpdate.Count() > 0) OnUpdate.Raise();
}

void SingletonUpdateRunner::LateUpdate() {
    if (_registered.Get() == this && OnLateUpdate.Count() > 0) OnLateUpdate.Raise();
}

void SingletonUpdateRunner::FixedUpdate() {
    if (_registered.Get() == this && OnFixedUpdate.Count() > 0) OnFixedUpdate.Raise();
}

} // namespace norrel

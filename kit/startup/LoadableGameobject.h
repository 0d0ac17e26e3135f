#pragma once

// A panel loaded on demand: found in the loaded scenes, else made from the template "<Type>/<Type>"
// or "<Type>", else created with just its component.

#include <string>

#include "engine/core/Engine.h"
#include "kit/startup/TypeName.h"

namespace kit {

template <typename T>
class LoadableGameobject : public engine::Component {
public:
    static T* Load(bool dontDestroyOnLoad);

    // Destroys the panel's object (at the end of the frame).
    void Dispose() { GetEngine().Destroy(&GetGameObject()); }
};

template <typename T>
T* LoadableGameobject<T>::Load(bool dontDestroyOnLoad) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        engine::Log::Error("[LoadableGameobject] no engine for " + SimpleTypeName<T>());
        return nullptr;
    }
    if (T* existing = engine->template FindObjectOfType<T>()) return existing;
    const std::string name = SimpleTypeName<T>();
    engine::GameObject* object = nullptr;
    for (const std::string& templateName : {name + "/" + name, name})
        if (engine->GetTemplates().Has(templateName)) {
            object = engine->Instantiate(templateName);
            break;
        }
    if (!object) {
        object = engine->CreateObject(name);
        object->AddComponent<T>();
    }
    if (dontDestroyOnLoad) engine->DontDestroyOnLoad(object);
    object->SetName(name);
    T* component = object->GetComponent<T>();
    if (!component) engine::Log::Error("[LoadableGameobject] the template of " + name + " has no " + name);
    return component;
}

} // namespace kit

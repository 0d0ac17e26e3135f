#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Engine;
class GameObject;

// A weak reference to a game object or component: Get() answers nullptr once the object is gone
// (destroyed at the end of a frame, or with its scene).
template <typename T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* object) : _object(object), _alive(object ? object->LifeToken() : std::weak_ptr<const void>()) {}
    T* Get() const { return _alive.expired() ? nullptr : _object; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ObjectRef(); }

private:
    T* _object = nullptr;
    std::weak_ptr<const void> _alive;
};

// A piece of behaviour attached to a game object. Override the hooks you need; the engine calls them:
//   Awake       once, when the component first exists on an active object
//   OnEnable    each time it becomes enabled and active (after Awake)
//   Start       once, in the first frame after it was first enabled, before its first Update
//   FixedUpdate every fixed step; Update every frame; LateUpdate every frame after routines
//   OnDisable   each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy   once, when it is destroyed (at the end of the frame Destroy was called in)
//   OnApplicationFocus / OnApplicationPause / OnApplicationQuit
// A hook that throws is logged and does not stop the other components.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }
    Engine& GetEngine() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyRequested; }

    template <typename T>
    T* GetComponent() const;

    // Routines hosted by this component stop when it is destroyed or its object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    bool StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    std::weak_ptr<const void> LifeToken() const { return _life; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*isPaused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class GameObject;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awakened = false;
    bool _enableDelivered = false; // OnEnable ran and OnDisable did not yet
    bool _started = false;
    bool _destroyRequested = false;
    bool _startQueued = false;     // in the engine's list of components waiting for Start
    std::uint64_t _startFrame = 0; // Start may run from this frame on
    std::uint64_t _order = 0;      // creation order, for Start in the order components were made
    // Per-frame hooks the component's type surely leaves as they are here; the frame loop skips them.
    bool _noFixedUpdate = false;
    bool _noUpdate = false;
    bool _noLateUpdate = false;
    std::shared_ptr<const void> _life = std::make_shared<char>(0);
};

// An object in a scene: a name, an active flag, a parent and children, and components.
// Create them through Engine::CreateObject (or Instantiate a template); destroy them with Destroy.
class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Engine& GetEngine() const { return _engine; }
    std::uint64_t Id() const { return _id; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return _destroyRequested; }

    // Hierarchy. A child belongs to its parent's scene; SetParent(nullptr) makes it a root of the
    // active scene (or of the persistent set when its old root survived scene loads).
    GameObject* Parent() const { return _parent; }
    void SetParent(GameObject* parent);
    const std::vector<GameObject*>& Children() const { return _children; }
    GameObject* Root();
    GameObject* FindChild(std::string_view name) const; // direct children only
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Components. AddComponent constructs T with the given arguments and runs Awake and OnEnable at
    // once when the object is active.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const; // this object first, depth first
    template <typename T>
    T* GetComponentInParent() const; // this object first
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    std::weak_ptr<const void> LifeToken() const { return _life; }

private:
    friend class Engine;
    friend class Component;
    GameObject(Engine& engine, std::uint64_t id, std::string name);

    Component* AttachComponent(std::unique_ptr<Component> component);
    void SetActiveInternal(bool active);
    void RefreshActiveInHierarchy(); // recomputes the cached flag for this subtree
    void CollectSubtree(std::vector<GameObject*>& out);

    Engine& _engine;
    std::uint64_t _id;
    std::string _name;
    bool _activeSelf = true;
    bool _activeInHierarchy = true; // cached: own flag and every ancestor's; kept by SetActive / SetParent
    bool _destroyRequested = false;
    GameObject* _parent = nullptr;
    std::vector<GameObject*> _children;
    std::vector<std::unique_ptr<Component>> _components;
    int _sceneSlot = 0; // for roots: the scene load it belongs to, or the persistent slot
    std::shared_ptr<const void> _life = std::make_shared<char>(0);
};

// Inline: the frame loop asks this of every component in every phase.
inline bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyRequested && _gameObject->ActiveInHierarchy();
}

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    // &T::Update names Component::Update only when no class down to T declares one; when it is not
    // accessible from here the hook is kept.
    using Hook = void (Component::*)();
    if constexpr (requires { &T::FixedUpdate; }) raw->_noFixedUpdate = std::is_same_v<decltype(&T::FixedUpdate), Hook>;
    if constexpr (requires { &T::Update; }) raw->_noUpdate = std::is_same_v<decltype(&T::Update), Hook>;
    if constexpr (requires { &T::LateUpdate; }) raw->_noLateUpdate = std::is_same_v<decltype(&T::LateUpdate), Hook>;
    AttachComponent(std::move(component));
    return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& component : _components)
        if (!component->_destroyRequested)
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : _components)
        if (!component->_destroyRequested)
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    return found;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (GameObject* child : _children)
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* object = this; object; object = object->_parent)
        if (T* found = object->GetComponent<T>()) return found;
    return nullptr;
}

} // namespace engine

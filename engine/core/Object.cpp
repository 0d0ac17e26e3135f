/*
 * Keeps the object tree's links and active flags in step and tells the engine when a change really
 * switches something on or off. SetActive, SetParent and SetEnabled store the new state before
 * they call the engine, so hooks run from there see the finished change. The cached
 * _activeInHierarchy has to be refreshed after the own flag or the parent changes and before it is
 * compared with its old value.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

// _gameObject is null until AttachComponent sets it, so a component's constructor cannot use this
// or anything built on it.
Engine& Component::GetEngine() const {
    return _gameObject->GetEngine();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Before Awake, or below an inactive object, just the flag is stored; the engine is called
    // only when the effective state flips now.
    if (!_awakened || _destroyRequested || !_gameObject->ActiveInHierarchy()) return;
    if (enabled)
        GetEngine().Activate(this);
    else
        GetEngine().Deactivate(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetEngine().StartRoutine(std::move(routine), this);
}

bool Component::StopRoutine(RoutineHandle handle) {
    return GetEngine().StopRoutine(handle);
}

void Component::StopAllRoutines() {
    GetEngine().Routines().StopAll(this);
}

GameObject::GameObject(Engine& engine, std::uint64_t id, std::string name)
    : _engine(engine), _id(id), _name(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
    const bool active = _activeSelf && (!_parent || _parent->_activeInHierarchy);
    // Below an inactive object nothing changes when it stays inactive; the early out keeps a toggle
    // of a subtree root proportional to the subtree that actually flips.
    _activeInHierarchy = active;
    for (GameObject* child : _children)
        if (child->_activeInHierarchy != (active && child->_activeSelf)) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // Under an inactive parent both values are false, so the own flag changes without the engine
    // being told.
    bool before = ActiveInHierarchy();
    _activeSelf = active;
    RefreshActiveInHierarchy();
    bool after = ActiveInHierarchy();
    if (before != after && !_destroyRequested) _engine.HierarchyActiveChanged(this, after);
}

GameObject* GameObject::Root() {
    GameObject* object = this;
    while (object->_parent) object = object->_parent;
    return object;
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == _parent) return;
    // The walk starts at the new parent itself, so an object is also refused as its own parent; a
    // cycle would make Root() loop forever.
    for (GameObject* ancestor = parent; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == this) {
            Log::Error("[GameObject] " + _name + " cannot become a child of its own descendant");
            return;
        }
    }
    bool before = ActiveInHierarchy();
    // Taken while the old parent link stands, because a child's own _sceneSlot is not updated when
    // it gets a parent.
    int slot = _engine.SlotOf(this);
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (parent)
        parent->_children.push_back(this);
    else
        _sceneSlot = slot; // a new root stays in the scene it was in
    RefreshActiveInHierarchy();
    bool after = ActiveInHierarchy();
    if (before != after && !_destroyRequested) _engine.HierarchyActiveChanged(this, after);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* child : _children)
        if (child->_name == name && !child->_destroyRequested) return child;
    return nullptr;
}

int GameObject::SiblingIndex() const {
    if (!_parent) return 0;
    auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal, so the size counts the other siblings: with three children, index
    // 3 becomes 2, the last place. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void GameObject::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner and the list entry come before the engine calls, so a hook run by Activate can
    // reach its object and be found by GetComponent.
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    _engine.Register(raw);
    if (ActiveInHierarchy() && !_destroyRequested) _engine.Activate(raw);
    return raw;
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (GameObject* child : _children) child->CollectSubtree(out);
}

} // namespace engine

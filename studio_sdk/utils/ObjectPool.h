#pragma once

// A pool of engine objects made from one object template. Idle objects wait inactive under the pool,
// last returned first reused; the pool grows to the largest number in use at once and never destroys
// anything. Positions and rotations are those of the objects' rect transforms.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace norrel {

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void AttachPool(std::function<void(IPoolable*)> returnAction) = 0;
    virtual void ResetToDefaults() = 0;
    virtual engine::GameObject& gameObject() = 0;
};

class EngineObjectPoolBase : public engine::Component {
public:
    // The template's name in the engine's template registry.
    std::string objectTemplate;
    int poolSize = 0;

    virtual const std::string& ObjectTemplate() const { return objectTemplate; }
    std::size_t IdleCount() const { return _pool.size(); }

protected:
    void Awake() override;
    // A new object from the template under `parent`; nullptr when the template makes no T.
    IPoolable* Make(engine::GameObject* parent);
    IPoolable* Take(engine::Vector2 position, float rotation, engine::GameObject* parent);
    bool Return(IPoolable* object);
    virtual IPoolable* PoolableOf(engine::GameObject& object) const = 0;

private:
    std::vector<IPoolable*> _pool;
};

template <typename T>
class EngineObjectPool : public EngineObjectPoolBase {
public:
    // An active T: the most recently returned one, or a new one when none waits.
    T* Create(engine::Vector2 position, float rotation, engine::GameObject* parent) {
        return dynamic_cast<T*>(Take(position, rotation, parent));
    }
    // Gives an object back; false (and nothing changes) for an object that is not a T.
    bool ReturnToPool(IPoolable* object) { return dynamic_cast<T*>(object) && Return(object); }

protected:
    IPoolable* PoolableOf(engine::GameObject& object) const override { return object.GetComponent<T>(); }
};

} // namespace norrel

/*
 * Fills a list of idle objects on Awake, hands them out through Take and puts them back through
 * Return. Take makes a new object only when the list is empty, and that object joins the list once
 * it is returned.
 */
#include "studio_sdk/utils/ObjectPool.h"

namespace norrel {

void EngineObjectPoolBase::Awake() {
    for (int i = 0; i < poolSize; ++i) {
        IPoolable* made = Make(&GetGameObject());
        // Stops at the first failure, since every copy comes from the same template.
        if (!made) break;
        engine::RectTransform& rect = engine::RectTransform::Ensure(made->gameObject());
        rect.SetPosition({0, 0});
        rect.SetLocalRotation(0);
        _pool.push_back(made);
        made->gameObject().SetActive(false);
    }
}

IPoolable* EngineObjectPoolBase::Make(engine::GameObject* parent) {
    engine::GameObject* copy = GetEngine().Instantiate(ObjectTemplate(), parent);
    if (!copy) return nullptr;
    IPoolable* poolable = PoolableOf(*copy);
    if (!poolable) {
        engine::Log::Error("[EngineObjectPool] the template " + ObjectTemplate() + " makes no poolable object");
        // Removes the unusable copy, which would otherwise stay in the scene under the parent.
        GetEngine().Destroy(copy);
        return nullptr;
    }
    // Lets the object return itself without knowing its pool; the callback captures this pool, so
    // it must not be called after the pool is gone.
    poolable->AttachPool([this](IPoolable* object) { Return(object); });
    return poolable;
}

IPoolable* EngineObjectPoolBase::Take(engine::Vector2 position, float rotation, engine::GameObject* parent) {
    if (_pool.empty()) {
        IPoolable* made = Make(parent);
        if (!made) return nullptr;
        engine::RectTransform& rect = engine::RectTransform::Ensure(made->gameObject());
        rect.SetPosition(position);
        // Converts a world rotation to a local one: 90 under a parent turned by 30 gives 60.
        rect.SetLocalRotation(rotation - (rect.Parent() ? rect.Parent()->WorldRotation() : 0.0f));
        return made;
    }
    IPoolable* reused = _pool.back();
    _pool.pop_back();
    engine::RectTransform& rect = engine::RectTransform::Ensure(reused->gameObject());
    rect.SetParent(parent, true);
    rect.SetLocalPosition(position);
    rect.SetLocalRotation(rotation);
    // Reset while still inactive, so the object has its defaults by the time it is activated.
    reused->ResetToDefaults();
    reused->gameObject().SetActive(true);
    return reused;
}

bool EngineObjectPoolBase::Return(IPoolable* object) {
    // Refuses null and any object that is not the poolable this pool finds on its engine object.
    if (!object || PoolableOf(object->gameObject()) != object) return false;
    engine::RectTransform::Ensure(object->gameObject()).SetParent(&GetGameObject(), true);
    object->gameObject().SetActive(false);
    _pool.push_back(object);
    return true;
}

} // namespace norrel

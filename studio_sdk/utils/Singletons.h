#pragma once

// The studio's lazy singleton bases. Each concrete type keeps one instance, made on the first read
// of Instance() under a lock of that type; reads of a made instance take no lock.
//
//   Singleton<T>            a plain object
//   SingletonWithUpdate<T>  a plain object fed per-frame, late-frame and fixed-step calls by the
//                           hidden SingletonUpdateRunner component (one per process)
//   SingletonMono<T>        an engine component, found in the loaded scenes or made on an object of
//                           its own that survives scene loads; once the registered instance is
//                           destroyed the type makes no other for the rest of the process
//
// OnInitialize runs once, right after lazy creation, with the instance already visible. An error
// thrown by a constructor or OnInitialize reaches the reader of Instance(); an instance whose
// OnInitialize threw stays stored.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "kit/startup/TypeName.h"

namespace norrel {

namespace detail {

// One lazily made object per type: made under a lock on the first Get, read without one after.
template <typename T>
class LazyInstance {
public:
    // `initialize` runs on the new object inside the lock, once it is visible to Get.
    template <typename Initialize>
    T& Get(Initialize&& initialize) {
        if (T* made = _instance.load(std::memory_order_acquire)) return *made;
        std::lock_guard lock(_lock);
        if (!_instance.load(std::memory_order_relaxed)) {
            _owned.reset(new T());
            _instance.store(_owned.get(), std::memory_order_release);
            initialize(*_owned);
        }
        return *_instance.load(std::memory_order_relaxed);
    }
    T* Peek() const { return _instance.load(std::memory_order_acquire); }
    void Reset(bool locked) {
        std::unique_lock lock(_lock, std::defer_lock);
        if (locked) lock.lock();
        _instance.store(nullptr, std::memory_order_release);
        _owned.reset();
    }

private:
    std::atomic<T*> _instance{nullptr};
    std::mutex _lock;
    std::unique_ptr<T> _owned;
};

} // namespace detail

template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T& Instance() {
        return _lazy.Get([](T& made) { static_cast<Singleton<T>&>(made).OnInitialize(); });
    }
    static bool HasInstance() { return _lazy.Peek() != nullptr; }
    // Forgets the instance under the lock; the old object is not told.
    static void ResetInstance() { _lazy.Reset(true); }

protected:
    Singleton() = default;
    virtual void OnInitialize() {}

private:
    static inline detail::LazyInstance<T> _lazy;
};

// The hidden component that feeds the per-frame singletons. It lives on its own object
// "[SingletonUpdateRunner]", kept across scene loads; a second runner destroys its own object.
class SingletonUpdateRunner : public engine::Component {
public:
    // The registered runner, or nullptr when none is alive.
    static SingletonUpdateRunner* Instance() { return _registered.Get(); }
    // The registered runner, made on a new object when none is alive.
    static SingletonUpdateRunner* Ensure();

    engine::Event<> OnUpdate{"SingletonUpdateRunner.OnUpdate"};
    engine::Event<> OnLateUpdate{"SingletonUpdateRunner.OnLateUpdate"};
    engine::Event<> OnFixedUpdate{"SingletonUpdateRunner.OnFixedUpdate"};

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    static inline engine::ObjectRef<SingletonUpdateRunner> _registered;
};

template <typename T>
class SingletonWithUpdate {
public:
    virtual ~SingletonWithUpdate() = default;

    static T& Instance() {
        return _lazy.Get([](T& made) { static_cast<SingletonWithUpdate<T>&>(made).Hook(); });
    }
    static bool HasInstance() { return _lazy.Peek() != nullptr; }

    // Unhooks the instance from the runner (when both exist) and forgets it; no lock.
    static void ResetInstance() {
        if (T* made = _lazy.Peek()) {
            auto& base = static_cast<SingletonWithUpdate<T>&>(*made);
            if (SingletonUpdateRunner* runner = base._runner.Get()) {
                runner->OnUpdate.Remove(base._updateId);
                runner->OnFixedUpdate.Remove(base._fixedId);
                runner->OnLateUpdate.Remove(base._lateId);
            }
        }
        _lazy.Reset(false);
    }

protected:
    SingletonWithUpdate() = default;
    virtual void OnInitialize() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}

private:
    void Hook() {
        if (SingletonUpdateRunner* runner = SingletonUpdateRunner::Ensure()) {
            _runner = runner;
            _updateId = runner->OnUpdate.Add([this] { OnUpdate(); });
            _lateId = runner->OnLateUpdate.Add([this] { OnLateUpdate(); });
            _fixedId = runner->OnFixedUpdate.Add([this] { OnFixedUpdate(); });
        }
        OnInitialize();
    }

    static inline detail::LazyInstance<T> _lazy;
    engine::ObjectRef<SingletonUpdateRunner> _runner;
    engine::CallbackId _updateId;
    engine::CallbackId _lateId;
    engine::CallbackId _fixedId;
};

void LogQuittingSingleton(const std::string& typeName);

template <typename T>
class SingletonMono : public engine::Component {
public:
    // The component instance; nullptr once the registered instance was destroyed, and when there
    // is no engine.
    static T* Instance() {
        if (_applicationIsQuitting) {
            LogQuittingSingleton(kit::FullTypeName<T>());
            return nullptr;
        }
        if (T* alive = _instance.Get()) return alive;
        std::lock_guard lock(_lock);
        if (!_instance.Get()) {
            engine::Engine* engine = engine::Engine::Current();
            if (!engine) return nullptr;
            T* found = engine->template FindObjectOfType<T>(true);
            if (!found) {
                engine::GameObject* object = engine->CreateObject("[Singleton] " + kit::FullTypeName<T>());
                found = object->AddComponent<T>();
                engine->DontDestroyOnLoad(object);
            }
            _instance = found;
            static_cast<SingletonMono<T>*>(found)->OnInitialize();
        }
        return _instance.Get();
    }

    // Tests: a fresh process as far as this type is concerned.
    static void ResetStatics() {
        _instance.Reset();
        _applicationIsQuitting = false;
    }

protected:
    virtual void OnInitialize() {}
    void OnDestroy() override {
        if (_instance.Get() == static_cast<T*>(this)) _applicationIsQuitting = true;
    }

private:
    static inline engine::ObjectRef<T> _instance;
    static inline std::mutex _lock;
    static inline bool _applicationIsQuitting = false;
};

} // namespace norrel

#pragma once

// A counter of references held by named owners. Listeners hear when the counter passes between
// empty and not empty (newest listener first) and read IsEmpty to learn which way it went.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/shared_assets/SharedAssets.h"

namespace norrel {

class RefCounter {
public:
    bool IsEmpty() const { return _references.empty(); }
    bool NotEmpty() const { return !_references.empty(); }

    void Acquire(const std::string& owner);
    void Release(const std::string& owner);
    void Apply(const std::string& owner, bool acquire) { acquire ? Acquire(owner) : Release(owner); }

    // The same callback identity may be added twice; Remove takes out its first registration.
    void AddListener(engine::CallbackId id, std::function<void()> callback);
    engine::CallbackId AddListener(std::function<void()> callback);
    void RemoveListener(const engine::CallbackId& id);
    void ResetReferences();

private:
    int CountOf(const std::string& owner) const;
    void Notify();

    struct Listener {
        engine::CallbackId id;
        std::function<void()> callback;
    };
    std::vector<std::string> _references;
    std::vector<Listener> _actions;
};

// An asset that carries one counter; its operations may be bound to controls and events.
class RefCounterProvider : public engine::SharedAsset {
public:
    using engine::SharedAsset::SharedAsset;

    bool IsEmpty() const { return counter.IsEmpty(); }
    bool NotEmpty() const { return counter.NotEmpty(); }
    void Acquire(const std::string& owner) { counter.Acquire(owner); }
    void Release(const std::string& owner) { counter.Release(owner); }
    void Apply(const std::string& owner, bool acquire) { counter.Apply(owner, acquire); }
    void AddListener(engine::CallbackId id, std::function<void()> callback) {
        counter.AddListener(id, std::move(callback));
    }
    void RemoveListener(const engine::CallbackId& id) { counter.RemoveListener(id); }
    void ResetReferences() { counter.ResetReferences(); }

    RefCounter counter;
};

} // namespace norrel

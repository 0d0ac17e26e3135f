/*
 * Keeps one list entry for each held reference, so an owner that acquires twice must release
 * twice. The list changes before listeners run, so they already read the new state. Only an
 * acquire on an empty list or a release that empties it calls them.
 */
#include "studio_sdk/utils/RefCounter.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace norrel {

namespace {
void LogLine(const char* action, const std::string& owner, int left) {
    engine::Log::Info(std::string("[") + action + "] Owner: " + owner + ". Refs left: " + std::to_string(left));
}
} // namespace

int RefCounter::CountOf(const std::string& owner) const {
    return static_cast<int>(std::count(_references.begin(), _references.end(), owner));
}

void RefCounter::Acquire(const std::string& owner) {
    // Must be read before the push, after which the list cannot be empty.
    const bool wasEmpty = IsEmpty();
    _references.push_back(owner);
    LogLine("acquire", owner, CountOf(owner));
    if (wasEmpty) Notify();
}

void RefCounter::Release(const std::string& owner) {
    auto it = std::find(_references.begin(), _references.end(), owner);
    if (it == _references.end()) {
        engine::Log::Error("[release] Owner " + owner + " not found.");
        return;
    }
    // Removes one entry only: with "A" held twice, this release leaves 1 and no listener runs.
    _references.erase(it);
    LogLine("release", owner, CountOf(owner));
    if (IsEmpty()) Notify();
}

void RefCounter::AddListener(engine::CallbackId id, std::function<void()> callback) {
    if (callback) _actions.push_back({id, std::move(callback)});
}

engine::CallbackId RefCounter::AddListener(std::function<void()> callback) {
    engine::CallbackId id = engine::CallbackId::Unique();
    AddListener(id, std::move(callback));
    return id;
}

void RefCounter::RemoveListener(const engine::CallbackId& id) {
    auto it = std::find_if(_actions.begin(), _actions.end(), [&](const Listener& l) { return l.id == id; });
    if (it != _actions.end()) _actions.erase(it);
}

void RefCounter::ResetReferences() {
    _references.clear();
    engine::Log::Info("[reset] All references have been cleared.");
}

void RefCounter::Notify() {
    // Walking a copy lets callbacks add or remove listeners; one removed during the round is still
    // called.
    auto snapshot = _actions;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) it->callback();
}

} // namespace norrel

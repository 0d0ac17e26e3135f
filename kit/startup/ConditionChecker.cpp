/*
 * Keeps predicates with their identities in insertion order and calls them afresh on every query,
 * caching no result. Both AddCondition forms refuse an empty function, which is what lets
 * AreAllConditionsMet call each entry without testing it first.
 */
#include "kit/startup/ConditionChecker.h"

#include "engine/core/Log.h"

namespace kit {

engine::CallbackId ConditionChecker::AddCondition(Condition condition) {
    if (!condition) {
        LogError("Argument error: the condition is empty (parameter 'condition')");
        return {};
    }
    engine::CallbackId id = engine::CallbackId::Unique();
    _conditions.push_back({id, std::move(condition)});
    return id;
}

void ConditionChecker::AddCondition(const engine::CallbackId& id, Condition condition) {
    if (!condition) {
        LogError("Argument error: the condition is empty (parameter 'condition')");
        return;
    }
    _conditions.push_back({id, std::move(condition)});
}

bool ConditionChecker::RemoveCondition(const engine::CallbackId& id) {
    // A refused AddCondition returns an empty identity, so handing that back here removes nothing.
    if (id.IsEmpty()) return false;
    for (auto it = _conditions.begin(); it != _conditions.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, hence the immediate return; a duplicate under the
            // same identity stays.
            _conditions.erase(it);
            return true;
        }
    }
    return false;
}

bool ConditionChecker::AreAllConditionsMet() const {
    for (const auto& entry : _conditions)
        if (!entry.condition()) return false;
    return true;
}

void ConditionChecker::Log(const std::string& message) const {
    engine::Log::Info("[" + logPrefix + "] " + message);
}

void ConditionChecker::LogError(const std::string& message) const {
    engine::Log::Error("[" + logPrefix + "] " + message);
}

} // namespace kit

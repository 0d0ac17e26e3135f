#pragma once

// A named list of conditions that answers whether all of them hold.

#include "engine/core/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

class ConditionChecker {
public:
    using Condition = std::function<bool()>;

    explicit ConditionChecker(std::string logPrefix_) : logPrefix(std::move(logPrefix_)) {}

    // Appends the condition (duplicates allowed) and returns its identity for RemoveCondition.
    // An empty condition is an argument error: it is logged, nothing is added and the identity
    // is empty.
    engine::CallbackId AddCondition(Condition condition);
    // The same under an identity of the caller's, e.g. CallbackId::Of(this, &T::IsReady).
    void AddCondition(const engine::CallbackId& id, Condition condition);
    // Removes the first condition with that identity; an empty identity is ignored.
    bool RemoveCondition(const engine::CallbackId& id);
    void Clear() { _conditions.clear(); }

    // Tested in insertion order, stopping at the first that does not hold; true when empty.
    bool AreAllConditionsMet() const;
    std::size_t Count() const { return _conditions.size(); }

    void Log(const std::string& message) const;
    void LogError(const std::string& message) const;

    std::string logPrefix;

private:
    struct Entry {
        engine::CallbackId id;
        Condition condition;
    };
    std::vector<Entry> _conditions;
};

} // namespace kit

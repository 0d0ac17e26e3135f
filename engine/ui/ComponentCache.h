#pragma once
// What an object's components are, by type, kept while its components stay the same (same
// addresses, same dynamic types). Looking through every component of every node with
// dynamic_cast on every frame is otherwise the main per-frame cost of the UI.

#include "engine/core/Object.h"

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <typename Parts>
class ComponentCache {
public:
    // The components of an object, by kind; build(object, parts) fills them when the components changed.
    // Enabled and destroyed states are not cached: callers check them.
    template <typename Build>
    const Parts& Get(const GameObject& object, const Build& build) {
        Entry& e = _entries[object.Id()];
        e.seen = _generation;
        if (!Matches(e.signature, object)) {
            e.signature.clear();
            for (const auto& c : object.Components()) e.signature.emplace_back(c.get(), &typeid(*c));
            e.parts = Parts{};
            build(object, e.parts);
        }
        return e.parts;
    }

    // Called once per pass: entries of objects not seen for a while are dropped.
    void Sweep() {
        if (++_generation % 64 != 0) return;
        for (auto it = _entries.begin(); it != _entries.end();)
            it = it->second.seen + 64 < _generation ? _entries.erase(it) : std::next(it);
    }

private:
    using Signature = std::vector<std::pair<const Component*, const std::type_info*>>;
    struct Entry {
        Signature signature;
        Parts parts;
        std::uint64_t seen = 0;
    };

    static bool Matches(const Signature& s, const GameObject& object) {
        const auto& components = object.Components();
        if (s.size() != components.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i].first != components[i].get() || s[i].second != &typeid(*components[i])) return false;
        return true;
    }

    std::unordered_map<std::uint64_t, Entry> _entries; // by object id (ids are never reused)
    std::uint64_t _generation = 0;
};

} // namespace engine

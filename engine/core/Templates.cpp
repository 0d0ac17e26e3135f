/*
 * Stores object builders under unique names in a sorted map that lookups search by string_view.
 */
#include "engine/core/Templates.h"

namespace engine {

void TemplateRegistry::Register(std::string name, Builder builder) {
    // An empty builder is ignored, so Find never returns one that cannot be called.
    if (builder) _builders[std::move(name)] = std::move(builder);
}

bool TemplateRegistry::Has(std::string_view name) const {
    return _builders.find(name) != _builders.end();
}

const TemplateRegistry::Builder* TemplateRegistry::Find(std::string_view name) const {
    auto found = _builders.find(name);
    // Points into the map; registering the name again changes the builder behind it.
    return found == _builders.end() ? nullptr : &found->second;
}

std::vector<std::string> TemplateRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : _builders) names.push_back(name);
    return names;
}

} // namespace engine

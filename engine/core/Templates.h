#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// Object templates by name (the engine's prefabs). A builder fills a fresh, still inactive object
// with its components and children; Engine::Instantiate then activates it.
class TemplateRegistry {
public:
    using Builder = std::function<void(GameObject&)>;

    void Register(std::string name, Builder builder); // replaces a template of the same name
    bool Has(std::string_view name) const;
    const Builder* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Builder, std::less<>> _builders;
};

} // namespace engine

/*
 * Keeps a component's translation in step with the selected language: it subscribes to the
 * language event on awake, translates on start and on each raise, and unsubscribes on destroy.
 */
#include "kit/localization/ComponentLocalizator.h"

#include "engine/core/Log.h"
#include "kit/localization/LanguageController.h"

#include <vector>

namespace kit {

void ComponentLocalizator::Awake() {
    _languageSubscription = LanguageController::onLanguageChanged().Add([this] { Translate(); });
}

void ComponentLocalizator::Start() {
    Translate();
}

void ComponentLocalizator::OnDestroy() {
    // The handler captures this, so it must be gone before the component is.
    LanguageController::onLanguageChanged().Remove(_languageSubscription);
}

void ComponentLocalizator::Translate() {
    Translate(LanguageController::languageSelected());
}

std::string ComponentLocalizator::ObjectPath() const {
    std::vector<std::string> names;
    for (const engine::GameObject* object = &GetGameObject(); object; object = object->Parent())
        names.push_back(object->Name());
    std::string path;
    // Names were gathered from the object up, so they are joined in reverse: Title, Menu, Canvas
    // gives "Canvas/Menu/Title".
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return path;
}

void ComponentLocalizator::LogError(const std::string& message) const {
    engine::Log::Error("###[Localizator]: " + message + " at path: " + ObjectPath());
}

} // namespace kit

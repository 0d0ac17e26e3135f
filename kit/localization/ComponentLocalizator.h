#pragma once

// The base of the components that show the localized text or picture of their key on the object
// they sit on, translated when the object starts and again whenever the language changes.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "kit/localization/Language.h"

#include <string>

namespace kit {

class ComponentLocalizator : public engine::Component {
public:
    const std::string& Key() const { return _key; }
    void SetKey(std::string key) { _key = std::move(key); }

    virtual void Translate(Language language) = 0;
    // Into the selected language.
    void Translate();

    // "###[Localizator]: " + message + " at path: " + the object's path from its root.
    void LogError(const std::string& message) const;
    std::string ObjectPath() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    std::string _key;

private:
    engine::CallbackId _languageSubscription;
};

} // namespace kit

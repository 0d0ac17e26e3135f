/*
 * Fills a drop-down with the enabled languages and passes the player's choice to
 * LanguageController. Options stand in the order of the enabled list, so an option's index is also
 * the language's index.
 */
#include "kit/localization/LanguageChangerDropdown.h"

#include "kit/localization/LanguageController.h"

#include <algorithm>

namespace kit {

void LanguageChangerDropdown::Awake() {
    _d = GetComponent<engine::Dropdown>();
    if (auto* d = _d.Get()) d->onValueChanged.Add(this, &LanguageChangerDropdown::OnValueChanged);
}

void LanguageChangerDropdown::Start() {
    auto* d = _d.Get();
    if (!d) return;
    const auto& enabled = LanguageController::languagesEnabled();
    std::vector<std::string> names;
    for (Language language : enabled) names.push_back(LanguageController::GetLocalizedLanguageName(language));
    d->SetOptions(std::move(names));
    auto it = std::find(enabled.begin(), enabled.end(), LanguageController::languageSelected());
    // Notifying here would run OnValueChanged and, with the fallback 0, overwrite the player's
    // selection.
    d->SetValueWithoutNotify(it == enabled.end() ? 0 : static_cast<int>(it - enabled.begin()));
}

void LanguageChangerDropdown::OnValueChanged(int index) {
    const auto& enabled = LanguageController::languagesEnabled();
    // The enabled list may have become shorter since the options were filled.
    if (index < 0 || index >= static_cast<int>(enabled.size())) return;
    LanguageController::ChangeLanguage(enabled[static_cast<size_t>(index)]);
}

} // namespace kit

#pragma once

// Which language the texts are shown in: the player's stored choice, else the device language
// when it is enabled, else the default language. All state is static and loaded on first use.

#include "engine/core/Event.h"
#include "kit/localization/Language.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kit {

struct LanguageReplacementItem {
    Language from;
    Language to;
};

// Languages to use in place of a language that is not enabled.
class LanguageReplacement {
public:
    std::vector<LanguageReplacementItem> replacements;
    std::optional<Language> Find(Language from);

private:
    std::optional<std::map<Language, Language>> _dictionary;
};

struct LangsContainer {
    std::vector<int> langs;
};

class LanguageController {
public:
    static constexpr const char* SelectedPrefsKey = "LocalizationSelected";

    // From the asset "ZeoLocalization/languageSelected" (a language number); English when the
    // asset is missing or holds no language number.
    static Language languageDefault();
    static void SetLanguageDefault(Language language);

    // From the asset "ZeoLocalization/languagesEnabled" ({"langs":[numbers]}); the default
    // language alone when the asset is missing or lists none.
    static const std::vector<Language>& languagesEnabled();
    static void SetLanguagesEnabled(std::vector<Language> languages);

    // The device's language: the one set for it, else taken from the locale of the environment.
    static Language languageSystem();
    static void SetLanguageSystem(std::optional<Language> language);

    static Language languageSelected();
    static void SetLanguageSelected(Language language);
    static void ChangeLanguage(Language language) { SetLanguageSelected(language); }

    static bool isLanguageEnabled(Language language);
    static std::string GetLocalizedLanguageName(Language language);

    // Raised once per change, for the language finally chosen.
    static engine::Event<>& onLanguageChanged();

    // Forgets what was loaded, so the assets are read again on next use.
    static void Reset();

    // The language of a locale name such as "de_DE.UTF-8" or "pt-BR"; Unknown when none matches.
    static Language LanguageOfLocale(std::string_view locale);
};

} // namespace kit

/*
 * Works out which language is shown and tells listeners when it changes. The default and the
 * enabled languages are read from assets on first use and kept in one static state, while the
 * selection lives in PlayerPrefs. Reading the selection for the first time also stores it. A
 * change starts at the requested language, moves on until it reaches an enabled one, and then
 * raises the event.
 */
#include "kit/localization/LanguageController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/utils/InvariantNumber.h"

#include <algorithm>
#include <cstdlib>

namespace kit {

namespace {

// What has been loaded or set so far. An empty default or enabled list means it is still to be
// read; an empty system language means the environment is asked on each call.
struct State {
    std::optional<Language> languageDefault;
    std::optional<std::vector<Language>> languagesEnabled;
    std::optional<Language> languageSystem;
    // A player who asks for Belarusian gets Russian when Belarusian is not enabled.
    LanguageReplacement replacements = [] {
        LanguageReplacement r;
        r.replacements.push_back({Language::Belarusian, Language::Russian});
        return r;
    }();
};

State& S() {
    // Created on the first call, so it also exists for callers that run during static
    // initialization.
    static State state;
    return state;
}

std::optional<std::string> LoadText(std::string_view name) {
    if (engine::Engine* engine = engine::Engine::Current()) {
        if (auto asset = engine->GetResources().LoadText(name)) return asset->text;
        return std::nullopt;
    }
    // With no current engine, a temporary Resources object reads the asset instead.
    engine::Resources resources;
    if (auto asset = resources.LoadText(name)) return asset->text;
    return std::nullopt;
}

} // namespace

std::optional<Language> LanguageReplacement::Find(Language from) {
    // The map is built at the first lookup and then kept, so the list has to be complete by then.
    // For a repeated source language, emplace keeps the first replacement.
    if (!_dictionary) {
        _dictionary.emplace();
        for (const auto& item : replacements) _dictionary->emplace(item.from, item.to);
    }
    auto it = _dictionary->find(from);
    if (it == _dictionary->end()) return std::nullopt;
    return it->second;
}

Language LanguageController::languageDefault() {
    auto& s = S();
    if (!s.languageDefault) {
        // Set before reading, so each failure below leaves English and the asset is tried only
        // once. A file holding 30 gives Russian; 44 is out of range and brings the warning.
        s.languageDefault = Language::English;
        if (auto text = LoadText("ZeoLocalization/languageSelected")) {
            auto number = InvariantNumber::ParseInt(*text);
            auto language = number ? LanguageFromNumber(*number) : std::nullopt;
            if (language)
                s.languageDefault = *language;
            else
                engine::Log::Warning("[Localization] ZeoLocalization/languageSelected holds no language number; "
                                     "English is the default language");
        }
    }
    return *s.languageDefault;
}

void LanguageController::SetLanguageDefault(Language language) {
    S().languageDefault = language;
}

const std::vector<Language>& LanguageController::languagesEnabled() {
    auto& s = S();
    if (!s.languagesEnabled) {
        std::vector<Language> languages;
        if (auto text = LoadText("ZeoLocalization/languagesEnabled")) {
            const auto json = engine::ParseJson(*text, "ZeoLocalization/languagesEnabled");
            if (json && json->is_object() && json->contains("langs") && (*json)["langs"].is_array()) {
                // Bad items are skipped and the order is kept: [10, 99, "x", 30] gives English and
                // Russian.
                for (const auto& item : (*json)["langs"])
                    if (item.is_number_integer())
                        if (auto language = LanguageFromNumber(item.get<long long>())) languages.push_back(*language);
            } else {
                engine::Log::Error("[Localization] ZeoLocalization/languagesEnabled is not {\"langs\":[...]}");
            }
        }
        // Keeps the list from ever being empty, which the button's first index and front() in
        // SetLanguageSelected rely on.
        if (languages.empty()) languages.push_back(languageDefault());
        s.languagesEnabled = std::move(languages);
    }
    return *s.languagesEnabled;
}

void LanguageController::SetLanguagesEnabled(std::vector<Language> languages) {
    // Keeps the same rule as loading: the list has at least one language.
    if (languages.empty()) languages.push_back(languageDefault());
    S().languagesEnabled = std::move(languages);
}

Language LanguageController::LanguageOfLocale(std::string_view locale) {
    static const std::map<std::string, Language, std::less<>> codes = {
        {"af", Language::Afrikaans},     {"ar", Language::Arabic},        {"eu", Language::Basque},
        {"be", Language::Belarusian},    {"bg", Language::Bulgarian},     {"ca", Language::Catalan},
        {"zh", Language::Chinese},       {"cs", Language::Czech},         {"da", Language::Danish},
        {"nl", Language::Dutch},         {"en", Language::English},       {"et", Language::Estonian},
        {"fo", Language::Faroese},       {"fi", Language::Finnish},       {"fr", Language::French},
        {"de", Language::German},        {"el", Language::Greek},         {"he", Language::Hebrew},
        {"hu", Language::Hungarian},     {"is", Language::Icelandic},     {"id", Language::Indonesian},
        {"it", Language::Italian},       {"ja", Language::Japanese},      {"ko", Language::Korean},
        {"lv", Language::Latvian},       {"lt", Language::Lithuanian},    {"nb", Language::Norwegian},
        {"nn", Language::Norwegian},     {"no", Language::Norwegian},     {"pl", Language::Polish},
        {"pt", Language::Portuguese},    {"ro", Language::Romanian},      {"ru", Language::Russian},
        {"sh", Language::SerboCroatian}, {"sr", Language::SerboCroatian}, {"hr", Language::SerboCroatian},
        {"sk", Language::Slovak},        {"sl", Language::Slovenian},     {"es", Language::Spanish},
        {"sv", Language::Swedish},       {"th", Language::Thai},          {"tr", Language::Turkish},
        {"uk", Language::Ukrainian},     {"vi", Language::Vietnamese},    {"hi", Language::Hindi},
    };
    std::string code;
    // Only the part before the first separator counts: "pt-BR" gives "pt". For the same reason
    // "zh-CN" and "zh-TW" both give Chinese, not the simplified or traditional entry, and "C"
    // gives Unknown.
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto it = codes.find(code);
    return it == codes.end() ? Language::Unknown : it->second;
}

Language LanguageController::languageSystem() {
    auto& s = S();
    if (s.languageSystem) return *s.languageSystem;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides, even if its locale maps to
        // Unknown; the later ones are then not looked at.
        if (value && *value) return LanguageOfLocale(value);
    }
    return Language::Unknown;
}

void LanguageController::SetLanguageSystem(std::optional<Language> language) {
    S().languageSystem = language;
}

bool LanguageController::isLanguageEnabled(Language language) {
    const auto& enabled = languagesEnabled();
    return std::find(enabled.begin(), enabled.end(), language) != enabled.end();
}

Language LanguageController::languageSelected() {
    if (engine::PlayerPrefs::HasKey(SelectedPrefsKey)) {
        // A stored number outside the enumeration gives the default language, and the preference
        // itself stays unchanged.
        auto language = LanguageFromNumber(engine::PlayerPrefs::GetInt(SelectedPrefsKey, -1));
        return language ? *language : languageDefault();
    }
    Language system = languageSystem();
    Language chosen = isLanguageEnabled(system) ? system : languageDefault();
    // Stores the outcome, so a later change of the device language no longer affects the
    // selection. The event is not raised, as this only settles the first value.
    engine::PlayerPrefs::SetInt(SelectedPrefsKey, static_cast<int>(chosen));
    return chosen;
}

void LanguageController::SetLanguageSelected(Language language) {
    // Each step moves to an enabled language or to one with a replacement, so this ends; the
    // bound only guards against a replacement list that loops.
    for (int step = 0; step < LanguageCount + 2; ++step) {
        // Stored before the event is raised, because listeners such as ComponentLocalizator read
        // the selection back from the preferences. With English and Russian enabled, a request for
        // Belarusian stores 3, moves to Russian, stores 30 and raises the event once.
        engine::PlayerPrefs::SetInt(SelectedPrefsKey, static_cast<int>(language));
        if (isLanguageEnabled(language)) {
            onLanguageChanged().Raise();
            return;
        }
        // A replacement goes before the default language, so Belarusian becomes Russian even when
        // English is the enabled default.
        if (auto replacement = S().replacements.Find(language); replacement) {
            language = *replacement;
        } else if (isLanguageEnabled(languageDefault())) {
            language = languageDefault();
        } else {
            // Reached when the default is not enabled either; the first enabled language ends the
            // search in the next step.
            language = languagesEnabled().front();
        }
    }
}

std::string LanguageController::GetLocalizedLanguageName(Language language) {
    // These two are shown in their own script; the others use the enumeration name.
    if (language == Language::Russian) return "Русский";
    if (language == Language::Ukrainian) return "Українська";
    return std::string(LanguageName(language));
}

engine::Event<>& LanguageController::onLanguageChanged() {
    static engine::Event<> event("onLanguageChanged");
    return event;
}

// Drops values given through the setters as well as loaded ones. The replacements and the stored
// selection stay, and no event is raised.
void LanguageController::Reset() {
    auto& s = S();
    s.languageDefault.reset();
    s.languagesEnabled.reset();
    s.languageSystem.reset();
}

} // namespace kit

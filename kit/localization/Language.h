#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The languages of the localization, by their fixed numbers (stored in preferences and assets).
enum class Language {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English = 10,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian = 20,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian = 30,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified = 40,
    ChineseTraditional,
    Hindi,
    Unknown = 43,
};

inline constexpr int LanguageCount = 44;

// The enumeration name ("English").
std::string_view LanguageName(Language language);
// The language with that name, in any letter case; Unknown when no name matches.
Language LanguageFromName(std::string_view name);
// The language of that number; empty when the number is outside the enumeration.
std::optional<Language> LanguageFromNumber(long long number);

} // namespace kit

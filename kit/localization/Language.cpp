/*
 * Converts languages to and from their names and numbers. The name table is indexed by the
 * enumeration number, so both directions depend on the two having the same order.
 */
#include "kit/localization/Language.h"

#include <array>
#include <cctype>

namespace kit {

namespace {
// Must follow the order of the enumeration, with "Unknown" last: Names[10] is "English", as
// Language::English is 10.
constexpr std::array<std::string_view, LanguageCount> Names = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Hindi",      "Unknown",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast matters because std::tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

std::string_view LanguageName(Language language) {
    auto index = static_cast<size_t>(language);
    // A negative value turns into a huge index, so it ends at "Unknown" like one that is too
    // large.
    return index < Names.size() ? Names[index] : Names.back();
}

Language LanguageFromName(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameIgnoringCase(Names[i], name)) return static_cast<Language>(i);
    return Language::Unknown;
}

std::optional<Language> LanguageFromNumber(long long number) {
    // Checked before the cast: 43 passes as Unknown, while -1 and 44 give nothing.
    if (number < 0 || number >= LanguageCount) return std::nullopt;
    return static_cast<Language>(number);
}

} // namespace kit

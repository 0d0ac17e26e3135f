#pragma once

// Texts by key from the one text table (the CSV asset "ZeoLocalization/langs"), loaded on the
// first lookup. A key missing in the asked language falls back to the default language.

#include "kit/localization/Language.h"
#include "kit/localization/LocalizationSerializer.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

class LocalizationController {
public:
    static constexpr const char* TableAsset = "ZeoLocalization/langs";

    // The entry of the key in that language; else the default language's entry; else an entry
    // of the default language with an empty text.
    static LocalizedString GetLocalized(std::string_view key, Language language);
    static std::string GetLocalizedString(std::string_view key, Language language);
    static std::string GetLocalizedString(std::string_view key); // in the selected language
    static bool IsExist(std::string_view key, Language language);

    static const std::vector<std::string>& Keys();
    static const std::vector<Language>& Languages();

    // Replaces the table with one read from this text (as if it were the asset).
    static void LoadFromText(std::string_view csv);
    // Forgets the table; the next lookup loads the asset again.
    static void Reset();
};

} // namespace kit

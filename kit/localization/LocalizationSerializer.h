#pragma once

// The text table of the localization as CSV: a header of an empty cell and language names, then
// one row per key with its texts in the header's language order. Lines end with a line feed;
// a cell may be quoted (commas and line feeds then belong to it, "" stands for one quote);
// backslash-n in a cell is a line feed; an unquoted empty last cell is no text.

#include "kit/localization/Language.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

struct LocalizedString {
    Language language = Language::Unknown;
    std::string key;
    std::string value;
};

struct TranslationTable {
    std::vector<Language> languages;      // header order, each once
    std::vector<LocalizedString> entries; // by language in header order, then row order
    std::vector<std::string> problems;    // rows or columns skipped, one line each
};

class LocalizationSerializer {
public:
    // Reads the table; a bad row or a repeated header language is reported and skipped.
    static TranslationTable LoadTranslationCsv(std::string_view text);
    // The cells of one line; quoted cells may span lines.
    static std::vector<std::vector<std::string>> ReadCsvRows(std::string_view text);

    // Writes the table in the same format (an authoring tool). Absent texts are written empty.
    using TextMap = std::vector<std::pair<Language, std::vector<std::pair<std::string, std::string>>>>;
    static std::string SerealizeToCsv(const TextMap& texts, std::vector<std::string>* problems = nullptr);
    // Writes langs.csv into folder/ZeoLocalization, creating it when missing.
    static bool SaveCsv(const std::filesystem::path& assetsFolder, const std::string& csv);
};

} // namespace kit

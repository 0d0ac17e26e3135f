/*
 * Reads the CSV text of the translation table into entries per language and writes such tables
 * back out. Reading has two stages: ReadCsvRows splits the text into rows of cells and knows
 * nothing of languages, then LoadTranslationCsv ties header columns to languages and collects the
 * texts. Writing goes the other way, with SerealizeToCsv building the text and SaveCsv putting it
 * on disk. Both sides rely on the same handling of quotes and dropped trailing cells, so a change
 * to one needs a matching change to the other.
 */
#include "kit/localization/LocalizationSerializer.h"

#include <fstream>
#include <set>
#include <system_error>

namespace kit {

std::vector<std::vector<std::string>> LocalizationSerializer::ReadCsvRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool cellQuoted = false; // the cell held a quoted part, so it exists even when empty
    bool quoted = false;
    bool lineHasContent = false;

    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        cellQuoted = false;
    };
    auto endLine = [&] {
        // An unquoted empty last cell is dropped here: "k,a," gives k and a, while "k,,b" keeps
        // its empty middle cell because the comma has already closed it.
        if (!cell.empty() || cellQuoted) endCell();
        if (lineHasContent) rows.push_back(std::move(row));
        row.clear();
        cell.clear();
        cellQuoted = false;
        lineHasContent = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool nextIsQuote = i + 1 < text.size() && text[i + 1] == '"';
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote yields one quote and skips its partner, while a
                // single one closes the quoted part.
                if (nextIsQuote) {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A line feed inside quotes never gets here, so it neither ends the row nor matters to the
        // test for blank lines.
        lineHasContent = lineHasContent || c != '\n';
        if (c == '"') {
            // Two quotes at the start of a cell open and close an empty quoted cell, so the pair
            // is literal only once the cell has text: 5"" reads as 5".
            if (nextIsQuote && !cell.empty()) {
                cell += '"'; // a doubled quote inside an unquoted text
                ++i;
            } else {
                quoted = true;
                cellQuoted = true;
            }
        } else if (c == ',') {
            endCell();
        } else if (c == '\n') {
            endLine();
        } else {
            cell += c;
        }
    }
    // Closes the last row when the text does not end in a line feed; after a final line feed this
    // adds nothing.
    endLine();
    return rows;
}

namespace {
// Turns each backslash followed by n into one line feed and leaves other backslashes alone. It is
// applied to texts but not to keys.
std::string LineFeeds(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

TranslationTable LocalizationSerializer::LoadTranslationCsv(std::string_view text) {
    TranslationTable table;
    auto rows = ReadCsvRows(text);
    if (rows.empty()) return table;

    // Column j (1-based text column) -> position in table.languages, or -1 for a dropped column.
    std::vector<int> columnLanguage;
    const auto& header = rows.front();
    // The header ",English,Russian,English" gives columnLanguage 0, 1, -1: the repeated column
    // keeps its slot so that later cells still line up with their columns.
    for (size_t j = 1; j < header.size(); ++j) {
        Language language = LanguageFromName(header[j]);
        int position = -1;
        for (size_t p = 0; p < table.languages.size(); ++p)
            if (table.languages[p] == language) position = static_cast<int>(p);
        if (position >= 0) {
            table.problems.push_back("header names " + std::string(LanguageName(language)) + " twice; column " +
                                     std::to_string(j + 1) + " is skipped");
            columnLanguage.push_back(-1);
        } else {
            columnLanguage.push_back(static_cast<int>(table.languages.size()));
            table.languages.push_back(language);
        }
    }

    std::vector<std::vector<std::pair<std::string, std::string>>> perLanguage(table.languages.size());
    std::vector<std::set<std::string, std::less<>>> seen(table.languages.size());
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.size() < 2) continue; // a key without texts adds nothing
        const std::string& key = row[0];
        if (row.size() - 1 > columnLanguage.size()) {
            // The number counts rows with content, header included, so blank lines and cells that
            // span lines make it differ from the line number in the file.
            table.problems.push_back("row " + std::to_string(r + 1) + " (key \"" + key + "\") has " +
                                     std::to_string(row.size() - 1) + " texts for " +
                                     std::to_string(columnLanguage.size()) + " languages; it is skipped");
            continue;
        }
        bool duplicate = false;
        // The first text column can never be a repeat, so each accepted row marks its key there,
        // and a later row with that key is skipped whole even if it fills other languages.
        for (size_t j = 1; j < row.size() && !duplicate; ++j) {
            int position = columnLanguage[j - 1];
            duplicate = position >= 0 && seen[static_cast<size_t>(position)].count(key) > 0;
        }
        if (duplicate) {
            table.problems.push_back("row " + std::to_string(r + 1) + " repeats the key \"" + key +
                                     "\"; it is skipped");
            continue;
        }
        // A short row adds no entry for the languages it does not reach, whereas an empty cell in
        // the middle adds an entry with an empty text.
        for (size_t j = 1; j < row.size(); ++j) {
            int position = columnLanguage[j - 1];
            if (position < 0) continue;
            seen[static_cast<size_t>(position)].insert(key);
            perLanguage[static_cast<size_t>(position)].emplace_back(key, LineFeeds(row[j]));
        }
    }
    for (size_t p = 0; p < table.languages.size(); ++p)
        for (auto& [key, value] : perLanguage[p])
            table.entries.push_back({table.languages[p], std::move(key), std::move(value)});
    return table;
}

namespace {
// Doubles each quote, but wraps the cell only when a comma or line feed would otherwise split it:
// a,b becomes "a,b" and 5" becomes 5"".
std::string Cell(const std::string& text) {
    std::string cell;
    bool needsQuotes = text.find_first_of(",\n") != std::string::npos;
    for (char c : text) {
        if (c == '"') cell += '"';
        cell += c;
    }
    return needsQuotes ? "\"" + cell + "\"" : cell;
}
} // namespace

std::string LocalizationSerializer::SerealizeToCsv(const TextMap& texts, std::vector<std::string>* problems) {
    std::vector<Language> languages;
    std::vector<const std::vector<std::pair<std::string, std::string>>*> columns;
    std::vector<std::string> keys;
    std::set<std::string> known;
    for (const auto& [language, entries] : texts) {
        bool repeated = false;
        for (Language l : languages) repeated = repeated || l == language;
        if (repeated) {
            if (problems) problems->push_back("DUPLICATE LANG: " + std::string(LanguageName(language)));
            continue;
        }
        // Only the first list of a language gets this far, so keys found solely in a repeated list
        // are not written. The columns point into texts, which outlives them.
        languages.push_back(language);
        columns.push_back(&entries);
        for (const auto& [key, value] : entries)
            if (known.insert(key).second) keys.push_back(key);
    }
    // Trims the commas of empty trailing texts, so "k,a," is written as "k,a". No text is lost,
    // since a cell that ends in a comma is quoted and so ends in a quote.
    auto finish = [](std::string line) {
        while (!line.empty() && line.back() == ',') line.pop_back();
        return line + "\n";
    };
    std::string header;
    for (Language l : languages) header += "," + Cell(std::string(LanguageName(l)));
    std::string csv = finish(header);
    for (const auto& key : keys) {
        std::string line = Cell(key);
        for (const auto* column : columns) {
            std::string value;
            for (const auto& [k, v] : *column)
                if (k == key) {
                    value = v;
                    break;
                }
            line += "," + Cell(value);
        }
        csv += finish(line);
    }
    return csv + "\n";
}

bool LocalizationSerializer::SaveCsv(const std::filesystem::path& assetsFolder, const std::string& csv) {
    std::error_code ec;
    std::filesystem::create_directories(assetsFolder / "ZeoLocalization", ec);
    // Binary mode keeps the line feeds as they are on every platform. If the folder could not be
    // created, opening fails and the result is false.
    std::ofstream out(assetsFolder / "ZeoLocalization" / "langs.csv", std::ios::binary | std::ios::trunc);
    out << csv;
    return static_cast<bool>(out);
}

} // namespace kit

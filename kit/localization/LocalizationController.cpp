/*
 * Finds the text of a key in a language, using a table parsed from CSV. The table is built at the
 * first lookup or by LoadFromText, and stays in one static slot until it is replaced or reset. A
 * lookup tries the requested language, then the default language, and finally makes up an entry
 * from the key.
 */
#include "kit/localization/LocalizationController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "kit/localization/LanguageController.h"

#include <map>
#include <optional>
#include <set>

namespace kit {

namespace {

struct Table {
    std::vector<LocalizedString> txtData;
    std::vector<std::string> keys;
    std::vector<Language> languages;
    // Holds positions in txtData rather than pointers, so it stays valid when the table is moved
    // into its slot.
    std::map<std::pair<Language, std::string>, size_t, std::less<>> index;
};

std::optional<Table>& Loaded() {
    static std::optional<Table> table;
    return table;
}

void Build(TranslationTable parsed) {
    // Problems are only logged; the entries that were parsed are still used.
    for (const auto& problem : parsed.problems) engine::Log::Error("[Localization] langs.csv: " + problem);
    Table table;
    table.languages = std::move(parsed.languages);
    table.txtData = std::move(parsed.entries);
    std::set<std::string, std::less<>> seen;
    for (size_t i = 0; i < table.txtData.size(); ++i) {
        const auto& entry = table.txtData[i];
        // For a repeated language and key, emplace keeps the first row.
        table.index.emplace(std::make_pair(entry.language, entry.key), i);
        // Lists each key once, in order of first appearance, however many languages it has.
        if (seen.insert(entry.key).second) table.keys.push_back(entry.key);
    }
    Loaded() = std::move(table);
}

const Table& Get() {
    if (!Loaded()) {
        std::optional<engine::TextAsset> asset;
        if (engine::Engine* engine = engine::Engine::Current())
            asset = engine->GetResources().LoadText(LocalizationController::TableAsset);
        else
            asset = engine::Resources().LoadText(LocalizationController::TableAsset);
        if (!asset) {
            engine::Log::Error("Can't load langs.csv!");
            // Storing an empty table makes the error appear once; the asset is not tried again
            // until Reset.
            Loaded() = Table{};
        } else {
            Build(LocalizationSerializer::LoadTranslationCsv(asset->text));
        }
    }
    return *Loaded();
}

const LocalizedString* Find(const Table& table, std::string_view key, Language language) {
    auto it = table.index.find(std::make_pair(language, std::string(key)));
    // The pointer leads into the table's own entries, so it must not be kept across a rebuild or
    // Reset.
    return it == table.index.end() ? nullptr : &table.txtData[it->second];
}

} // namespace

LocalizedString LocalizationController::GetLocalized(std::string_view key, Language language) {
    const Table& table = Get();
    if (const auto* entry = Find(table, key, language)) return *entry;
    Language fallback = LanguageController::languageDefault();
    // Skips a second search that would repeat the first one.
    if (language != fallback)
        if (const auto* entry = Find(table, key, fallback)) return *entry;
    return {fallback, std::string(key), {}};
}

std::string LocalizationController::GetLocalizedString(std::string_view key, Language language) {
    return GetLocalized(key, language).value;
}

std::string LocalizationController::GetLocalizedString(std::string_view key) {
    return GetLocalizedString(key, LanguageController::languageSelected());
}

bool LocalizationController::IsExist(std::string_view key, Language language) {
    // Looks at this language alone: a key with only English text does not exist for French, though
    // GetLocalized would return the English entry when English is the default.
    return Find(Get(), key, language) != nullptr;
}

const std::vector<std::string>& LocalizationController::Keys() {
    // A reference into the kept table: LoadFromText changes what it shows, and Reset ends its
    // life.
    return Get().keys;
}
const std::vector<Language>& LocalizationController::Languages() {
    return Get().languages;
}

void LocalizationController::LoadFromText(std::string_view csv) {
    Build(LocalizationSerializer::LoadTranslationCsv(csv));
}

void LocalizationController::Reset() {
    Loaded().reset();
}

} // namespace kit

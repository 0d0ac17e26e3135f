/*
 * Covers the path of a text from a CSV table to the screen: cells are read, the table is sorted by
 * language, and a lookup picks the selected language or falls back to the default.
 * LanguageController and LocalizationController keep static state, and the chosen language lives
 * in the preferences, so the fixture resets all three around its tests. The plain CSV tests need
 * none of that and call the serializer directly. The last two tests swap the fixture's small table
 * for a folder without one and for the game's own table, which must match the list of keys used on
 * the screens.
 */
#include "KitTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "kit/localization/LanguageController.h"
#include "kit/localization/LocalizationController.h"
#include "kit/localization/LocalizationSerializer.h"

namespace {

using kit::Language;
using kit::LanguageController;
using kit::LocalizationController;
using kit::LocalizationSerializer;

TEST(LocalizationCsvTest, CellsReadByTheTableRules) {
    struct Case {
        const char* name;
        const char* line;
        std::vector<std::string> cells;
    };
    // Inside quotes a comma or line feed belongs to the cell and a doubled quote stands for one
    // quote. An empty cell at the end of a line counts only when it is quoted, which lets a table
    // tell an absent text from one that is empty on purpose.
    const std::vector<Case> cases = {
        {"plain", "k,one,two", {"k", "one", "two"}},
        {"quoted comma", "k,\"a, b\",c", {"k", "a, b", "c"}},
        {"doubled quote", "k,\"say \"\"hi\"\"\",x", {"k", "say \"hi\"", "x"}},
        {"doubled quote in the last cell", "k,\"say \"\"hi\"\"\"", {"k", "say \"hi\""}},
        {"empty quoted cell", "k,\"\",x", {"k", "", "x"}},
        {"empty quoted last cell", "k,x,\"\"", {"k", "x", ""}},
        {"empty last cell is no cell", "k,x,", {"k", "x"}},
        {"empty middle cell", "k,,x", {"k", "", "x"}},
        {"carriage return belongs to the cell", "k,x\r", {"k", "x\r"}},
        {"quoted line feed", "k,\"two\nlines\",x", {"k", "two\nlines", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = LocalizationSerializer::ReadCsvRows(c.line);
        // Also guards rows[0] below, and shows that a quoted line feed does not start a new row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.cells);
    }
    EXPECT_EQ(LocalizationSerializer::ReadCsvRows("a,b\n\n\nc,d\n").size(), 2u) << "empty lines are skipped";
}

TEST(LocalizationCsvTest, TableLoadsLanguageByLanguageAndSkipsBadRowsOnly) {
    // Header names match in any letter case, and a name that is not known still gets a column, as
    // Unknown. The second english column repeats a language, so its text Hi again is dropped. The
    // row wide has six cells for five columns and is left out whole, as is the second hello. The
    // row alone has a key but no texts, which is no problem and gives no entry.
    const char* csv = ",English,RUSSIAN,Klingon,english\n"
                      "hello,Hello,Привет,nuqneH,Hi again\n"
                      "lines,One\\nTwo,\"Раз\nДва\"\n"
                      "hello,Again,Снова\n"
                      "wide,a,b,c,d,e\n"
                      "only_en,Just English,\n"
                      "alone\n";
    auto table = LocalizationSerializer::LoadTranslationCsv(csv);
    EXPECT_EQ(table.languages, (std::vector<Language>{Language::English, Language::Russian, Language::Unknown}));
    ASSERT_EQ(table.problems.size(), 3u) << "repeated header language, repeated key, surplus cells";
    std::vector<std::string> seen;
    for (const auto& e : table.entries)
        seen.push_back(std::string(kit::LanguageName(e.language)) + ":" + e.key + "=" + e.value);
    // Entries are grouped by column and follow the row order inside each language. The written \n
    // in the English text has become a real line feed, and only_en has no Russian entry because
    // its last cell is empty and unquoted.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"English:hello=Hello", "English:lines=One\nTwo", "English:only_en=Just English",
                                        "Russian:hello=Привет", "Russian:lines=Раз\nДва", "Unknown:hello=nuqneH"}));
}

TEST(LocalizationCsvTest, WrittenTableReadsBackTheSame) {
    // English comes twice on purpose: the second block is reported by name and its key x is
    // dropped. Keys b to e exist in one language each, so the writer has to fill gaps.
    LocalizationSerializer::TextMap texts = {
        {Language::English, {{"a", "Plain"}, {"b", "Comma, here"}, {"c", "Quote \"q\""}, {"d", "Two\nlines"}}},
        {Language::German, {{"a", "Einfach"}, {"e", "Nur Deutsch"}}},
        {Language::English, {{"x", "dropped"}}},
    };
    std::vector<std::string> problems;
    std::string csv = LocalizationSerializer::SerealizeToCsv(texts, &problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"DUPLICATE LANG: English"}));
    // Reading the written text back tests the quoting in both directions: whatever one side
    // escapes the other has to undo.
    auto table = LocalizationSerializer::LoadTranslationCsv(csv);
    EXPECT_TRUE(table.problems.empty());
    std::map<std::string, std::string> read;
    for (const auto& e : table.entries) read[std::string(kit::LanguageName(e.language)) + ":" + e.key] = e.value;
    EXPECT_EQ(read["English:b"], "Comma, here");
    EXPECT_EQ(read["English:c"], "Quote \"q\"");
    EXPECT_EQ(read["English:d"], "Two\nlines");
    EXPECT_EQ(read["German:e"], "Nur Deutsch");
    EXPECT_EQ(read["English:e"], "") << "absent texts are written empty";
    // German is the last column, so its gap in row b is an unquoted empty cell at the end of the
    // line, which the reader does not count as a text.
    EXPECT_EQ(read.count("German:b"), 0u) << "trailing empty cells are left out";
}

// Gives each test an empty preference store, English as default, English and Russian enabled, a
// French device and a table of three keys. The device language is not among the enabled ones, so
// the first choice falls to the default unless a test changes this.
class LanguageTest : public ::testing::Test {
protected:
    // The store is emptied first, since the chosen language is kept there. The listener is added
    // last, so the setup itself is not counted as a change.
    void SetUp() override {
        kittest::FreshStore();
        LanguageController::Reset();
        LanguageController::SetLanguageDefault(Language::English);
        LanguageController::SetLanguagesEnabled({Language::English, Language::Russian});
        LanguageController::SetLanguageSystem(Language::French);
        // The two gaps differ: english_only has no Russian text, while empty_ru has one that is
        // empty because its cell is quoted.
        LocalizationController::LoadFromText(",English,Russian\n"
                                             "both,Both,Оба\n"
                                             "english_only,English only,\n"
                                             "empty_ru,Empty in Russian,\"\"\n");
        _id = LanguageController::onLanguageChanged().Add([this] { ++_changes; });
    }
    void TearDown() override {
        // The listener captures this fixture, and the controller's static event outlives it, so it
        // must be removed before the fixture is gone.
        LanguageController::onLanguageChanged().Remove(_id);
        LanguageController::Reset();
        LocalizationController::Reset();
    }
    int _changes = 0;
    engine::CallbackId _id;
};

TEST_F(LanguageTest, TextsFallBackToTheDefaultLanguage) {
    EXPECT_EQ(LocalizationController::GetLocalizedString("both", Language::Russian), "Оба");
    EXPECT_EQ(LocalizationController::GetLocalizedString("english_only", Language::Russian), "English only");
    // IsExist looks at the asked language alone, without the fallback that GetLocalizedString has
    // just used.
    EXPECT_FALSE(LocalizationController::IsExist("english_only", Language::Russian));
    // An empty text that exists is an answer and does not fall back to English.
    EXPECT_EQ(LocalizationController::GetLocalizedString("empty_ru", Language::Russian), "");
    EXPECT_TRUE(LocalizationController::IsExist("empty_ru", Language::Russian));
    // With no text in either language the result names the default language, so a caller can tell
    // that Russian was not used.
    auto missing = LocalizationController::GetLocalized("missing", Language::Russian);
    EXPECT_EQ(missing.language, Language::English);
    EXPECT_EQ(missing.value, "");
    // The table has no German column, which is treated like a missing text.
    EXPECT_EQ(LocalizationController::GetLocalizedString("both", Language::German), "Both");
    EXPECT_EQ(LocalizationController::Keys(), (std::vector<std::string>{"both", "english_only", "empty_ru"}));
}

TEST_F(LanguageTest, ChoiceComesFromThePreferenceThenTheDeviceThenTheDefault) {
    // French device, not enabled, nothing stored: the default, which is then stored.
    EXPECT_EQ(LanguageController::languageSelected(), Language::English);
    // Reading the selection has a side effect: the language that was worked out is written to the
    // preferences, with 10 for English.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LocalizationSelected", -1), 10);

    // Both steps are needed: the store still holds the English choice from above, which would win
    // over the Russian device.
    LanguageController::Reset();
    kittest::FreshStore();
    LanguageController::SetLanguagesEnabled({Language::English, Language::Russian});
    LanguageController::SetLanguageSystem(Language::Russian);
    EXPECT_EQ(LanguageController::languageSelected(), Language::Russian);
    EXPECT_EQ(LocalizationController::GetLocalizedString("both"), "Оба");

    // Written past the controller and read without a Reset, so the selection has to follow the
    // stored number rather than a remembered language.
    engine::PlayerPrefs::SetInt("LocalizationSelected", 10);
    EXPECT_EQ(LanguageController::languageSelected(), Language::English) << "the stored choice wins";
    engine::PlayerPrefs::SetInt("LocalizationSelected", 99);
    // The device is Russian here, so this also shows that a bad stored number leads to the default
    // and not back to the device language.
    EXPECT_EQ(LanguageController::languageSelected(), Language::English) << "an unreadable choice gives the default";
    EXPECT_EQ(_changes, 0);
}

TEST_F(LanguageTest, ChangingToALanguageNotEnabledTakesItsReplacementOrTheDefault) {
    struct Case {
        Language asked;
        Language stored;
    };
    // Russian is enabled and taken as asked. Belarusian is not, but has Russian as its
    // replacement. German has no enabled replacement and ends at the default, English.
    const Case cases[] = {
        {Language::Russian, Language::Russian},
        {Language::Belarusian, Language::Russian},
        {Language::German, Language::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kit::LanguageName(c.asked)));
        _changes = 0;
        LanguageController::ChangeLanguage(c.asked);
        // The event is raised once per call, even when the language stays the same: the second
        // case asks for Belarusian while Russian is already selected.
        EXPECT_EQ(_changes, 1);
        EXPECT_EQ(LanguageController::languageSelected(), c.stored);
    }
    // The default not enabled: the first enabled language.
    LanguageController::SetLanguagesEnabled({Language::Russian, Language::German});
    _changes = 0;
    LanguageController::ChangeLanguage(Language::French);
    EXPECT_EQ(_changes, 1);
    EXPECT_EQ(LanguageController::languageSelected(), Language::Russian);
}

TEST_F(LanguageTest, AssetsGiveTheDefaultAndTheEnabledList) {
    // Drops the default, the enabled list and the device language that SetUp put in, so the values
    // below are read from the assets.
    LanguageController::Reset();
    // The game's own assets.
    EXPECT_EQ(LanguageController::languageDefault(), Language::English);
    const auto& enabled = LanguageController::languagesEnabled();
    ASSERT_FALSE(enabled.empty());
    EXPECT_TRUE(LanguageController::isLanguageEnabled(Language::English));
    EXPECT_EQ(LanguageController::GetLocalizedLanguageName(Language::Russian), "Русский");
    EXPECT_EQ(LanguageController::GetLocalizedLanguageName(Language::German), "German");
    // The language is the part before the underscore or hyphen; region and encoding do not matter.
    // The locale C names no language.
    EXPECT_EQ(LanguageController::LanguageOfLocale("de_DE.UTF-8"), Language::German);
    EXPECT_EQ(LanguageController::LanguageOfLocale("pt-BR"), Language::Portuguese);
    EXPECT_EQ(LanguageController::LanguageOfLocale("C"), Language::Unknown);
}

TEST_F(LanguageTest, MissingTableIsReportedOnceAndLookupsGiveEmptyTexts) {
    engine::Engine engine;
    // The folder was emptied by FreshStore and holds just the preferences, so the load has to
    // fail.
    engine.GetResources().SetRoot(kittest::TestFolder()); // holds no table
    // Forgets the table from SetUp; otherwise the lookups would be answered from it and nothing
    // would be loaded.
    LocalizationController::Reset();
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    EXPECT_EQ(LocalizationController::GetLocalizedString("both", Language::English), "");
    EXPECT_EQ(LocalizationController::GetLocalizedString("both", Language::Russian), "");
    // Two lookups but one error: the failed load is remembered and not tried again for each text.
    EXPECT_EQ(errors, (std::vector<std::string>{"Can't load langs.csv!"}));
}

TEST_F(LanguageTest, GameTableLoadsWithoutProblems) {
    LocalizationController::Reset();
    std::vector<std::string> errors;
    // Has to be in place before Keys is called, because that first call after the Reset loads the
    // table and reports its problems.
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    ASSERT_FALSE(LocalizationController::Keys().empty());
    // The streamed part is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const auto& languages = LocalizationController::Languages();
    ASSERT_GE(languages.size(), 2u);
    // The first text column of the game's table has to be English.
    EXPECT_EQ(languages[0], Language::English);
    // IsExist does not fall back, so a key without a Russian text fails here although the game
    // would show the English one.
    for (const auto& key : LocalizationController::Keys()) {
        EXPECT_TRUE(LocalizationController::IsExist(key, Language::English)) << key << " has no English text";
        EXPECT_TRUE(LocalizationController::IsExist(key, Language::Russian)) << key << " has no Russian text";
    }
    // Every key the screens and dialogs show.
    const char* screenKeys[] = {
        "txt_newgame",
        "txt_restart",
        "txt_continue",
        "txt_ok",
        "txt_cancel",
        "txt_close",
        "txt_statistics",
        "txt_daily_challenge",
        "txt_random_shuffle",
        "txt_winning_deal",
        "txt_mode_daily",
        "txt_mode_random",
        "txt_mode_winning",
        "txt_moves",
        "txt_time",
        "txt_score",
        "txt_total_score",
        "txt_network",
        "txt_header_newgame",
        "txt_info_newgame",
        "txt_header_mainmenu",
        "txt_info_mainmenu",
        "txt_header_settings_mode",
        "txt_info_settings_mode",
        "txt_header_settings_reset",
        "txt_info_settings_reset",
        "txt_header_settings_calendar",
        "txt_header_settings_changes",
        "txt_info_settings_changes",
        "txt_header_stats",
        "txt_info_stats",
        "txt_calendar_january",
        "txt_calendar_february",
        "txt_calendar_march",
        "txt_calendar_april",
        "txt_calendar_may",
        "txt_calendar_june",
        "txt_calendar_july",
        "txt_calendar_august",
        "txt_calendar_september",
        "txt_calendar_october",
        "txt_calendar_november",
        "txt_calendar_december",
        "txt_best",
        "txt_you_won",
        "txt_game_over",
        "txt_no_hints",
        "txt_settings",
        "txt_play",
        "txt_solution",
        "txt_hint",
        "txt_undo",
        "txt_exit",
        "txt_auto_complete",
        "txt_draw_one",
        "txt_draw_three",
        "txt_scoring_standard",
        "txt_scoring_vegas",
        "txt_scoring_cumulative",
        "txt_stats_played",
        "txt_stats_won",
        "txt_stats_win_rate",
        "txt_stats_top_score",
        "txt_stats_time",
        "txt_stats_streak",
        "txt_stats_losing",
        "txt_stats_max_streak",
        "txt_stats_standard_one",
        "txt_stats_standard_three",
        "txt_stats_vegas_one",
        "txt_stats_vegas_three",
        "txt_stats_cumulative_one",
        "txt_stats_cumulative_three",
        "txt_reset",
        "txt_menu",
        "txt_skip",
        "txt_calendar_rank_month",
        "txt_calendar_rank_all",
        "txt_weekday_mon",
        "txt_weekday_tue",
        "txt_weekday_wed",
        "txt_weekday_thu",
        "txt_weekday_fri",
        "txt_weekday_sat",
        "txt_weekday_sun",
        "txt_stats_crowns",
        "txt_stats_trophies",
        "txt_calendar_name",
        "txt_back",
        "txt_settings_sound",
        "txt_settings_move_time",
        "txt_settings_left_hand",
        "txt_settings_effects",
        "txt_settings_auto_complete",
        "txt_settings_auto_hint",
        "txt_settings_tap_move",
        "txt_settings_congrats",
        "txt_settings_orientation",
        "txt_settings_portrait",
        "txt_settings_landscape",
        "txt_settings_auto",
        "txt_settings_draw",
        "txt_settings_scoring",
        "txt_settings_reset_score",
        "txt_settings_background",
        "txt_settings_card_back",
        "txt_settings_card_face",
        "txt_settings_language",
        "txt_rules",
        "txt_how_to_play",
        "txt_manual_text",
        "txt_rules_text",
    };
    for (const char* key : screenKeys) EXPECT_TRUE(LocalizationController::IsExist(key, Language::English)) << key;
    // Each listed key was just found in the table, so equal counts mean that neither side has a
    // key the other lacks, as long as the list repeats none. A key added to the table must
    // therefore be added to the list, and one removed must leave both.
    EXPECT_EQ(LocalizationController::Keys().size(), std::size(screenKeys));

    // A language the table lacks reads English; Belarusian is shown in Russian.
    LanguageController::Reset();
    EXPECT_EQ(LocalizationController::GetLocalizedString("txt_calendar_may", Language::German), "May");
    LanguageController::ChangeLanguage(Language::Belarusian);
    EXPECT_EQ(LanguageController::languageSelected(), Language::Russian);
    // Asks without a language, so the text follows the selection, which is now Russian in place of
    // Belarusian.
    EXPECT_EQ(LocalizationController::GetLocalizedString("txt_calendar_may"), "Май");
}

} // namespace

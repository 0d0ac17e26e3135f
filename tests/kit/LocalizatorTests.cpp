/*
 * Runs the kit's localization components against a real engine object tree: localizators that fill
 * a text or a picture from a key, and a button and a dropdown that change the language. Where
 * components have to start, a test steps the engine one frame first; later language changes reach
 * the widgets through the controller's change event, with no further frame. The language and the
 * text table are static state shared by the whole process, so the fixture resets them around every
 * test. Textures live in a store of their own, and the tests that add some overwrite them with
 * null at the end.
 */
#include "KitTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/raster/TextureStore.h"
#include "engine/ui/Ui.h"
#include "kit/localization/LanguageController.h"
#include "kit/localization/LocalizationController.h"
#include "kit/localization/ImageLocalizator.h"
#include "kit/localization/LanguageChangerButton.h"
#include "kit/localization/LanguageChangerDropdown.h"
#include "kit/localization/TextLocalizator.h"

namespace {

using kit::Language;
using kit::LanguageController;

class LocalizatorTest : public ::testing::Test {
protected:
    // The reset comes first so that the settings below start from a clean state, not from what an
    // earlier test selected.
    void SetUp() override {
        kittest::FreshStore();
        LanguageController::Reset();
        LanguageController::SetLanguageDefault(Language::English);
        // German is enabled here but gets no column in the table below, which gives the tests a
        // language that can be selected yet has no texts.
        LanguageController::SetLanguagesEnabled({Language::English, Language::Russian, Language::German});
        LanguageController::SetLanguageSystem(Language::English);
        // The only_en row stops before its Russian cell, so the table has two kinds of gap: a
        // single missing text and, with German, a whole missing language.
        kit::LocalizationController::LoadFromText(",English,Russian\nhello,Hello,Привет\nonly_en,Only English\n");
    }
    void TearDown() override {
        LanguageController::Reset();
        kit::LocalizationController::Reset();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so a test's objects are
    // still alive while the controllers are reset.
    engine::Engine _engine;
};

TEST_F(LocalizatorTest, TextFollowsTheLanguageAndFallsBack) {
    auto* root = _engine.CreateObject("Hud");
    auto* label = _engine.CreateObject("Title", root);
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("authored");
    auto* hello = label->AddComponent<kit::TextUILocalizator>();
    hello->SetKey("hello");
    auto* other = _engine.CreateObject("Other", root);
    auto* otherText = other->AddComponent<engine::Text>();
    other->AddComponent<kit::RichTextLocalizator>()->SetKey("only_en");
    // The localizators write their text during this first frame, which replaces "authored" with
    // the text of the key.
    _engine.Step(0.02);
    EXPECT_EQ(text->GetText(), "Hello");
    // No step follows: the handlers run inside ChangeLanguage, so the new text can be read as soon
    // as it returns.
    LanguageController::ChangeLanguage(Language::Russian);
    EXPECT_EQ(text->GetText(), "Привет");
    EXPECT_EQ(otherText->GetText(), "Only English");
    LanguageController::ChangeLanguage(Language::German);
    EXPECT_EQ(text->GetText(), "Hello") << "German has no texts: the default language's";

    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    hello->SetKey("missing");
    // Translate is called directly to look up the new key. The label still shows the "Hello" that
    // the German fallback gave it, and a failed lookup must not clear it.
    hello->Translate(Language::English);
    EXPECT_EQ(text->GetText(), "Hello") << "a key missing everywhere leaves the text";
    // The two calls together log exactly one error, and its path joins the object names from the
    // root down, so renaming either object changes the message.
    EXPECT_EQ(errors,
              (std::vector<std::string>{"###[Localizator]: No translation for key missing at path: Hud/Title"}));

    // The count is taken just before the destruction and compared as a difference, so handlers
    // added by anything else don't matter. Two go away, one for each localizator under the root.
    std::size_t handlers = LanguageController::onLanguageChanged().Count();
    _engine.Destroy(root);
    _engine.Step(0.02);
    EXPECT_EQ(LanguageController::onLanguageChanged().Count(), handlers - 2);
}

TEST_F(LocalizatorTest, PictureLookupsReportWhatIsMissing) {
    auto* object = _engine.CreateObject("Flag");
    object->AddComponent<engine::Image>();
    auto* picture = object->AddComponent<kit::ImageUILocalizator>();
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    // No key has been set yet, which is reported differently from a key that has no asset.
    EXPECT_EQ(picture->LoadLocalizedSprite(Language::English), nullptr);
    picture->SetKey("no_such_picture");
    EXPECT_EQ(picture->LoadLocalizedSprite(Language::English), nullptr);
    kit::TexData empty{"empty", {}};
    // Looking up in an empty list returns null and reports it, but the list holds one entry
    // afterwards, so GetTex must not be treated as a plain read.
    EXPECT_EQ(empty.GetTex(Language::English), nullptr);
    EXPECT_EQ(empty.sprs.size(), 1u);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"Invalid empty key", "No asset for no_such_picture", "Invalid TexData empty"}));
}

TEST_F(LocalizatorTest, PictureOfTheLanguageElseOfTheFirstEntry) {
    engine::Textures().Add("flag_en", engine::CreateSurface(2, 2));
    engine::Textures().Add("flag_ru", engine::CreateSurface(2, 2));
    kit::TexData flags{"flags", {{Language::English, "flag_en"}, {Language::Russian, "flag_ru"}}};
    auto russian = flags.GetTex(Language::Russian);
    ASSERT_NE(russian, nullptr);
    EXPECT_EQ(russian->texture, "flag_ru");
    auto german = flags.GetTex(Language::German);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->texture, "flag_en") << "no German entry: the first entry's picture";
    // The store is reached through a global function and not through the fixture, so the test
    // clears both names itself.
    engine::Textures().Add("flag_en", nullptr);
    engine::Textures().Add("flag_ru", nullptr);
}

TEST_F(LocalizatorTest, LanguageButtonCyclesAndWrapsToTheFirst) {
    auto* object = _engine.CreateObject("LanguageButton");
    object->AddComponent<engine::Button>();
    auto* nameObject = _engine.CreateObject("Name", object);
    auto* name = nameObject->AddComponent<engine::Text>();
    auto* button = object->AddComponent<kit::LanguageChangerButton>();
    button->SetDisplayName(name);
    button->SetLanguages({{{Language::English, "English", ""}, {Language::Russian, "Русский", ""}}});
    LanguageController::ChangeLanguage(Language::German);
    _engine.Step(0.02);
    // An unlisted language gives the index one past the end, here 2 for two entries. The next
    // press therefore wraps to 0, English, and the one after it goes to 1, Russian.
    EXPECT_EQ(button->CurIndex(), 2);
    EXPECT_EQ(name->GetText(), "") << "German is not listed on the button";
    button->OnLangChange();
    EXPECT_EQ(button->CurIndex(), 0);
    EXPECT_EQ(LanguageController::languageSelected(), Language::English);
    EXPECT_EQ(name->GetText(), "English");
    button->OnLangChange();
    EXPECT_EQ(name->GetText(), "Русский");
    EXPECT_EQ(LanguageController::languageSelected(), Language::Russian);
}

TEST_F(LocalizatorTest, LanguageDropdownListsTheEnabledLanguagesAndChangesToTheChosenOne) {
    LanguageController::ChangeLanguage(Language::Russian);
    auto* object = _engine.CreateObject("Languages");
    auto* dropdown = object->AddComponent<engine::Dropdown>();
    object->AddComponent<kit::LanguageChangerDropdown>();
    int changes = 0;
    // Added after the change to Russian above, so the counter sees only what the dropdown itself
    // causes.
    LanguageController::onLanguageChanged().Add([&changes] { ++changes; });
    _engine.Step(0.02);
    EXPECT_EQ(dropdown->Options(), (std::vector<std::string>{"English", "Русский", "German"}));
    EXPECT_EQ(dropdown->Value(), 1) << "the selected language, without changing it";
    EXPECT_EQ(changes, 0);
    // Index 2 is German in the enabled order. One change is counted, so updating the dropdown in
    // response does not raise a second one.
    dropdown->SetValue(2);
    EXPECT_EQ(LanguageController::languageSelected(), Language::German);
    EXPECT_EQ(changes, 1);

    // A selected language that is not enabled selects the first option.
    LanguageController::SetLanguagesEnabled({Language::English, Language::Russian});
    // The stored selection is written directly, without ChangeLanguage, so that a language outside
    // the enabled list is the selected one when the second dropdown starts.
    engine::PlayerPrefs::SetInt(LanguageController::SelectedPrefsKey, static_cast<int>(Language::German));
    auto* other = _engine.CreateObject("Other");
    auto* second = other->AddComponent<engine::Dropdown>();
    other->AddComponent<kit::LanguageChangerDropdown>();
    _engine.Step(0.02);
    EXPECT_EQ(second->Options().size(), 2u);
    EXPECT_EQ(second->Value(), 0);
}

TEST_F(LocalizatorTest, SpriteLocalizatorSetsThePictureOfItsSpriteRenderer) {
    engine::Textures().Add("banner_en", engine::CreateSurface(4, 2));
    engine::Textures().Add("banner_ru", engine::CreateSurface(4, 2));
    // The localizator finds this text under the ZeoLocalization/ folder plus its key, so the path
    // must end in the key set below. The entry numbered 10 is the one shown for English and 30 the
    // one for Russian.
    _engine.GetResources().AddText(
        "ZeoLocalization/banner",
        R"({"sprs":[{"language":10,"sprite":"banner_en"},{"language":30,"sprite":"banner_ru"}]})");
    auto* object = _engine.CreateObject("Banner");
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    object->AddComponent<kit::SpriteLocalizator>()->SetKey("banner");
    _engine.Step(0.02);
    ASSERT_NE(renderer->GetSprite(), nullptr);
    EXPECT_EQ(renderer->GetSprite()->texture, "banner_en");
    LanguageController::ChangeLanguage(Language::Russian);
    EXPECT_EQ(renderer->GetSprite()->texture, "banner_ru");
    _engine.GetResources().RemoveText("ZeoLocalization/banner");
    engine::Textures().Add("banner_en", nullptr);
    engine::Textures().Add("banner_ru", nullptr);
}

} // namespace

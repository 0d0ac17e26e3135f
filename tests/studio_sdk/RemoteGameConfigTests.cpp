/*
 * Checks how remote configuration values reach game variables through bindings of a key to a
 * variable. Load applies what an earlier run stored under the "Gamec_" prefix; Init then looks for
 * an override, a fetched value or an in-app default, sets the variable and stores the result for
 * the next run. A table covers the order of these sources, and single tests cover parsing,
 * logging, listeners and direct lookups. The last two tests load bindings through StudioAssets,
 * once from the real asset folder and once from malformed text.
 */
#include "studio_sdk/remote/RemoteGameConfig.h"

#include <gtest/gtest.h>

#include <optional>

#include "studio_sdk/assets/StudioAssets.h"
#include "tests/studio_sdk/StudioTestSupport.h"

namespace {

using engine::PlayerPrefs;
using norrel::RemoteGameConfig;
using norrel::RemoteOverrides;
using norrel::RemoteValue;

// One integer binding "k" whose variable starts at 7, under every source of a value.
struct PrecedenceCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    // Empty means that the key is absent from the overrides, which is not the same as an override
    // that is refused.
    std::optional<RemoteValue> override;
    const char* remoteJson;                   // the fetched remote values
    std::optional<std::int64_t> inAppDefault; // Firebase's in-app default of "k"
    std::optional<int> stored;                // "Gamec_k" from the previous run
    // False stops after Load, which shows what the game sees before the remote values are applied.
    bool init;
    int expected;
    // Empty means that the key must not exist afterwards: a variable that keeps its own value is
    // not written to the store.
    std::optional<int> storedAfter;
};

// Has no constructor of its own, so the test body has to ask for the fresh store itself.
class RemoteGameConfigPrecedence : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(RemoteGameConfigPrecedence, ValueComesFromTheStrongestSourceThatHasOne) {
    const PrecedenceCase& c = GetParam();
    studiotest::FreshStore();
    std::map<std::string, sdk::firebase::DefaultValue> defaults;
    if (c.inAppDefault) defaults["k"] = *c.inAppDefault;
    studiotest::FirebaseValues firebase(c.remoteJson, defaults);
    // Written before Load, because that is where the stored value is read.
    if (c.stored) PlayerPrefs::SetInt("Gamec_k", *c.stored);

    // Declared before the configuration, which keeps a pointer to it, so the variable is destroyed
    // after it.
    engine::IntVariable variable("k", 7);
    RemoteGameConfig config;
    config.intVariables.push_back({{"k"}, &variable});
    config.Load();
    RemoteOverrides overrides;
    if (c.override) overrides["k"] = *c.override;
    if (c.init) config.Init(overrides);

    EXPECT_EQ(variable.Value(), c.expected);
    // No row expects -1, so a missing key cannot pass as a match.
    if (c.storedAfter)
        EXPECT_EQ(PlayerPrefs::GetInt("Gamec_k", -1), *c.storedAfter);
    else
        EXPECT_FALSE(PlayerPrefs::HasKey("Gamec_k"));
}

// Each source has its own number, so the result names its origin: 9 is fetched, 4 the in-app
// default, 3 stored and 7 the variable's own. In the first row all of them are present and the
// override's 5 wins and is stored. An override of the wrong type or with unreadable text is
// skipped and the fetched 9 applies. With neither a fetched value nor an in-app default, Init
// leaves the variable and the store as they were.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteGameConfigPrecedence,
    ::testing::Values(
        PrecedenceCase{"OverrideBeatsRemote", RemoteValue(std::int64_t{5}), R"({"k": 9})", 4, 3, true, 5, 5},
        PrecedenceCase{"OverrideTextIsParsed", RemoteValue(std::string(" -12 ")), R"({"k": 9})", {}, 3, true, -12, -12},
        PrecedenceCase{"FloatOverrideRefusedForInteger", RemoteValue(2.5), R"({"k": 9})", {}, 3, true, 9, 9},
        PrecedenceCase{
            "UnparsableOverrideFallsBackToRemote", RemoteValue(std::string("abc")), R"({"k": 9})", {}, 3, true, 9, 9},
        PrecedenceCase{"FreshRemoteBeatsCache", std::nullopt, R"({"k": 9})", 4, 3, true, 9, 9},
        PrecedenceCase{"InAppDefaultWhenNoRemoteValue", std::nullopt, R"({"other": 1})", 4, 3, true, 4, 4},
        PrecedenceCase{"CacheBeforeInit", std::nullopt, R"({"k": 9})", 4, 3, false, 3, 3},
        PrecedenceCase{"OwnValueBeforeInitWithoutCache", std::nullopt, R"({"k": 9})", {}, {}, false, 7, {}},
        // A key that neither the remote service nor the app knows keeps what it has.
        PrecedenceCase{"NeitherKeepsCache", std::nullopt, R"({"other": 1})", {}, 3, true, 3, 3},
        PrecedenceCase{"NeitherKeepsOwnValue", std::nullopt, R"({"other": 1})", {}, {}, true, 7, {}},
        PrecedenceCase{"BadRemoteValueKeepsCache", std::nullopt, R"({"k": "x1"})", {}, 3, true, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

class RemoteGameConfigTest : public ::testing::Test {
protected:
    RemoteGameConfigTest() { studiotest::FreshStore(); }
};

TEST_F(RemoteGameConfigTest, FloatBindingTakesWholeNumbersAndCommasOnlyFromTheRemoteText) {
    studiotest::FirebaseValues firebase(R"({"a": "1,5", "b": "2", "c": 4})");
    engine::FloatVariable a("a", 0), b("b", 0), c("c", 0);
    RemoteGameConfig config;
    config.floatVariables = {{{"a"}, &a}, {{"b"}, &b}, {{"c"}, &c}};
    config.Load();
    config.Init({{"a", RemoteValue(std::string("1,5"))}, // refused: the remote "1,5" reads as 1.5
                 {"b", RemoteValue(std::int64_t{3})},    // a whole-number override sets a float
                 {"c", RemoteValue(true)}});             // refused: a flag is no float
    EXPECT_FLOAT_EQ(a.Value(), 1.5f);
    // The override 3 replaces the fetched "2", whereas c keeps its fetched 4 because its override
    // was refused.
    EXPECT_FLOAT_EQ(b.Value(), 3.0f);
    EXPECT_FLOAT_EQ(c.Value(), 4.0f);
    // Stored as a float although the override was a whole number: the variable's type decides the
    // form, not the source's.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Gamec_b", 0), 3.0f);
}

TEST_F(RemoteGameConfigTest, StoredFloatAppliesAsSoonAsTheAssetLoads) {
    // The fetched 9 is available from the start, but Init is never called, so the stored 2.5 is
    // what applies.
    studiotest::FirebaseValues firebase(R"({"f": 9})");
    PlayerPrefs::SetFloat("Gamec_f", 2.5f);
    engine::FloatVariable f("f", 0);
    RemoteGameConfig config;
    config.floatVariables = {{{"f"}, &f}};
    config.Load();
    EXPECT_FLOAT_EQ(f.Value(), 2.5f);
}

TEST_F(RemoteGameConfigTest, BooleanAndTextOverrides) {
    studiotest::FirebaseValues firebase(R"({"flag": "no", "name": "remote"})");
    engine::BoolVariable flag("flag", false);
    engine::StringVariable name("name", "");
    RemoteGameConfig config;
    config.booleanVariables = {{{"flag"}, &flag}};
    config.stringVariables = {{{"name"}, &name}};
    config.Load();
    // Override text for a flag is trimmed and read without regard to case, so " TRUE " beats the
    // fetched "no" and is stored as 1.
    config.Init({{"flag", RemoteValue(std::string(" TRUE "))}, {"name", RemoteValue(true)}});
    EXPECT_TRUE(flag.Value());
    EXPECT_EQ(PlayerPrefs::GetInt("Gamec_flag", -1), 1);
    EXPECT_EQ(name.Value(), "remote"); // a flag is no text override
}

TEST_F(RemoteGameConfigTest, OneBadRemoteValueIsLoggedWithItsKeyAndTheRestOfThePassGoesOn) {
    studiotest::FirebaseValues firebase(R"({"flag": "maybe", "later": "yes", "n": 4})");
    studiotest::LogLines log;
    // The starting values are the opposite of what a careless pass would leave: flag must keep
    // true although its text is unreadable, and later must change to true from "yes".
    engine::BoolVariable flag("flag", true), later("later", false);
    engine::IntVariable n("n", 0);
    RemoteGameConfig config;
    config.intVariables = {{{"n"}, &n}};
    config.booleanVariables = {{{"flag"}, &flag}, {{"later"}, &later}};
    config.Load();
    int changed = 0;
    // Added before Init. The bad value must not stop the notification, nor cause a second one.
    config.AddListener([&] { ++changed; });
    config.Init({});
    EXPECT_TRUE(flag.Value());
    EXPECT_TRUE(later.Value());
    EXPECT_EQ(n.Value(), 4);
    // A value that could not be read is not stored, so the next run does not start from it.
    EXPECT_FALSE(PlayerPrefs::HasKey("Gamec_flag"));
    EXPECT_TRUE(log.Contains("[RemoteGameConfig] [Init] ", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("'flag'", engine::LogLevel::Error));
    EXPECT_EQ(changed, 1);
}

TEST_F(RemoteGameConfigTest, InitRunsOncePerLoadAndListenersSeeItWhenEverTheySubscribe) {
    studiotest::FirebaseValues firebase(R"({"n": 4})");
    engine::IntVariable n("n", 0);
    RemoteGameConfig config;
    config.intVariables = {{{"n"}, &n}};
    config.Load();
    int before = 0, after = 0;
    config.AddListener([&] { ++before; });
    config.Init({});
    // Added after Init has finished, so it is called at once instead of waiting for a change that
    // has already happened.
    config.AddListener([&] { ++after; });
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    config.Init({{"n", RemoteValue(std::int64_t{8})}}); // a second Init changes nothing
    EXPECT_EQ(n.Value(), 4);
    EXPECT_EQ(before, 1);

    // Unloading and loading again permits another Init, which now accepts the 8 refused above. The
    // first listener is still subscribed, so its count rises to 2.
    config.Unload();
    config.Load();
    config.Init({{"n", RemoteValue(std::int64_t{8})}});
    EXPECT_EQ(n.Value(), 8);
    EXPECT_EQ(before, 2);
}

TEST_F(RemoteGameConfigTest, GetValueBeforeInitReadsTheStoreAndWritesNothing) {
    studiotest::FirebaseValues firebase(R"({"skin_name": "winter"})");
    RemoteGameConfig config;
    config.Load();
    // The fetched "winter" is ignored before Init; with nothing stored the caller's default comes
    // back, and it is not written to the store.
    EXPECT_EQ(config.GetValue<std::string>("skin_name", "default"), "default");
    EXPECT_FALSE(PlayerPrefs::HasKey("Gamec_skin_name"));
    PlayerPrefs::SetString("Gamec_skin_name", "summer");
    EXPECT_EQ(config.GetValue<std::string>("skin_name", "default"), "summer");
    config.Init({});
    // The same call now returns the fetched value ahead of the stored "summer", and the store
    // holds it too, although no binding names this key.
    EXPECT_EQ(config.GetValue<std::string>("skin_name", "default"), "winter");
    EXPECT_EQ(PlayerPrefs::GetString("Gamec_skin_name"), "winter");
}

TEST_F(RemoteGameConfigTest, AuthoredBindingsFindTheirVariables) {
    studiotest::FirebaseValues firebase(R"({"booster_min_games_to_unlock": 6})");
    norrel::StudioAssets assets;
    // Reads the project's own asset files, so renaming an asset that is looked up below breaks
    // this test.
    engine::Resources resources(std::filesystem::path(TX_SOURCE_DIR) / "assets");
    std::string error;
    ASSERT_TRUE(assets.LoadFromResources(resources, &error)) << error;
    auto* unlock = assets.FindVariable<int>("minGamesToPlayUnlock");
    ASSERT_NE(unlock, nullptr);
    ASSERT_NE(assets.GameConfig(), nullptr);
    EXPECT_NE(assets.FindEvent("gameStarted"), nullptr);
    EXPECT_EQ(assets.ClickName("UndoButton"), "undo");
    ASSERT_FALSE(assets.LoaderSettings().skins.empty());
    EXPECT_EQ(assets.LoaderSettings().skins[0].id, "default");
    EXPECT_EQ(assets.LoaderSettings().maxTavrixRemoteConfigWaitTime, 10.0f);
    // Remembered before Init and compared at the end. If the authored value were already 6, the
    // check after Init would prove nothing.
    const int authored = unlock->Value();
    // Goes through the static form with no overrides, so the 6 comes from the fetched
    // "booster_min_games_to_unlock", which the authored binding ties to this variable.
    RemoteGameConfig::Init(assets.GameConfig(), {});
    EXPECT_EQ(unlock->Value(), 6);
    EXPECT_NE(authored, 6);
}

TEST_F(RemoteGameConfigTest, MalformedBindingListIsRefusedWithItsReason) {
    norrel::StudioAssets assets;
    std::string error;
    ASSERT_TRUE(assets.LoadAssets(R"({"variables": [{"name": "v", "type": "int", "value": 1}]})", &error));
    // The variable v exists but is an integer, so a float binding to it is refused. The message
    // names the binding's key, and no configuration is left behind.
    EXPECT_FALSE(assets.LoadRemoteGameConfig(R"({"floatVariables": [{"name": "k", "variable": "v"}]})", &error));
    EXPECT_NE(error.find("'k'"), std::string::npos);
    EXPECT_EQ(assets.GameConfig(), nullptr);
    // Three more refusals: text as the value of an integer, broken JSON and an unknown event type.
    EXPECT_FALSE(assets.LoadAssets(R"({"variables": [{"name": "w", "type": "int", "value": "x"}]})", &error));
    EXPECT_FALSE(assets.LoadAssets("[", &error));
    EXPECT_FALSE(assets.LoadAssets(R"({"events": [{"name": "e", "type": "colour"}]})", &error));
    // The same object still accepts a good list after the failed loads.
    ASSERT_TRUE(assets.LoadAssets(R"({"events": [{"name": "e", "type": "bool"}]})", &error));
    EXPECT_NE(assets.FindTypedEvent<bool>("e"), nullptr);
    // A lookup with the wrong type gives null, not the event under another type.
    EXPECT_EQ(assets.FindTypedEvent<int>("e"), nullptr);
}

} // namespace

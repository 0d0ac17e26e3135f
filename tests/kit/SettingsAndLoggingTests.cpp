/*
 * Checks the settings records read from the "Configs" text asset, and the two loggers next to
 * them. A record's i() accessor loads the asset on demand and falls back to defaults for whatever
 * the text leaves out. What was loaded is static, so a test that changes the asset must call
 * Clean() before reading again. The logger tests catch engine log lines in a scoped sink and
 * compare what arrives.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "kit/settings/AdjustSettings.h"
#include "kit/settings/FirebaseInitializerSettings.h"
#include "kit/settings/SingletonMonolessSettings.h"
#include "kit/settings/ZeoLoggerSettings.h"
#include "kit/log/TXLog.h"
#include "kit/log/ZeoLogger.h"
#include "SpineTestSupport.h"

namespace {

using kittest::SpineTest;

TEST_F(SpineTest, SettingsComeFromTheConfigsAssetOverTheDefaults) {
    struct Case {
        const char* name;
        const char* configs;
        std::vector<std::string> disabled;
        bool isLog;
        std::string token;
    };
    const Case cases[] = {
        {"an empty container gives every default", R"({"configScriptable":{}})", {}, false, ""},
        {"no container at all gives every default", R"({})", {}, false, ""},
        {"the disabled list",
         R"({"configScriptable":{"singletonMonolessSettings":{"controllersDisabled":["PushController"]}}})",
         {"PushController"},
         false,
         ""},
        {"members of other records and unknown members are ignored",
         R"({"configScriptable":{"zeoLoggerSettings":{"isLog":true,"colour":"red"},"adjustSettings":{"token":"t"},"otherSettings":{"x":1}},"more":2})",
         {},
         true,
         "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the records loaded for the previous case would still be served, and the new
        // text would never be read.
        Clean();
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", c.configs);
        EXPECT_EQ(kit::SingletonMonolessSettings::i().controllersDisabled, c.disabled);
        EXPECT_EQ(kit::ZeoLoggerSettings::i().isLog, c.isLog);
        EXPECT_FALSE(kit::ZeoLoggerSettings::i().IsLogSensitiveData);
        EXPECT_FALSE(kit::FirebaseInitializerSettings::i().debugViewEnabled);
        EXPECT_EQ(kit::AdjustSettings::i().token, c.token);
    }
}

TEST_F(SpineTest, ARecordIsReadOnceAndKeptUntilReset) {
    auto& first = kit::ZeoLoggerSettings::i();
    EXPECT_EQ(&kit::ZeoLoggerSettings::i(), &first);
    auto replacement = std::make_unique<kit::ZeoLoggerSettings>();
    replacement->isLog = true;
    // Add takes ownership of the record and puts it in place of the loaded one of the same type.
    // Code that kept a reference from before goes on seeing the old values, so i() has to be
    // called again to see the change.
    kit::ConfigScriptable::Add(std::move(replacement));
    EXPECT_TRUE(kit::ZeoLoggerSettings::i().isLog);
    EXPECT_FALSE(first.isLog); // an old reference stays valid
    EXPECT_NE(kit::ConfigScriptable::ToJson().find("\"isLog\": true"), std::string::npos);
}

TEST_F(SpineTest, TheShippedConfigsAssetLoads) {
    engine->GetResources().RemoveText("Configs"); // the real one, from assets/
    std::string error;
    // The error text is streamed into the assertion, so a broken asset reports its reason here and
    // not as a wrong value below.
    ASSERT_TRUE(kit::ConfigScriptable::EnsureLoaded(&error)) << error;
    EXPECT_TRUE(kit::SingletonMonolessSettings::i().controllersDisabled.empty());
}

TEST_F(SpineTest, ConfigsNestedTooDeepGiveTheDefaultsAndAnErrorNamingTheAsset) {
    // The container and its member take two levels; "deep" nests the rest.
    auto configs = [](int depth) {
        // Three objects are already open around "deep", so depth - 3 brackets bring the total to
        // the depth asked for: a depth of 5 gives [[0]]. The depth must be at least 3, since a
        // negative difference would become a huge size in the cast.
        std::string deep = std::string(static_cast<std::size_t>(depth - 3), '[') + "0" +
                           std::string(static_cast<std::size_t>(depth - 3), ']');
        return R"({"configScriptable":{"zeoLoggerSettings":{"isLog":true,"deep":)" + deep + "}}}";
    };
    struct Case {
        const char* name;
        int depth;
        bool loads;
    };
    // The first two cases pin the limit to the exact level. The last is deep enough that a parser
    // recursing without a limit could exhaust the stack before it reported anything.
    const Case cases[] = {
        {"at the limit", engine::kJsonMaxDepth, true},
        {"one past the limit", engine::kJsonMaxDepth + 1, false},
        {"150,000 levels", 150000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        engine = std::make_unique<engine::Engine>();
        engine->GetResources().AddText("Configs", configs(c.depth));
        std::string error;
        EXPECT_EQ(kit::ConfigScriptable::EnsureLoaded(&error), c.loads) << error;
        // In the text isLog comes before the part that is too deep, yet it must read false after a
        // failure: a refused asset sets nothing, not even the members already passed.
        EXPECT_EQ(kit::ZeoLoggerSettings::i().isLog, c.loads);
        if (!c.loads) {
            EXPECT_NE(error.find("\"Configs\""), std::string::npos) << error;
            EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
        }
    }
}

TEST_F(SpineTest, ZeoLoggerWritesNothingWhateverTheFlags) {
    std::vector<std::string> lines;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    auto settings = std::make_unique<kit::ZeoLoggerSettings>();
    settings->isLog = true;
    settings->IsLogSensitiveData = true;
    kit::ConfigScriptable::Add(std::move(settings));
    // Both settings flags are on and all four argument pairs are tried, so no combination is left
    // that could let a line through. The sink takes every level, errors included.
    for (bool sensitive : {false, true})
        for (bool forced : {false, true}) {
            kit::ZeoLogger::Log("[Firebase]: token abc", sensitive, forced);
            kit::ZeoLogger::LogError("[Firebase]: token abc", sensitive, forced);
        }
    kit::ZeoLogger::SetLogLevel(true);
    EXPECT_TRUE(lines.empty());
    kit::ZeoLogger::Backend().Log("direct"); // the backend itself does write
    EXPECT_EQ(lines, std::vector<std::string>{"direct"});
}

TEST_F(SpineTest, TxLogPrefixesDateAndTag) {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
    // A dash is put on each side of the tag and a space before the message. The default tag
    // "-Report-" gives "--Report-- m", "-T-" gives "--T-- w", and an empty tag with an empty
    // message still leaves "-- ".
    kit::TXLog::Report("m");
    kit::TXLog::Warning("w", "-T-");
    kit::TXLog::Error("", "");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0].second, std::regex(R"(\d\d/\d\d/\d\d--Report-- m)"))) << lines[0].second;
    EXPECT_EQ(lines[0].first, engine::LogLevel::Info);
    EXPECT_EQ(lines[1].first, engine::LogLevel::Warning);
    EXPECT_TRUE(lines[1].second.ends_with("--T-- w"));
    EXPECT_TRUE(lines[2].second.ends_with("-- "));
    // The first 8 characters are the date, two digits three times with two slashes, so the rest
    // can be compared exactly on whatever day the test runs.
    EXPECT_EQ(kit::TXLog::Format("m", "-Report-").substr(8), "--Report-- m");
}

} // namespace

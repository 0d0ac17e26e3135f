/*
 * Calls the plugin by class and method name, the way a bridge call is made, and collects what it
 * sends back to a registered receiver. CallStatic reports only whether the call was accepted; the
 * answer arrives as a method name and an argument during a later engine step. Device ids persist
 * in device_ids.json, and the platform user id comes from an environment variable or
 * platform_app.json, so each test starts by clearing all three.
 */
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/device/IdentifierPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr const char* kGetter = "com.zeo.gaidgetterplugin.GaidGetter";
constexpr const char* kReader = "com.zeo.gaidgetterplugin.ContentReader";

class IdentifierPluginTest : public ::testing::Test {
protected:
    IdentifierPluginTest() {
        IdentifierPlugin::Reset();
        std::filesystem::remove(Paths::DataDir() / "device_ids.json");
        std::filesystem::remove(Paths::DataDir() / "platform_app.json");
        unsetenv("TX_PLATFORM_USER_ID");
        // The receiver captures this fixture. By the time the constructor body runs, engine and
        // answers exist, although they are declared further down.
        IdentifierPlugin::RegisterReceiver(
            "Bridge", [this](const std::string& method, const std::string& arg) { answers.emplace_back(method, arg); });
    }
    // Reset runs in the destructor body, while the answers that the receiver writes to are still
    // alive.
    ~IdentifierPluginTest() override { IdentifierPlugin::Reset(); }

    // One call and the answer it brings on the next frame.
    std::pair<std::string, std::string> Ask(const char* className, const char* method,
                                            std::vector<std::string> extra = {}) {
        // The activity and the receiving object lead the argument list and the method's own
        // arguments follow, as in {"MainActivity", "Bridge", "key.userId"}.
        std::vector<std::string> args{"MainActivity", "Bridge"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Old answers are dropped first, so the count of one below belongs to this call alone.
        answers.clear();
        EXPECT_TRUE(IdentifierPlugin::CallStatic(className, method, args).ok);
        EXPECT_TRUE(answers.empty()) << "answers come later, not inside the call";
        // A step of zero seconds is enough, since delivery waits for a frame and not for time to
        // pass.
        engine.Step(0);
        EXPECT_EQ(answers.size(), 1u);
        // EXPECT does not stop the helper, so a missing answer must not reach back() on an empty
        // vector.
        return answers.empty() ? std::pair<std::string, std::string>{} : answers.back();
    }

    Engine engine;
    std::vector<std::pair<std::string, std::string>> answers;
};

} // namespace

TEST_F(IdentifierPluginTest, DeviceIdsAreRandomPerInstallAndKept) {
    auto gaid = Ask(kGetter, "GetGaid");
    auto appSet = Ask(kGetter, "GetAppSetId");
    EXPECT_EQ(gaid.first, "SubmitGaid");
    EXPECT_EQ(appSet.first, "SubmitAppSetId");
    EXPECT_EQ(gaid.second.size(), 36u);
    EXPECT_NE(gaid.second, appSet.second);
    EXPECT_EQ(Ask(kGetter, "GetGaid").second, gaid.second);
    // A new install (no ids kept) gets new ones.
    std::filesystem::remove(Paths::DataDir() / "device_ids.json");
    EXPECT_NE(Ask(kGetter, "GetGaid").second, gaid.second);
}

TEST_F(IdentifierPluginTest, PlatformUserIdComesFromTheSettings) {
    EXPECT_EQ(Ask(kReader, "GetValue", {"key.userId"}).first, "SubmitTavrixError");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call. That call succeeds after the earlier error, which shows that the miss is not
    // remembered.
    std::ofstream(Paths::DataDir() / "platform_app.json") << R"({"userId": "from-file"})";
    EXPECT_EQ(Ask(kReader, "GetValue", {"key.userId"}),
              (std::pair<std::string, std::string>{"SubmitTavrixData", "from-file"}));
    // The file is still there with its own userId, so this proves that the environment wins.
    setenv("TX_PLATFORM_USER_ID", "from-env", 1);
    EXPECT_EQ(Ask(kReader, "GetValue", {"key.userId"}).second, "from-env");
    unsetenv("TX_PLATFORM_USER_ID");
    EXPECT_EQ(Ask(kReader, "GetValue", {"key.other"}).first, "SubmitTavrixError");
}

TEST_F(IdentifierPluginTest, CallsFailLikeBridgeCalls) {
    EXPECT_FALSE(IdentifierPlugin::CallStatic(kGetter, "GetNothing", {"MainActivity", "Bridge"}).ok);
    EXPECT_FALSE(IdentifierPlugin::CallStatic("com.other.Plugin", "GetGaid", {"MainActivity", "Bridge"}).ok);
    // An empty activity name is refused at once, with a fixed text that callers can compare.
    auto noActivity = IdentifierPlugin::CallStatic(kGetter, "GetGaid", {"", "Bridge"});
    EXPECT_FALSE(noActivity.ok);
    EXPECT_EQ(noActivity.error, "No parent activity specified");
    AndroidBridge::SetFailing(true);
    EXPECT_FALSE(IdentifierPlugin::CallStatic(kGetter, "GetGaid", {"MainActivity", "Bridge"}).ok);
    AndroidBridge::SetFailing(false);
    // An answer for an object nobody registered is dropped.
    EXPECT_TRUE(IdentifierPlugin::CallStatic(kGetter, "GetGaid", {"MainActivity", "Nobody"}).ok);
    answers.clear();
    engine.Step(0);
    EXPECT_TRUE(answers.empty());
}

TEST_F(IdentifierPluginTest, AnUnreadableIdsFileIsKeptAsideBeforeNewIdsAreMade) {
    const auto file = Paths::DataDir() / "device_ids.json";
    // Files set aside by an earlier run would spoil the count of one further down.
    for (const auto& entry : std::filesystem::directory_iterator(Paths::DataDir()))
        if (entry.path().filename().string().starts_with("device_ids.json.unreadable-"))
            std::filesystem::remove(entry.path());
    // The text breaks off after appSetId, so it does not parse even though the first id looks
    // intact.
    const std::string damaged = R"({"advertisingId": "the-install-id", "appSetId": )";
    std::ofstream(file) << damaged;
    auto fresh = Ask(kGetter, "GetGaid");
    EXPECT_EQ(fresh.first, "SubmitGaid");
    // The damaged file's id has 14 characters, so a length of 36 shows that a new id was made.
    EXPECT_EQ(fresh.second.size(), 36u);
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::DataDir()))
        if (entry.path().filename().string().starts_with("device_ids.json.unreadable-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    // The new file holds the new id and keeps it.
    EXPECT_EQ(Ask(kGetter, "GetGaid").second, fresh.second);
}

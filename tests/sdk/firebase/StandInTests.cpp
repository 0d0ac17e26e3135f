#include "sdk/firebase/StandIn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace sdk::firebase;

// The clock and network callbacks handed to a StandIn capture this fixture, so an instance must
// not be used after the fixture is gone.
class StandInTest : public ::testing::Test {
protected:
    // Gives each test a folder named after itself and empties it, so logs and files of an earlier
    // run cannot leak in. Tests that loop over cases call this again to start each case from the
    // same files. TX_DATA_DIR must be set, because a path cannot be built from a null pointer.
    void SetUp() override {
        _dir = fs::path(std::getenv("TX_DATA_DIR")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The values are chosen for their conversions: "0,5" is text with a comma, and 12345678901
        // does not fit in 32 bits.
        WriteRemote(R"({"flag": false, "count": 7, "ratio": "0,5", "title": "Hi", "big": 12345678901})");
    }

    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the next Update looks at the file.
    void WriteRemote(const std::string& json) { std::ofstream(_dir / "remote.json", std::ios::trunc) << json; }

    // Both callbacks read fixture members at the time they are called, so a test can change
    // _online or _now after the StandIn has been built.
    std::unique_ptr<StandIn> Make(double fetchDelay = 2.0) {
        StandInSettings s;
        s.remoteConfigFile = _dir / "remote.json";
        s.fetchDelaySeconds = fetchDelay;
        s.realtimePollSeconds = 1.0;
        s.clock = [this] { return _now; };
        s.isNetworkReachable = [this] { return _online; };
        s.dataFolder = _dir;
        return std::make_unique<StandIn>(s);
    }

    // The clock moves before Update runs, so work that falls due exactly at the new time is
    // handled in this step.
    void Step(StandIn& sdk, double seconds) {
        _now += seconds;
        sdk.Update();
    }

    // Keeps the key order of each line, which the comparison of dumped parameters relies on. A
    // line that is not JSON throws and fails the test, and a file that cannot be opened gives an
    // empty list.
    std::vector<nlohmann::ordered_json> Lines(const fs::path& file) {
        std::vector<nlohmann::ordered_json> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
        return lines;
    }

    fs::path _dir;
    double _now = 0;
    bool _online = true;
};

TEST_F(StandInTest, DependencyCheckIsReadyOnlyWithANetwork) {
    auto sdk = Make();
    _online = false;
    auto offline = sdk->CheckAndFixDependenciesAsync();
    // Even the offline answer waits for the next Update instead of being ready when the call
    // returns.
    EXPECT_FALSE(offline.IsCompleted());
    Step(*sdk, 0.016);
    ASSERT_TRUE(offline.IsCompleted());
    EXPECT_EQ(offline.Result(), DependencyStatus::UnavailableOther);
    _online = true;
    auto online = sdk->CheckAndFixDependenciesAsync();
    Step(*sdk, 0.016);
    ASSERT_TRUE(online.IsCompleted());
    EXPECT_EQ(online.Result(), DependencyStatus::Available);
}

TEST_F(StandInTest, FetchAnswersAfterTheDelayAndActivateServesTheValues) {
    auto sdk = Make(2.0);
    auto& rc = sdk->RemoteConfig();
    auto fetch = rc.FetchAsync(std::chrono::nanoseconds(100));
    // 1.9 s of the 2.0 s delay have passed here, so the fetch is still pending; the next step
    // brings the clock to 2.1 s.
    Step(*sdk, 1.9);
    EXPECT_FALSE(fetch.IsCompleted());
    EXPECT_EQ(rc.Info().lastFetchStatus, FetchStatus::Pending);
    Step(*sdk, 0.2);
    ASSERT_TRUE(fetch.IsCompleted());
    EXPECT_FALSE(fetch.IsFaulted());
    EXPECT_EQ(rc.Info().lastFetchStatus, FetchStatus::Success);
    // Fetched values are not served before activation.
    EXPECT_EQ(rc.GetValue("count").Source(), ValueSource::StaticValue);
    auto activate = rc.ActivateAsync();
    Step(*sdk, 0.016);
    ASSERT_TRUE(activate.IsCompleted());
    // True means that newly fetched values became the active ones. The repeated activation at the
    // end answers false.
    EXPECT_TRUE(activate.Result());

    struct Case {
        const char* key;
        const char* text;
        std::int64_t asLong;
        double asDouble;
        bool asBool;
    };
    // Text that is no number converts to 0 instead of failing, and the comma in "0,5" is not taken
    // for a decimal point, so the result is 0.0 and not 0.5. The number 7 is not true as a
    // boolean.
    const Case cases[] = {
        {"flag", "false", 0, 0.0, false},
        {"count", "7", 7, 7.0, false},
        {"ratio", "0,5", 0, 0.0, false},
        {"title", "Hi", 0, 0.0, false},
        {"big", "12345678901", 12345678901, 12345678901.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ConfigValue v = rc.GetValue(c.key);
        EXPECT_EQ(v.Source(), ValueSource::RemoteValue);
        EXPECT_EQ(v.StringValue(), c.text);
        EXPECT_EQ(v.LongValue(), c.asLong);
        EXPECT_EQ(v.DoubleValue(), c.asDouble);
        EXPECT_EQ(v.BooleanValue(), c.asBool);
    }
    auto keys = rc.Keys();
    EXPECT_EQ(keys.size(), 5u);
    // Case and surrounding spaces do not matter when text is read as a boolean.
    EXPECT_TRUE(ConfigValue(" TRUE ", ValueSource::RemoteValue).BooleanValue());
    EXPECT_EQ(ConfigValue("-1.5e3", ValueSource::RemoteValue).DoubleValue(), -1500.0);

    // A second activation without a new fetch changes nothing.
    auto again = rc.ActivateAsync();
    Step(*sdk, 0.016);
    EXPECT_FALSE(again.Result());
}

TEST_F(StandInTest, FetchFailsWhenToldOfflineOrWithoutAFile) {
    struct Case {
        const char* name;
        // Runs after the StandIn is built and before the fetch, so each failure has to be noticed
        // at fetch time.
        std::function<void(StandIn&)> arrange;
    };
    const std::vector<Case> cases = {
        {"told to fail", [](StandIn& s) { s.SetFetchFails(true); }},
        {"offline", [this](StandIn&) { _online = false; }},
        {"no file", [this](StandIn&) { fs::remove(_dir / "remote.json"); }},
        {"not json", [this](StandIn&) { WriteRemote("[1, 2"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file cases remove or spoil remote.json, so every case needs it written anew.
        SetUp();
        _online = true;
        auto sdk = Make(1.0);
        c.arrange(*sdk);
        auto fetch = sdk->RemoteConfig().FetchAsync(std::chrono::nanoseconds(100));
        // The step equals the delay of 1.0 s exactly, and that is enough for the fetch to answer.
        Step(*sdk, 1.0);
        ASSERT_TRUE(fetch.IsCompleted());
        EXPECT_TRUE(fetch.IsFaulted());
        EXPECT_EQ(sdk->RemoteConfig().Info().lastFetchStatus, FetchStatus::Failure);
    }
    // The same stand-in succeeds once the failure road is switched off.
    SetUp();
    _online = true;
    auto sdk = Make(1.0);
    sdk->SetFetchFails(true);
    auto failed = sdk->RemoteConfig().FetchAsync(std::chrono::nanoseconds(100));
    Step(*sdk, 1.0);
    EXPECT_TRUE(failed.IsFaulted());
    sdk->SetFetchFails(false);
    auto ok = sdk->RemoteConfig().FetchAsync(std::chrono::nanoseconds(100));
    Step(*sdk, 1.0);
    EXPECT_FALSE(ok.IsFaulted());
}

TEST_F(StandInTest, RemoteFileNestedTooDeepFailsTheFetchNamingTheFile) {
    // The file's object takes one level; "deep" nests the rest.
    auto remote = [](std::size_t depth) {
        // A depth of 3 gives {"count": 9, "deep": [[1]]}: one level for the object and two for the
        // arrays.
        return R"({"count": 9, "deep": )" + std::string(depth - 1, '[') + "1" + std::string(depth - 1, ']') + "}";
    };
    struct Case {
        const char* name;
        std::size_t depth;
        bool fetched;
    };
    // The limit is inclusive, so 256 levels load and 257 do not. At 150,000 levels a recursion per
    // level could exhaust the stack, so the refusal must arrive as a failed fetch and not as a
    // crash.
    const Case cases[] = {
        {"at the limit", 256, true},
        {"one past the limit", 257, false},
        {"150,000 levels", 150000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteRemote(remote(c.depth));
        auto sdk = Make(1.0);
        auto fetch = sdk->RemoteConfig().FetchAsync(std::chrono::nanoseconds(100));
        Step(*sdk, 1.0);
        ASSERT_TRUE(fetch.IsCompleted());
        EXPECT_EQ(fetch.IsFaulted(), !c.fetched);
        if (c.fetched) {
            auto activate = sdk->RemoteConfig().ActivateAsync();
            Step(*sdk, 0.016);
            EXPECT_EQ(sdk->RemoteConfig().GetValue("count").LongValue(), 9);
            // The text form of the array is its brackets around a single digit: 255 opening, 1 and
            // 255 closing make 511 characters at depth 256.
            EXPECT_EQ(sdk->RemoteConfig().GetValue("deep").StringValue().size(), 2 * c.depth - 1);
        } else {
            // The error has to name the file as well as the reason, so that whoever reads it knows
            // which file to mend.
            EXPECT_NE(fetch.Error().find((_dir / "remote.json").string()), std::string::npos) << fetch.Error();
            EXPECT_NE(fetch.Error().find("deeper than"), std::string::npos) << fetch.Error();
        }
    }
}

TEST_F(StandInTest, DefaultsAnswerForKeysWithoutRemoteValues) {
    auto sdk = Make();
    auto& rc = sdk->RemoteConfig();
    // "count" gets a default that differs from the remote 7, which shows later that the activated
    // remote value wins over the default.
    rc.SetDefaultsAsync({{"local", std::int64_t{3}}, {"count", std::string("1")}});
    Step(*sdk, 0.016);
    EXPECT_EQ(rc.GetValue("local").Source(), ValueSource::DefaultValue);
    EXPECT_EQ(rc.GetValue("local").LongValue(), 3);
    rc.FetchAsync(std::chrono::nanoseconds(100));
    Step(*sdk, 2.0);
    rc.ActivateAsync();
    Step(*sdk, 0.016);
    EXPECT_EQ(rc.GetValue("count").LongValue(), 7);
    EXPECT_EQ(rc.GetValue("count").Source(), ValueSource::RemoteValue);
}

TEST_F(StandInTest, ChangedRemoteFileArrivesAsARealTimeUpdate) {
    auto sdk = Make(1.0);
    auto& rc = sdk->RemoteConfig();
    rc.FetchAsync(std::chrono::nanoseconds(100));
    Step(*sdk, 1.0);
    auto firstTime = rc.Info().fetchTime;
    std::vector<ConfigUpdate> updates;
    rc.AddOnConfigUpdateListener([&](const ConfigUpdate& u) { updates.push_back(u); });
    Step(*sdk, 1.0);
    EXPECT_TRUE(updates.empty()) << "an unchanged file is no update";

    WriteRemote(R"({"flag": true, "count": 7, "ratio": "0,5", "title": "Hi"})");
    // Half of the 1.0 s poll interval: the file has already changed, but it is not looked at until
    // the second half has passed.
    Step(*sdk, 0.5);
    EXPECT_TRUE(updates.empty()) << "looked at only once per poll interval";
    Step(*sdk, 0.5);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].error.empty());
    // "flag" has a new value and "big" is gone from the file, so a removed key counts as updated
    // too. The unchanged keys are not listed.
    EXPECT_EQ(updates[0].updatedKeys, (std::vector<std::string>{"flag", "big"}));
    // The update has fetched the new content itself, which is why the activation below needs no
    // FetchAsync before it.
    EXPECT_GT(rc.Info().fetchTime, firstTime);
    rc.ActivateAsync();
    Step(*sdk, 0.016);
    EXPECT_TRUE(rc.GetValue("flag").BooleanValue());

    WriteRemote("{broken");
    Step(*sdk, 1.0);
    // A file that cannot be parsed still reaches the listener, as an update that carries an error
    // text.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_FALSE(updates[1].error.empty());
}

TEST_F(StandInTest, AnalyticsAndCrashReportsAreJsonLines) {
    auto sdk = Make();
    sdk->Analytics().LogEvent("vpn_found", {{"package", std::string("x")},
                                            {"n", std::int64_t{2}},
                                            {"r", 0.5},
                                            {"gaid", std::string("38400000-8cf0-11bd-b23e-10b96e40000d")}});
    sdk->Analytics().SetUserProperty("dynamic_ads", "true");
    sdk->Analytics().SetUserId("u-1");
    auto lines = Lines(sdk->AnalyticsLogFile());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "vpn_found");
    // Parameters keep their order and their JSON types, while the value under "gaid" is replaced
    // before it is written.
    EXPECT_EQ(lines[0]["parameters"].dump(), R"({"package":"x","n":2,"r":0.5,"gaid":"[redacted]"})");
    EXPECT_EQ(lines[1]["name"], "dynamic_ads");
    EXPECT_EQ(lines[1]["value"], "true");
    EXPECT_EQ(lines[2]["kind"], "user_id");
    EXPECT_TRUE(lines[2].contains("time"));

    sdk->Crashlytics().RecordError("boom", false);
    auto crashes = Lines(sdk->CrashlyticsLogFile());
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["kind"], "error");
    EXPECT_EQ(crashes[0]["message"], "boom");
}

TEST_F(StandInTest, UncaughtExceptionIsRecordedAsFatal) {
    // An uncaught exception ends the whole process, so it is thrown in a child and the parent
    // inspects what was left behind. Both use the same _dir, since the child starts as a copy of
    // the parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto sdk = Make();
        sdk->Crashlytics().SetReportUncaughtExceptionsAsFatal(true);
        // Thrown where no test harness catches it.
        std::thread([] { throw std::runtime_error("deal table missing"); }).join();
        // Reached only if the exception did not end the process. The child then leaves with status
        // 0 without going on to run the remaining tests, and the signal check in the parent fails.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // After the record is written the process must still die by a signal, as it does when
    // std::terminate aborts.
    EXPECT_TRUE(WIFSIGNALED(status));
    auto crashes = Lines(_dir / "crashlytics.log");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["kind"], "fatal");
    EXPECT_EQ(crashes[0]["message"], "uncaught exception: deal table missing");
}

TEST_F(StandInTest, MessagingHandsOutATokenAndMessages) {
    auto sdk = Make();
    std::vector<std::string> tokens;
    std::vector<std::string> messages;
    int id = sdk->Messaging().AddTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    sdk->Messaging().AddMessageReceived([&](const Message& m) { messages.push_back(m.from + "/" + m.messageId); });
    // Subscribing alone does not call the handler; the token comes with the next Update.
    EXPECT_TRUE(tokens.empty());
    Step(*sdk, 0.016);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 64u);
    sdk->DeliverMessage({"sender", "m1", {}});
    Step(*sdk, 0.016);
    EXPECT_EQ(messages, (std::vector<std::string>{"sender/m1"}));
    sdk->Messaging().RemoveTokenReceived(id);
    std::string second;
    sdk->Messaging().AddTokenReceived([&](const std::string& t) { second = t; });
    // A handler added late is given the token as well, although it was already handed out once.
    // The removed handler is not called again, so tokens keeps its single entry.
    Step(*sdk, 0.016);
    EXPECT_EQ(second, tokens[0]) << "one token per run";
    EXPECT_EQ(tokens.size(), 1u);
}

} // namespace

namespace {

// Leaves remoteConfigFile unset so that the default path is used, and ties that file to a known
// value: a change of HintsMax in the asset needs the same change here. With a delay of 0 the first
// Update already completes the fetch.
TEST(StandInAssetTest, DefaultRemoteFileIsTheGamesAsset) {
    sdk::firebase::StandInSettings settings;
    settings.fetchDelaySeconds = 0;
    double now = 0;
    settings.clock = [&] { return now; };
    settings.isNetworkReachable = [] { return true; };
    settings.dataFolder = std::getenv("TX_DATA_DIR");
    sdk::firebase::StandIn sdk(settings);
    auto fetch = sdk.RemoteConfig().FetchAsync(std::chrono::nanoseconds(100));
    sdk.Update();
    ASSERT_TRUE(fetch.IsCompleted());
    EXPECT_FALSE(fetch.IsFaulted()) << fetch.Error();
    sdk.RemoteConfig().ActivateAsync();
    sdk.Update();
    EXPECT_EQ(sdk.RemoteConfig().GetValue("HintsMax").LongValue(), 5);
}

} // namespace

#include "KitTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "kit/remote/FirebaseCrashlyticsInitializer.h"
#include "kit/remote/FirebaseInitializer.h"
#include "kit/remote/FirebaseLogger.h"
#include "kit/remote/FirebaseMessagingController.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/remote/ValueRemoteGettable.h"
#include "sdk/firebase/StandIn.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using kit::FirebaseInitializer;
using kit::FirebaseRemoteCachedValue;
using kit::FirebaseRemoteConfigController;
namespace fs = std::filesystem;

void SetOnline(bool online) {
    engine::SetNetworkReachability(online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : engine::NetworkReachability::NotReachable);
}

// One app run: an engine, the Firebase stand-in and the two services, started as start-up does.
struct AppRun {
    explicit AppRun(const fs::path& folder, double fetchDelay = 1.0) {
        FirebaseInitializer::Reset();
        FirebaseRemoteConfigController::Reset();
        sdk::firebase::StandInSettings settings;
        settings.remoteConfigFile = folder / "remote.json";
        settings.fetchDelaySeconds = fetchDelay;
        settings.realtimePollSeconds = 1.0;
        settings.dataFolder = folder;
        auto standIn = std::make_unique<sdk::firebase::StandIn>(settings);
        sdk = standIn.get();
        sdk::firebase::Firebase::Install(std::move(standIn));
        // The tick comes before the drain, so work that the tick hands to the main thread runs in
        // the same frame and not one frame later.
        engine.AddHook(engine::FramePhase::Update, [this] {
            initializer.Tick();
            kit::MainThreadDispatcher::Drain();
        });
        updated = FirebaseRemoteConfigController::OnDataUpdated().Add([this] { ++dataUpdates; });
    }
    // The data-updated event is static and outlives this object, so the callback has to go before
    // dataUpdates does. The body runs while the engine and both services still exist.
    ~AppRun() {
        FirebaseRemoteConfigController::OnDataUpdated().Remove(updated);
        sdk::firebase::Firebase::Install(nullptr);
    }
    void Start() {
        engine.Step(0.02); // the start hooks run on the first frame
        initializer.StartService();
        remoteConfig.StartService();
    }
    // Steps simulated time without waiting. The small margin absorbs rounding: adding 0.1 ten
    // times gives slightly less than 1, and without the margin one second would take eleven steps.
    void Seconds(double seconds, double dt = 0.1) {
        for (double t = 0; t < seconds - 1e-9; t += dt) engine.Step(dt);
    }

    // Declared first, so it is constructed before the services and destroyed after them.
    engine::Engine engine;
    sdk::firebase::StandIn* sdk = nullptr;
    FirebaseInitializer initializer;
    FirebaseRemoteConfigController remoteConfig;
    int dataUpdates = 0;
    engine::CallbackId updated;
};

// A settings record with values of both kinds, as the ad settings hold them.
struct SettingsWithRemoteValues {
    kit::ValueRemoteGettable<float> fixed;
    kit::ValueRemoteGettable<int> remote;
    kit::ValueRemoteGettable<int> nokey;
};
TX_JSON_RECORD(SettingsWithRemoteValues, fixed, remote, nokey)

class FirebaseTest : public ::testing::Test {
protected:
    // The store is emptied so that no cached value from another test can answer. The remote values
    // are awkward on purpose: a ratio with a decimal comma, one that is not a number, and k as
    // false where the tests declare true as default.
    void SetUp() override {
        kittest::FreshStore();
        SetOnline(true);
        WriteRemote(R"({"k": false, "ratio": "0,5", "bad_ratio": "half", "count": 12, "title": "Klondike"})");
    }
    // Reachability is static, so a test that ends offline must not leave the next one without a
    // network.
    void TearDown() override { SetOnline(true); }
    void WriteRemote(const std::string& json) {
        std::ofstream(kittest::TestFolder() / "remote.json", std::ios::trunc) << json;
    }
    fs::path Folder() const { return kittest::TestFolder(); }
};

// Work handed over before Firebase is ready is kept, however long the network is away, and runs
// once it is ready. Work handed over later runs inside the call itself, which is why the second
// entry is there without another frame.
TEST_F(FirebaseTest, ReadyOnlyOnceOnlineAndHeldWorkRunsAtTheFirstPollAfter) {
    SetOnline(false);
    AppRun run(Folder());
    int raised = 0;
    auto id = FirebaseInitializer::OnFirebaseInitialized().Add([&] { ++raised; });
    std::vector<std::string> ran;
    FirebaseInitializer::ExecuteOnReady([&] { ran.push_back("held"); });
    run.Start();
    run.Seconds(5);
    EXPECT_FALSE(FirebaseInitializer::IsFirebaseInitialized());
    EXPECT_TRUE(ran.empty());
    SetOnline(true);
    run.Seconds(0.5);
    EXPECT_TRUE(FirebaseInitializer::IsFirebaseInitialized());
    EXPECT_EQ(ran, (std::vector<std::string>{"held"}));
    EXPECT_EQ(raised, 1);
    FirebaseInitializer::ExecuteOnReady([&] { ran.push_back("at once"); });
    EXPECT_EQ(ran.back(), "at once");
    // Further polls must not raise the event again.
    run.Seconds(1);
    EXPECT_EQ(raised, 1);
    // The callback refers to a local variable and the event is static, so it has to be removed
    // before the test ends.
    FirebaseInitializer::OnFirebaseInitialized().Remove(id);
}

// Checks run at about 0, 3 and 6 seconds. The first two find no network and log an error each; the
// network returns just after 5 and the third check succeeds. Two errors and a start near 6 show
// that the fixed delay sets the pace, not the return of the network.
TEST_F(FirebaseTest, DependencyCheckRetriesEveryThreeSecondsEvenWhenTheNetworkGoes) {
    AppRun run(Folder());
    std::vector<std::string> errors;
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    run.Start();      // online: the check is asked for
    SetOnline(false); // ... and the network is gone when it answers
    const double checkAt = run.engine.Time();
    double initializedAt = -1;
    // The 500 frames of 0.02 s are a limit of 10 seconds, so a retry that does not happen fails
    // the test instead of hanging it.
    for (int i = 0; i < 500 && initializedAt < 0; ++i) {
        if (run.engine.Time() - checkAt > 5) SetOnline(true);
        run.engine.Step(0.02);
        if (FirebaseInitializer::IsFirebaseInitialized()) initializedAt = run.engine.Time();
    }
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Could not resolve all Firebase dependencies UnavailableOther. Retry in 3 seconds...");
    EXPECT_NEAR(initializedAt - checkAt, 6.0, 0.15); // a frame or two per check
}

// Plays three app runs on one store, each in its own block so that its AppRun is gone before the
// next begins. The first has neither an answer nor a cache and gives the default, the second gets
// the remote values and caches them, and the third, offline again, answers from the cache.
TEST_F(FirebaseTest, CachedValuesAnswerFreshThenCachedThenDefault) {
    {
        SCOPED_TRACE("first run, offline");
        SetOnline(false);
        AppRun run(Folder());
        FirebaseRemoteCachedValue<bool> k("k", true);
        run.Start();
        run.Seconds(3);
        EXPECT_TRUE(k.Value());
        EXPECT_FALSE(k.IsDataSaved());
    }
    {
        SCOPED_TRACE("first run, online");
        SetOnline(true);
        // The fetch takes two seconds here, so after one second there is no answer yet and after
        // three there is.
        AppRun run(Folder(), 2.0);
        FirebaseRemoteCachedValue<bool> k("k", true);
        FirebaseRemoteCachedValue<float> ratio("ratio", 1.0f);
        FirebaseRemoteCachedValue<float> badRatio("bad_ratio", 1.0f);
        FirebaseRemoteCachedValue<int> count("count", 3);
        FirebaseRemoteCachedValue<std::string> title("title", "none");
        FirebaseRemoteCachedValue<int> absent("not_remote", 42);
        run.Start();
        run.Seconds(1);
        EXPECT_TRUE(k.Value()) << "before the fetch answers";
        EXPECT_FALSE(FirebaseRemoteConfigController::IsUpdated());
        run.Seconds(2);
        ASSERT_TRUE(FirebaseRemoteConfigController::IsUpdated());
        EXPECT_EQ(run.dataUpdates, 1);
        EXPECT_FALSE(k.Value());
        EXPECT_TRUE(k.IsSet());
        // Values are cached under the key plus _cached, a bool as 0 or 1. The fallback of -1 tells
        // a stored 0 from a missing entry.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("k_cached", -1), 0);
        // The remote text is 0,5: a decimal comma is read like a point.
        EXPECT_EQ(ratio.Value(), 0.5f);
        // Remote text that is not a number gives 0, not the declared default of 1. The default is
        // for keys the remote side does not have, like not_remote below.
        EXPECT_EQ(badRatio.Value(), 0.0f);
        EXPECT_EQ(count.Value(), 12);
        EXPECT_EQ(title.Value(), "Klondike");
        EXPECT_EQ(absent.Value(), 42);
        EXPECT_TRUE(absent.IsDefault());
        EXPECT_EQ(engine::PlayerPrefs::GetInt("not_remote_cached", -1), 42) << "the default replaces the cache";
    }
    kittest::ReopenStore(); // the cache was saved when it was written
    {
        SCOPED_TRACE("second run, offline");
        SetOnline(false);
        AppRun run(Folder());
        FirebaseRemoteCachedValue<bool> k("k", true);
        FirebaseRemoteCachedValue<float> ratio("ratio", 1.0f);
        FirebaseRemoteCachedValue<std::string> title("title", "none");
        run.Start();
        run.Seconds(2);
        // The default is true, so false can only come from the cache. IsSet is false all the same,
        // because it tells whether this run received a remote value.
        EXPECT_FALSE(k.Value());
        EXPECT_FALSE(k.IsSet());
        EXPECT_EQ(ratio.Value(), 0.5f);
        EXPECT_EQ(title.Value(), "Klondike");
    }
}

// Work waiting for the configuration does not run after a failed fetch; it waits for the first one
// that succeeds.
TEST_F(FirebaseTest, FailedFetchIsRetriedAfterTheDelayAndWaitingWorkRuns) {
    AppRun run(Folder());
    run.sdk->SetFetchFails(true);
    std::vector<std::string> ran;
    FirebaseRemoteConfigController::ExecuteWhenInited([&] { ran.push_back("when inited"); });
    run.Start();
    run.Seconds(5);
    EXPECT_FALSE(FirebaseRemoteConfigController::IsUpdated());
    EXPECT_TRUE(ran.empty());
    run.sdk->SetFetchFails(false);
    // Together with the 5 seconds above this stops one second short of the retry delay. The 5
    // seconds that follow go past it and leave time for start-up and the one-second fetch.
    run.Seconds(FirebaseRemoteConfigController::FetchRetrySeconds - 6);
    EXPECT_FALSE(FirebaseRemoteConfigController::IsUpdated()) << "not before the retry delay";
    run.Seconds(5);
    EXPECT_TRUE(FirebaseRemoteConfigController::IsUpdated());
    EXPECT_EQ(ran, (std::vector<std::string>{"when inited"}));
    FirebaseRemoteConfigController::ExecuteWhenInited([&] { ran.push_back("at once"); });
    EXPECT_EQ(ran.back(), "at once");
}

// The network goes half a second into a fetch that takes two. Once it is back, 2.5 seconds are
// enough for a whole new fetch, so the retry must start on reconnection and not wait for the fixed
// delay.
TEST_F(FirebaseTest, FetchFailedOfflineIsRetriedWhenTheNetworkComesBack) {
    AppRun run(Folder(), 2.0);
    run.Start();
    run.Seconds(0.5);
    ASSERT_TRUE(FirebaseInitializer::IsFirebaseInitialized());
    SetOnline(false);
    run.Seconds(3);
    EXPECT_FALSE(FirebaseRemoteConfigController::IsUpdated());
    SetOnline(true);
    run.Seconds(2.5);
    EXPECT_TRUE(FirebaseRemoteConfigController::IsUpdated()) << "well before the fixed delay";
}

TEST_F(FirebaseTest, RealTimeUpdateRefreshesValuesAndIsHandledOnce) {
    AppRun run(Folder());
    FirebaseRemoteCachedValue<bool> k("k", true);
    FirebaseRemoteCachedValue<int> count("count", 0);
    run.Start();
    run.Seconds(2);
    ASSERT_TRUE(FirebaseRemoteConfigController::IsUpdated());
    EXPECT_FALSE(k.Value());
    // Two more fetches: the real-time listener must still be there once only.
    FirebaseRemoteConfigController::FetchData();
    run.Seconds(2);
    FirebaseRemoteConfigController::FetchData();
    run.Seconds(2);
    // One update for the fetch at start-up and one for each of the two FetchData calls. The change
    // below may add exactly one more; a listener registered again with every fetch would push the
    // count past 4.
    EXPECT_EQ(run.dataUpdates, 3);
    auto before = FirebaseRemoteConfigController::FetchTime();

    // The count changes from a number to the text "20". Its type comes from the declaration as
    // int, so it still reads as 20 and is cached as an int.
    WriteRemote(R"({"k": true, "ratio": "0,5", "bad_ratio": "half", "count": "20", "title": "Klondike"})");
    run.Seconds(1.5);
    EXPECT_EQ(run.dataUpdates, 4);
    EXPECT_GT(FirebaseRemoteConfigController::FetchTime(), before);
    EXPECT_TRUE(FirebaseRemoteConfigController::IsUpdated());
    EXPECT_TRUE(k.Value());
    EXPECT_EQ(count.Value(), 20);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("count_cached", -1), 20) << "stored as the int its value declares";
}

// A real-time update does not make up for the failed fetch: the event is raised, the fetch time
// changes and the cache is filled, but IsUpdated and IsSet stay false. Value then answers from the
// cache that was just written, so ratio gives 1 and not its default of 2.
TEST_F(FirebaseTest, RealTimeUpdateInARunWhoseFetchFailedOnlyFillsTheCache) {
    AppRun run(Folder());
    run.sdk->SetFetchFails(true);
    FirebaseRemoteCachedValue<float> ratio("ratio", 2.0f);
    FirebaseRemoteCachedValue<bool> k("k", true);
    run.Start();
    run.Seconds(2);
    ASSERT_FALSE(FirebaseRemoteConfigController::IsUpdated());
    auto before = FirebaseRemoteConfigController::FetchTime();

    WriteRemote(R"({"k": false, "ratio": "1", "title": "Klondike", "fresh": "3.5"})");
    run.Seconds(1.5);
    EXPECT_EQ(run.dataUpdates, 1);
    EXPECT_NE(FirebaseRemoteConfigController::FetchTime(), before);
    EXPECT_FALSE(FirebaseRemoteConfigController::IsUpdated());
    EXPECT_FALSE(ratio.IsSet());
    // "1" would look like an int; the value declares a float, so a float is stored.
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("ratio_cached", -1), 1.0f);
    EXPECT_EQ(ratio.Value(), 1.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("k_cached", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("fresh_cached", -1), 3.5f) << "undeclared keys by their text";
    EXPECT_EQ(engine::PlayerPrefs::GetString("title_cached"), "Klondike");
}

TEST_F(FirebaseTest, SettingsValueIsFixedOrRemote) {
    AppRun run(Folder());
    run.Start();
    run.Seconds(2);
    // The three members cover the three cases. fixed has no remote flag and gives its own 4.5;
    // remote ignores its own 1 and gives the fetched count of 12; nokey is marked remote without a
    // key, so it falls back to its own 7 and logs an error.
    SettingsWithRemoteValues record;
    ASSERT_TRUE(engine::FromJsonOverwrite(R"({"fixed": {"_value": 4.5}, "remote": {"_value": 1, "_isRemote": true,
        "_keyRemote": "count"}, "nokey": {"_value": 7, "_isRemote": true, "_keyRemote": ""}})",
                                          record));
    auto& fixed = record.fixed;
    auto& remote = record.remote;
    auto& noKey = record.nokey;
    EXPECT_EQ(fixed.Value(), 4.5f);
    EXPECT_EQ(remote.Value(), 12);
    std::vector<std::string> errors;
    // Installed after the first two reads, so the list holds just what reading noKey logs.
    engine::ScopedLogSink sink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    EXPECT_EQ(noKey.Value(), 7);
    EXPECT_EQ(errors, (std::vector<std::string>{"No remote key ''!"}));
}

// All three services are asked to start while offline and must stay idle until Firebase is ready,
// then start without being asked again.
TEST_F(FirebaseTest, CrashReportingMessagingAndAnalyticsStartOnceReady) {
    SetOnline(false);
    AppRun run(Folder());
    kit::FirebaseCrashlyticsInitializer crashlytics;
    kit::FirebaseMessagingController messaging;
    run.Start();
    messaging.StartService();
    // Submitted before Firebase is ready. The event is held, not dropped: there is no log file
    // yet, and once the network is back the event is its first line.
    kit::FirebaseLogger::SubmitCustomStats({{"package", "klondike"}, {"gameVersion", "1.0"}}, "custom_stats");
    run.Seconds(1);
    EXPECT_FALSE(crashlytics.IsFirebaseCrashlyticsReady());
    EXPECT_TRUE(messaging.Token().empty());
    EXPECT_FALSE(fs::exists(run.sdk->AnalyticsLogFile()));
    SetOnline(true);
    run.Seconds(0.5);
    EXPECT_TRUE(crashlytics.IsFirebaseCrashlyticsReady());
    EXPECT_TRUE(run.sdk->Crashlytics().ReportsUncaughtExceptionsAsFatal());
    EXPECT_TRUE(messaging.IsSubscribed());
    EXPECT_FALSE(messaging.Token().empty());
    std::ifstream log(run.sdk->AnalyticsLogFile());
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    // Parsed as ordered_json because the check below compares text. The plain json type sorts its
    // keys and would put gameVersion before package.
    auto event = nlohmann::ordered_json::parse(line);
    EXPECT_EQ(event["name"], "custom_stats");
    EXPECT_EQ(event["parameters"].dump(), R"({"package":"klondike","gameVersion":"1.0"})");
    // Turned off again so that the setting the initializer switched on does not outlast the test.
    run.sdk->Crashlytics().SetReportUncaughtExceptionsAsFatal(false);
}

} // namespace

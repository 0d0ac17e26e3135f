#include "sdk/analytics/StandIns.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/net/SharedHttpClient.h"
#include "tests/engine/net/TestServers.h"

namespace {

using sdk::analytics::AmplitudeStandIn;
using sdk::analytics::StandInSettings;

// A folder of the test's own.
std::filesystem::path Folder() {
    // TX_DATA_DIR must be set, because a path cannot be built from the null pointer that getenv
    // returns otherwise. The function must also be called from within a running test, as there is
    // no current test info outside one.
    return std::filesystem::path(std::getenv("TX_DATA_DIR")) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Expects one complete JSON value on each line. A line that does not parse throws, which fails the
// test, and a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(AmplitudeStandIn, TakesOnlyHttpsOrLoopbackAddresses) {
    AmplitudeStandIn amplitude(StandInSettings{Folder()});
    EXPECT_FALSE(amplitude.SetServerUrl("http://example.com/2/httpapi"));
    EXPECT_FALSE(amplitude.SetServerUrl("ftp://127.0.0.1/x"));
    // A refused address must not be stored, not even for display. Plain HTTP to another host and a
    // loopback address with another scheme are both turned down.
    EXPECT_EQ(amplitude.ServerUrl(), "");
    EXPECT_TRUE(amplitude.SetServerUrl("https://api.eu.amplitude.com/2/httpapi"));
    // Plain HTTP is accepted for loopback, which the upload tests below need, and the later
    // address replaces the earlier one.
    EXPECT_TRUE(amplitude.SetServerUrl("http://127.0.0.1:9/2/httpapi"));
    EXPECT_EQ(amplitude.ServerUrl(), "http://127.0.0.1:9/2/httpapi");
}

TEST(AmplitudeStandIn, WritesWhatItIsSentAndUploadsEventsToTheServer) {
    // The handler runs on a server thread and uses the mutex and the list by reference. They are
    // declared before the server, so they are destroyed after it.
    std::mutex mutex;
    std::vector<nlohmann::json> received;
    nettest::LoopbackHttpServer server;
    server.Server().Post("/2/httpapi", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        received.push_back(nlohmann::json::parse(request.body));
        response.set_content(R"({"code":200})", "application/json");
    });
    server.Start();

    engine::Engine engine;
    engine::SharedHttpClient http(engine);
    AmplitudeStandIn amplitude(StandInSettings{Folder()});
    ASSERT_TRUE(amplitude.SetServerUrl(server.Url("/2/httpapi")));
    amplitude.LogEvent("Early", std::nullopt); // no key yet: written, not uploaded
    amplitude.Init("project-key");
    amplitude.SetUserId("player-3");
    amplitude.LogEvent("UIClick", sdk::analytics::Properties{{"ui_name", std::string("undo")}});
    // The answer arrives from another thread and waits in the engine's queue. Stepping before
    // something is pending could find nothing to run, and the count below would still be 0.
    ASSERT_TRUE(nettest::SpinUntil([&] { return engine.Queue().Pending() > 0; }));
    engine.Step(0);
    ASSERT_EQ(amplitude.UploadsAnswered(), 1);
    {
        std::lock_guard lock(mutex);
        // A single request shows that "Early" was not sent later, once the key was known.
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0]["api_key"], "project-key");
        const auto& event = received[0]["events"][0];
        EXPECT_EQ(event["event_type"], "UIClick");
        EXPECT_EQ(event["user_id"], "player-3");
        EXPECT_EQ(event["event_properties"]["ui_name"], "undo");
    }
    auto lines = Lines(amplitude.LogFile());
    // The size is asserted before the list is indexed. "Early" is the second line, so one call
    // before it was written too.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1]["eventType"], "Early");
    // The key goes out in the upload body but must not appear in any line of the log file.
    for (const auto& line : lines) EXPECT_EQ(line.dump().find("project-key"), std::string::npos);
}

// Events logged while an upload is out wait for its answer and then go together, so the server
// receives them in the order they were logged, whatever the order its threads would handle them.
TEST(AmplitudeStandIn, UploadsOneAtATimeInTheOrderLogged) {
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by the mutex, like the list of bodies, since the test thread sets it and the handler
    // reads it.
    bool release = false;
    std::vector<nlohmann::json> received;
    nettest::LoopbackHttpServer server;
    server.Server().Post("/2/httpapi", [&](const httplib::Request& request, httplib::Response& response) {
        // A unique_lock is needed because the wait gives the mutex up while it sleeps; otherwise
        // the test thread could not look at the list or set the flag.
        std::unique_lock lock(mutex);
        received.push_back(nlohmann::json::parse(request.body));
        // The first upload is answered only once the test has logged more events.
        if (received.size() == 1) released.wait(lock, [&] { return release; });
        response.set_content(R"({"code":200})", "application/json");
    });
    server.Start();

    engine::Engine engine;
    engine::SharedHttpClient http(engine);
    AmplitudeStandIn amplitude(StandInSettings{Folder()});
    ASSERT_TRUE(amplitude.SetServerUrl(server.Url("/2/httpapi")));
    amplitude.Init("project-key");
    amplitude.LogEvent("First", std::nullopt);
    // The outcome is kept and asserted only after the release. Leaving the test at this point
    // could strand a handler waiting for a flag that nobody sets.
    const bool firstArrived = nettest::SpinUntil([&] {
        std::lock_guard lock(mutex);
        return !received.empty();
    });
    amplitude.LogEvent("Second", std::nullopt);
    amplitude.LogEvent("Third", std::nullopt);
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so the handler cannot check the flag, miss the notification and
        // then go to sleep.
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(firstArrived);
    // The engine is stepped inside the wait because two answers are needed in turn: the first has
    // to be taken in before the second upload can leave.
    ASSERT_TRUE(nettest::SpinUntil([&] {
        engine.Step(0);
        return amplitude.UploadsAnswered() >= 2;
    }));

    std::lock_guard lock(mutex);
    std::vector<std::vector<std::string>> uploads;
    for (const auto& body : received) {
        EXPECT_EQ(body["api_key"], "project-key");
        auto& names = uploads.emplace_back();
        for (const auto& event : body["events"]) names.push_back(event["event_type"]);
    }
    // Three events in two requests: "First" went alone, and the two logged while it was out share
    // the next upload in their logged order.
    EXPECT_EQ(uploads, (std::vector<std::vector<std::string>>{{"First"}, {"Second", "Third"}}));
    // The wait above accepts two or more answers, so the exact count is checked here.
    EXPECT_EQ(amplitude.UploadsAnswered(), 2);
}

TEST(GameAnalyticsStandIn, WritesEachCallAsALine) {
    sdk::analytics::GameAnalyticsStandIn ga(StandInSettings{Folder()});
    // The properties of a design event are expected under "fields" in its line, while the status
    // of a progression event is written by name and not as a number.
    ga.NewDesignEvent("UIClick", {{"ui_name", std::string("menu")}});
    ga.NewProgressionEvent(sdk::analytics::ProgressionStatus::Complete, "Game_3", "", "");
    auto lines = Lines(ga.LogFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["fields"]["ui_name"], "menu");
    EXPECT_EQ(lines[1]["status"], "Complete");
    EXPECT_EQ(lines[1]["progression01"], "Game_3");
}

} // namespace

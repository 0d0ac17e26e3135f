#include "tests/support/SandboxHarness.h"

#include "engine/core/Engine.h"
#include "engine/crypto/Crypto.h"
#include "engine/net/SharedHttpClient.h"
#include "sdk/analytics/StandIns.h"
#include "tests/engine/net/TestServers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

namespace {

TEST(AmplitudeRoutes, ReceiveWhatTheAnalyticsStandInUploads) {
    sandboxtest::InProcessSandbox server;
    engine::Engine engine;
    engine::SharedHttpClient http(engine);
    sdk::analytics::AmplitudeStandIn amplitude;
    ASSERT_TRUE(amplitude.SetServerUrl(server.BaseUrl() + "/2/httpapi"));
    amplitude.Init("dev-key");
    amplitude.SetUserId("player-9");
    amplitude.LogEvent("GameLoaded", std::nullopt);
    // The answer comes back as queued engine work: wait until something is pending, then let Step
    // run it before the count of answered uploads is read.
    ASSERT_TRUE(nettest::SpinUntil([&] { return engine.Queue().Pending() > 0; }));
    engine.Step(0);
    EXPECT_EQ(amplitude.UploadsAnswered(), 1);

    httplib::Client client("127.0.0.1", server->Port());
    const auto& credentials = server->GetCredentials();
    std::string auth = "Basic " + engine::Base64Encode(engine::AsBytes(credentials.user + ":" + credentials.password));
    auto events = client.Get("/_admin/amplitude/events", {{"Authorization", auth}});
    ASSERT_TRUE(events);
    ASSERT_EQ(events->status, 200);
    auto list = nlohmann::json::parse(events->body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["event_type"], "GameLoaded");
    EXPECT_EQ(list[0]["user_id"], "player-9");

    // This body has no api_key; the next one has a key but an event without event_type.
    auto noKey = client.Post("/2/httpapi", R"({"events": [{"event_type": "x"}]})", "application/json");
    ASSERT_TRUE(noKey);
    EXPECT_EQ(noKey->status, 400);
    auto malformed = client.Post("/2/httpapi", R"({"api_key": "k", "events": [{}]})", "application/json");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
}

} // namespace

/*
 * Checks the sandbox's identity routes over HTTP: switches and lifetimes are set through the admin
 * route, tokens and hashes are fetched with a package and user in the query, and stored rows are
 * read straight from the server's database. The fixture gives each test its own server, client and
 * credentials. The second test also puts one-shot faults directly into the server to see spoiled
 * replies.
 */
#include "tests/support/SandboxHarness.h"

#include "engine/crypto/Crypto.h"
#include "kit/utils/TimeUtils.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

namespace {

class IdentityRoutes : public ::testing::Test {
protected:
    IdentityRoutes() : client("127.0.0.1", server->Port()) {
        const auto& c = server->GetCredentials();
        headers = {{"Authorization", "Basic " + engine::Base64Encode(engine::AsBytes(c.user + ":" + c.password))}};
        client.set_read_timeout(10, 0);
    }
    // Takes the path without its leading slash. No answer at all gives a null value, and a body
    // that is not JSON gives a discarded one instead of an exception, so a caller that only cares
    // about the status can ignore the result.
    nlohmann::json Get(const std::string& path, int expected = 200) {
        auto res = client.Get("/" + path, headers);
        EXPECT_TRUE(res) << path;
        if (!res) return {};
        EXPECT_EQ(res->status, expected) << path << ": " << res->body;
        return nlohmann::json::parse(res->body, nullptr, false);
    }
    // Returns -1 when no answer came, which no HTTP status equals, so a comparison with 200 or 400
    // simply fails.
    int Admin(const std::string& body) {
        auto res = client.Post("/_admin/identity", headers, body, "application/json");
        return res ? res->status : -1;
    }
    static constexpr const char* kQuery = "?packageId=com.test&userId=player-1";

    // Must stay declared before the client: members are built in declaration order, and the
    // client's initialiser asks the server for its port.
    sandboxtest::InProcessSandbox server;
    httplib::Client client;
    httplib::Headers headers;
};

TEST_F(IdentityRoutes, StatusFollowsTheSwitchesAndTokensCarryRoundTripStampsOfTheSetLifetimes) {
    EXPECT_EQ(Get(std::string("unifiedid/status") + kQuery)["shouldUseUnifiedId"], false);
    EXPECT_EQ(Get(std::string("rampid/status") + kQuery)["shouldUseRampId"], false);
    ASSERT_EQ(Admin(R"({"uid2": true, "rampid": true, "identitySeconds": 60, "refreshSeconds": 600})"), 200);
    EXPECT_EQ(Get(std::string("unifiedid/status") + kQuery)["shouldUseUnifiedId"], true);
    EXPECT_EQ(Get(std::string("rampid/status") + kQuery)["shouldUseRampId"], true);

    for (const char* path : {"unifiedid/token", "unifiedid/refresh"}) {
        nlohmann::json token = Get(std::string(path) + kQuery);
        // rfind with start position 0 can only match at the beginning, so this is a prefix test.
        EXPECT_EQ(token["advertisingToken"].get<std::string>().rfind("sandbox-", 0), 0u) << path;
        const std::string from = token["refreshFrom"], identity = token["identityExpires"],
                          refresh = token["refreshExpires"];
        ASSERT_TRUE(kit::TimeUtils::GetDurationSafe(from, identity)) << path;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*kit::TimeUtils::GetDurationSafe(from, identity)),
                  std::chrono::seconds(60));
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(*kit::TimeUtils::GetDurationSafe(from, refresh)),
                  std::chrono::seconds(600));
    }
    // Each pass of the loop left one row, token first and refresh second, so the newest row is the
    // refresh.
    EXPECT_EQ(server->Db().QueryInt("SELECT COUNT(*) FROM identity_tokens WHERE user_id = 'player-1'"), 2);
    EXPECT_EQ(server->Db().QueryText("SELECT kind FROM identity_tokens ORDER BY id DESC LIMIT 1"), "refresh");

    nlohmann::json hashes = Get(std::string("rampid/emailHash") + kQuery);
    EXPECT_EQ(hashes["SHA256"].get<std::string>().size(), 64u);
    EXPECT_EQ(hashes["SHA1"].get<std::string>().size(), 40u);
    EXPECT_EQ(hashes["MD5"].get<std::string>().size(), 32u);
    // The hashed address is the user id from the query followed by @sandbox.invalid.
    EXPECT_EQ(hashes["SHA256"], engine::ToHex(engine::Sha256(engine::AsBytes("player-1@sandbox.invalid"))));
}

TEST_F(IdentityRoutes, SwitchesAndBadRequestsFail) {
    // Without a package, every identity query is refused.
    for (const char* path : {"unifiedid/status", "unifiedid/token", "rampid/status", "rampid/emailHash"})
        Get(path, 400);
    // Unknown settings, wrong types and lifetimes that are not positive change nothing.
    for (const char* body : {R"({"uid3": true})", R"({"uid2": 1})", R"({"identitySeconds": 0})", "[1]"})
        EXPECT_EQ(Admin(body), 400) << body;
    EXPECT_EQ(Get("_admin/identity")["uid2"], false);

    // The last number is the fault's count: with 1, the next request gets a stamp that does not
    // parse and the one after it gets a proper one again.
    server->GetFaults().Add({"unifiedid/token", "identity-bad-stamps", 0, 1});
    nlohmann::json bad = Get(std::string("unifiedid/token") + kQuery);
    EXPECT_FALSE(kit::TimeUtils::ParseRoundTrip(bad["refreshFrom"].get<std::string>()));
    EXPECT_TRUE(
        kit::TimeUtils::ParseRoundTrip(Get(std::string("unifiedid/token") + kQuery)["refreshFrom"].get<std::string>()));

    server->GetFaults().Add({"rampid/emailHash", "identity-empty", 0, 1});
    EXPECT_TRUE(Get(std::string("rampid/emailHash") + kQuery).empty());
    server->GetFaults().Add({"unifiedid/status", "status", 503, 1});
    Get(std::string("unifiedid/status") + kQuery, 503);
}

} // namespace

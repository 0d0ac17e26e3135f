/*
 * Tests the sandbox server from outside over HTTP and, where that is easier to observe, through
 * its fault list and database. It covers authentication, fault switches, request recording, routes
 * with a path segment, start failures and the stand-alone program. Switches reach the server in
 * three ways here: added directly, posted to the admin route, or given as a flag text to the
 * program.
 */
#include "tests/support/SandboxHarness.h"

#include "engine/crypto/Crypto.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/utils/CryptographyHelper.h"
#include "tools/sandbox/Faults.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <future>

namespace {

using sandbox::Fault;
using sandbox::Faults;

std::string BasicHeader(const sandbox::Credentials& c) {
    return "Basic " + engine::Base64Encode(engine::AsBytes(c.user + ":" + c.password));
}

// A client of the sandbox with or without the right credentials.
struct Client {
    explicit Client(int port) : http("127.0.0.1", port) {
        http.set_read_timeout(10, 0);
        // Paths and queries go out exactly as the tests write them.
        http.set_url_encode(false);
    }
    // An empty authorization leaves the header out altogether, which is how the tests make an
    // unauthenticated request.
    httplib::Result Get(const std::string& path, const std::string& authorization = {}) {
        httplib::Headers h;
        if (!authorization.empty()) h.emplace("Authorization", authorization);
        return http.Get(path, h);
    }
    httplib::Result Post(const std::string& path, const std::string& body, const std::string& authorization) {
        return http.Post(path, {{"Authorization", authorization}}, body, "application/json");
    }
    httplib::Client http;
};

class SandboxTest : public ::testing::Test {
protected:
    sandboxtest::InProcessSandbox server;
    Client client{server->Port()};
    std::string auth = BasicHeader(server->GetCredentials());
};

TEST_F(SandboxTest, CredentialsComeFromTheGamesSecretsFile) {
    auto secrets = kit::DeploymentSecrets::LoadOrCreate(kit::DeploymentSecrets::DefaultFile());
    ASSERT_TRUE(secrets);
    EXPECT_EQ(server->GetCredentials().user,
              kit::CryptographyHelper::UselessDecode(secrets->authName, secrets->scramblerKey).value());
    EXPECT_EQ(server->GetCredentials().password,
              kit::CryptographyHelper::UselessDecode(secrets->authPass, secrets->scramblerKey).value());
}

TEST_F(SandboxTest, BasicAuthenticationIsRequiredExceptOnTheProbes) {
    // Only the password differs, by one added character, so a check of the user name alone would
    // let this case through.
    const sandbox::Credentials wrong{server->GetCredentials().user, server->GetCredentials().password + "x"};
    struct Case {
        std::string authorization;
        int status;
    } cases[] = {
        {"", 401},
        {BasicHeader(wrong), 401},
        {"Bearer " + server->GetCredentials().password, 401},
        {auth, 200},
    };
    for (const auto& c : cases) {
        auto res = client.Get("/_admin/faults", c.authorization);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.authorization;
    }
    auto probe = client.Get("/generate_204");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 204);
    auto head = client.http.Head("/generate_204");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 204);
    auto trace = client.Get("/cdn-cgi/trace");
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->status, 200);
    EXPECT_NE(trace->body.find("ip=127.0.0.1"), std::string::npos);
    // Sent with valid credentials, so the answer shows the missing route and not a refused login.
    auto unknown = client.Get("/no/such/route", auth);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST_F(SandboxTest, StatusSwitchAnswersForItsCountThenStops) {
    // The fields are path, kind, status and count: two requests get 503 and the third finds the
    // switch used up.
    server->GetFaults().Add({"generate_204", "status", 503, 2});
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(client.Get("/generate_204")->status);
    EXPECT_EQ(statuses, (std::vector<int>{503, 503, 204}));
}

TEST_F(SandboxTest, SwitchOnEveryRouteLeavesTheAdminRoutesAlone) {
    // A count of 0 does not run out, so the switch lasts until it is cleared. The admin routes
    // have to stay outside the * path, or the clear request below would get the 500 as well.
    auto set = client.Post("/_admin/faults", R"({"path": "*", "kind": "status", "status": 500, "count": 0})", auth);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200);
    EXPECT_EQ(client.Get("/generate_204")->status, 500);
    EXPECT_EQ(client.Get("/generate_204")->status, 500);
    EXPECT_EQ(client.Get("/_admin/faults", auth)->status, 200);
    EXPECT_EQ(client.Post("/_admin/faults/clear", "", auth)->status, 200);
    EXPECT_EQ(client.Get("/generate_204")->status, 204);
}

TEST_F(SandboxTest, AdminEndpointRefusesBadSwitches) {
    // In turn: not JSON, an unknown kind, a status that is not accepted, and an empty path. None
    // may leave a switch behind, which the List check after the loop confirms.
    for (const char* body : {"not json", R"({"kind": "explode"})", R"({"kind": "status", "status": 42})",
                             R"({"kind": "status", "path": ""})"}) {
        auto res = client.Post("/_admin/faults", body, auth);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body;
    }
    EXPECT_TRUE(server->GetFaults().List().empty());
    EXPECT_EQ(client.Post("/_admin/faults", R"({"kind": "hang"})", "")->status, 401);
}

TEST_F(SandboxTest, MalformedSwitchAnswersWithBrokenJson) {
    server->GetFaults().Add({"cdn-cgi/trace", "malformed", 0, 1});
    auto res = client.Get("/cdn-cgi/trace");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(nlohmann::json::parse(res->body, nullptr, false).is_discarded());
}

TEST_F(SandboxTest, HungReplyWaitsUntilTheSwitchIsCleared) {
    server->GetFaults().Add({"generate_204", "hang", 0, 1});
    // The request needs a thread and a client of its own because it blocks until the switch is
    // cleared. If an assertion below ends the test early, the future's destructor still waits for
    // this thread, so the client's read timeout matters there.
    auto hung = std::async(std::launch::async, [port = server->Port()] {
        Client other(port);
        auto res = other.Get("/generate_204");
        return res ? res->status : -1;
    });
    // The hung request has been taken by the server once its switch is used up.
    ASSERT_TRUE(hung.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout);
    // The bound turns a request that never arrives into a failed assertion rather than an endless
    // loop.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server->GetFaults().List().empty() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    ASSERT_TRUE(server->GetFaults().List().empty());
    // Other requests are still answered meanwhile.
    EXPECT_EQ(client.Get("/cdn-cgi/trace")->status, 200);
    // Clearing also releases the held reply, which then ends with 503.
    EXPECT_EQ(client.Post("/_admin/faults/clear", "", auth)->status, 200);
    EXPECT_EQ(hung.get(), 503);
}

TEST_F(SandboxTest, RequestsAreRecordedWithTheRawQueryAsSent) {
    // Decoding would turn %2B%2F into +/ and could turn the plain + into a space; the stored text
    // must keep both forms.
    client.Get("/generate_204?b=%2B%2F&a=x+y");
    auto rows = server->Db().Query("SELECT method, path, raw_query, status FROM requests WHERE path = ?",
                                   {std::string("/generate_204")});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(sandbox::AsText((*rows)[0][0]), "GET");
    EXPECT_EQ(sandbox::AsText((*rows)[0][2]), "b=%2B%2F&a=x+y");
    EXPECT_EQ(sandbox::AsInt((*rows)[0][3]), 204);
}

TEST(SandboxRoutes, SegmentRoutesDecodeOneSegmentAndRefuseMore) {
    sandbox::SandboxOptions options;
    options.extraRoutes = [](sandbox::Routes& routes) {
        // The path is split before the segment is decoded: a%2Fb%20c arrives as the one segment
        // "a/b c", while a literal slash makes a second segment and gives 404. %zz is no valid
        // escape and gives 404 too.
        routes.GetWithSegment("things/", [](const sandbox::Call& call, httplib::Response& res) {
            sandbox::ReplyJson(res, 200, {{"id", call.segment}, {"q", call.Param("q").value_or("-")}});
        });
    };
    sandboxtest::InProcessSandbox server(options);
    Client client(server->Port());
    const std::string auth = BasicHeader(server->GetCredentials());
    auto ok = client.Get("/things/a%2Fb%20c?q=%3D1", auth);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(nlohmann::json::parse(ok->body), (nlohmann::json{{"id", "a/b c"}, {"q", "=1"}}));
    EXPECT_EQ(client.Get("/things/a/b", auth)->status, 404);
    EXPECT_EQ(client.Get("/things/%zz", auth)->status, 404);
    EXPECT_EQ(client.Get("/things/x")->status, 401);
}

TEST(SandboxStart, TakenPortAndUnreadableSecretsFailToStart) {
    sandboxtest::InProcessSandbox first;
    sandbox::SandboxOptions options;
    options.port = first->Port();
    sandbox::Sandbox second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos);

    const auto bad = std::filesystem::path(std::getenv("TX_DATA_DIR")) / "bad-secrets.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Start reads it. The content is valid JSON whose authName has the wrong type.
    std::ofstream(bad) << "{\"authName\": 1}";
    sandbox::SandboxOptions badOptions;
    // Port 0 lets the system choose a free port, so a taken one cannot be the reason for this
    // failure.
    badOptions.port = 0;
    badOptions.secretsFile = bad;
    sandbox::Sandbox third(badOptions);
    EXPECT_FALSE(third.Start(&error));
    EXPECT_NE(error.find("not a valid secrets file"), std::string::npos);
}

TEST(SandboxFaults, ParsesSwitchTexts) {
    // The form is path:kind, then for the kind status a required code and an optional count, and
    // for the other kinds here only an optional count. A missing count becomes 1 and an explicit 0
    // is kept. The status stays at 500 where none is given, so a:malformed:2 means two replies,
    // not a status of 2.
    struct Case {
        const char* text;
        bool ok;
        Fault expected;
    } cases[] = {
        {"android/status/v2:status:503:3", true, {"android/status/v2", "status", 503, 3}},
        {"*:status:500", true, {"*", "status", 500, 1}},
        {"commands/x:hang", true, {"commands/x", "hang", 500, 1}},
        {"android/status/v2:empty-user-id:0", true, {"android/status/v2", "empty-user-id", 500, 0}},
        {"a:malformed:2", true, {"a", "malformed", 500, 2}},
        {"a:status", false, {}},
        {"a:status:99", false, {}},
        {"a:status:500:x", false, {}},
        {"a:explode", false, {}},
        {":hang", false, {}},
        {"a:hang:1:2", false, {}},
    };
    for (const auto& c : cases) {
        auto f = Faults::Parse(c.text);
        ASSERT_EQ(f.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(f->path, c.expected.path) << c.text;
        EXPECT_EQ(f->kind, c.expected.kind) << c.text;
        EXPECT_EQ(f->status, c.expected.status) << c.text;
        EXPECT_EQ(f->count, c.expected.count) << c.text;
    }
}

TEST(SandboxFaults, RouteKindsAreTakenOnlyByTheirRoute) {
    Faults faults;
    // The * covers the route asked for below, yet TakeGeneric leaves this switch alone because its
    // kind belongs to a particular route. Take with the kind's name uses up the single count, so
    // the second call finds nothing.
    faults.Add({"*", "empty-user-id", 0, 1});
    EXPECT_FALSE(faults.TakeGeneric("android/status/v2"));
    EXPECT_TRUE(faults.Take("android/status/v2", "empty-user-id"));
    EXPECT_FALSE(faults.Take("android/status/v2", "empty-user-id"));
}

TEST(SandboxProgram, RunsOnAFreePortWithSwitchesFromFlagsAndStopsOnSigterm) {
    sandboxtest::SandboxProcess program({"--fail", "generate_204:status:502:1"});
    ASSERT_GT(program.Port(), 0);
    Client client(program.Port());
    EXPECT_EQ(client.Get("/generate_204")->status, 502);
    EXPECT_EQ(client.Get("/generate_204")->status, 204);
    // The exit code must be 0, and the request after it must get no answer because the process has
    // gone.
    EXPECT_EQ(program.Stop(), 0);
    EXPECT_FALSE(client.Get("/generate_204"));
}

} // namespace

// The request transport against real HTTP on the loopback: attempts and their pauses in game time,
// what reaches the callbacks, and what is sent (credentials only where they may go).

#include "engine/core/Engine.h"
#include "engine/crypto/Crypto.h"
#include "engine/net/SharedHttpClient.h"
#include "platform/client/ApiRecords.h"
#include "platform/client/WebRequestHelper.h"
#include "tests/support/SandboxHarness.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

class Transport : public ::testing::Test {
protected:
    // Static because it runs while the server member is being initialised, before the engine and
    // the client exist. Both added routes send back the Authorization header they received, so a
    // test can read from the reply which credentials really went out.
    static sandbox::SandboxOptions Options() {
        sandbox::SandboxOptions options;
        options.extraRoutes = [](sandbox::Routes& routes) {
            auto reply = [](const sandbox::Call& call, httplib::Response& res) {
                sandbox::ReplyJson(res, 200,
                                   {{"commandId", "c-1"}, {"auth", call.http.get_header_value("Authorization")}});
            };
            routes.Get("t/get", reply, sandbox::Access::Open);
            routes.Post("t/post", reply, sandbox::Access::Open);
        };
        return options;
    }
    // Runs frames of `dt` game time until the routine's outcome is in (bounded in real time).
    bool StepUntil(const std::function<bool()>& done, double dt) {
        // The bound uses the real clock because replies cross a real socket, while dt moves only
        // the engine's time. With a dt of 0 no pause between attempts can run out, so only the
        // first attempt can end the wait.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            engine.Step(dt);
            std::this_thread::yield();
        }
        return true;
    }
    // Waits (bounded, real I/O) for the completion of the attempt in flight, then runs one frame
    // without time passing, so the request routine sees it.
    bool CompletionSeen() {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // No frame is stepped while waiting, so game time stands still until the completion is
        // queued. The pause after an attempt therefore starts at a known moment, which the exact
        // steps of the retry test rely on.
        while (engine.Queue().Pending() == 0) {
            if (std::chrono::steady_clock::now() > bound) return false;
            std::this_thread::yield();
        }
        engine.Step(0);
        return true;
    }
    std::int64_t Requests(const std::string& path) {
        // A query without a value gives -1, which cannot be mistaken for a count of no requests.
        return server->Db().QueryInt("SELECT COUNT(*) FROM requests WHERE path = ?", {path}).value_or(-1);
    }
    std::string Url() const { return server.BaseUrl(); }

    // The order of these members matters: the server is up before the engine and the client are
    // made, and since members are destroyed in reverse, it is also the last to go.
    sandboxtest::InProcessSandbox server{Options()};
    engine::Engine engine;
    engine::SharedHttpClient http{engine};
};

} // namespace

TEST_F(Transport, FailingGetReportsOnceAfterEveryAttemptAndItsPause) {
    // The closing 0 keeps the fault on for all five attempts; the tests that pass 1 there have it
    // spoil a single request.
    server->GetFaults().Add({"t/get", "status", 503, 0});
    int errors = 0;
    RequestError last;
    WebRequestHelper helper(Url(), "");
    helper.WithRetries(5);
    engine.StartRoutine(
        helper.PerformGetRequest("t/get", {}, MapReply<ScoreResponseAsync>({}), [&](const RequestError& e) {
            ++errors;
            last = e;
        }));
    // Each attempt is followed by 2 s of game time before the next one, the last one too.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        ASSERT_TRUE(CompletionSeen()) << attempt;
        EXPECT_EQ(Requests("/t/get"), attempt);
        // 1.9 s is short of the 2 s pause, and the further 0.15 s brings it to 2.05 s, so the next
        // attempt starts in that second step. After the fifth attempt the same pause runs first,
        // which is why the error count is still 0 here and 1 only after the loop.
        engine.Step(1.9);
        EXPECT_EQ(errors, 0);
        engine.Step(0.15);
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(last.status, 503);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(last.message.rfind("[PerformGetRequestCoroutine] Error: ", 0), 0u);
    EXPECT_EQ(Requests("/t/get"), 5);
}

TEST_F(Transport, ASuccessCallbackRunsAtMostOnceEvenWhenItThrows) {
    int calls = 0, errors = 0;
    WebRequestHelper helper(Url(), "");
    helper.WithRetries(5);
    engine.StartRoutine(helper.PerformGetRequest("t/get", {},
                                                 MapReply<ScoreResponseAsync>([&](const ScoreResponseAsync&) {
                                                     ++calls;
                                                     // The exception must not be taken for a failed
                                                     // attempt: five are allowed, yet the request is not
                                                     // repeated and the error callback stays silent.
                                                     throw std::runtime_error("broken handler");
                                                 }),
                                                 [&](const RequestError&) { ++errors; }));
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }, 0));
    // Thirty seconds outlast the pauses of all five attempts, 5 times 2 s, so a repeat or a late
    // error would have time to show.
    for (int i = 0; i < 30; ++i) engine.Step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Requests("/t/get"), 1);
}

TEST_F(Transport, UnreadableGetReplyIsRetriedAndAPostOneEndsAtOnce) {
    // Only the first reply is spoiled, so the second attempt brings the command id and the request
    // count ends at 2.
    server->GetFaults().Add({"t/get", "malformed", 0, 1});
    std::string commandId;
    WebRequestHelper helper(Url(), "");
    helper.WithRetries(3);
    engine.StartRoutine(helper.PerformGetRequest(
        "t/get", {}, MapReply<ScoreResponseAsync>([&](const ScoreResponseAsync& r) { commandId = r.commandId; }), {}));
    ASSERT_TRUE(StepUntil([&] { return !commandId.empty(); }, 0.5));
    EXPECT_EQ(commandId, "c-1");
    EXPECT_EQ(Requests("/t/get"), 2);

    // The helper still allows three attempts, but an unreadable reply to a POST is reported
    // without another try: the count stays at 1 even after ten more seconds.
    server->GetFaults().Add({"t/post", "malformed", 0, 1});
    int errors = 0, successes = 0;
    engine.StartRoutine(helper.PerformPostRequest(
        "t/post", {}, "{}", MapReply<ScoreResponseAsync>([&](const ScoreResponseAsync&) { ++successes; }),
        [&](const RequestError&) { ++errors; }));
    ASSERT_TRUE(StepUntil([&] { return errors > 0; }, 0.5));
    for (int i = 0; i < 10; ++i) engine.Step(1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(Requests("/t/post"), 1);
    // A text reply takes any body.
    server->GetFaults().Add({"t/post", "malformed", 0, 1});
    // Starts empty and is filled only by the success callback, so the wait ends only if the
    // spoiled body was handed over as text.
    std::string body;
    engine.StartRoutine(helper.PerformPostRequest("t/post", {}, "{}",
                                                  MapReply<std::string>([&](const std::string& b) { body = b; }), {}));
    ASSERT_TRUE(StepUntil([&] { return !body.empty(); }, 0.5));
}

TEST_F(Transport, FailingPostReportsTheBareErrorOnceAfterItsLastAttempt) {
    // An error status, unlike an unreadable reply, does use up all the attempts of a POST, hence
    // the five requests expected below.
    server->GetFaults().Add({"t/post", "status", 500, 0});
    std::vector<RequestError> errors;
    WebRequestHelper helper(Url(), "");
    helper.WithRetries(5);
    engine.StartRoutine(helper.PerformPostRequest("t/post", {}, R"({"a":1})", MapReply<std::string>({}),
                                                  [&](const RequestError& e) { errors.push_back(e); }));
    ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }, 0.5));
    for (int i = 0; i < 10; ++i) engine.Step(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].status, 500);
    // A GET puts the name of its coroutine before the message; a POST passes the error on without
    // one.
    EXPECT_EQ(errors[0].message.find("PerformPost"), std::string::npos);
    EXPECT_EQ(Requests("/t/post"), 5);
    auto body = server->Db().QueryText("SELECT body FROM requests WHERE path = '/t/post' LIMIT 1");
    EXPECT_EQ(body.value_or(""), R"({"a":1})");
}

TEST_F(Transport, CredentialsGoOnlyToTheLoopbackOrHttps) {
    struct Case {
        const char* name;
        std::string base, credentials, expected;
    } cases[] = {
        {"loopback", Url(), "dXNlcjpwYXNz", "Basic dXNlcjpwYXNz"},
        {"none given: no header", Url(), "", ""},
        // The IPv4-mapped form reaches the sandbox without being a host the credential rule knows
        // as loopback, so it stands for any plain-http host.
        {"plain http elsewhere: withheld", "http://[::ffff:127.0.0.1]:" + std::to_string(server->Port()),
         "dXNlcjpwYXNz", ""},
    };
    for (const auto& c : cases) {
        struct Seen {
            bool done = false;
            std::string auth;
        };
        // Shared ownership, because the routine belongs to the engine, which outlives this loop.
        // If the wait fails, the assertion leaves the test while the callbacks may still be held,
        // and a reference to a local would then dangle.
        auto seen = std::make_shared<Seen>();
        WebRequestHelper helper(c.base, c.credentials);
        engine.StartRoutine(helper.PerformGetRequest(
            "t/get", {},
            [seen](const std::string& body, std::string*) {
                // The route sends an empty auth when no header came, so the "?" default keeps a
                // reply that lacks the field from passing as a withheld credential.
                seen->auth = nlohmann::json::parse(body).value("auth", "?");
                seen->done = true;
                return true;
            },
            [seen](const RequestError&) { seen->done = true; }));
        ASSERT_TRUE(StepUntil([&] { return seen->done; }, 0)) << c.name;
        EXPECT_EQ(seen->auth, c.expected) << c.name;
    }
}

/*
 * Drives the kit's web requests, blocking helpers and file downloads against real loopback
 * servers, and compares what the callbacks reported with what the servers received. A request test
 * starts the request, waits in real time until the worker's completion is queued, then steps one
 * engine frame so that the request's routine acts on it. Pauses and polls run on engine time,
 * which passes only through the seconds given to Step, so a 5 s wait costs nothing. Network
 * reachability is not held by the fixture, so a test that changes it affects later requests until
 * it is set back.
 */
#include "kit/utils/CryptographyHelper.h"
#include "kit/settings/DataPath.h"
#include "kit/net/FileDownloader.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/net/ZeoNetworking.h"
#include "kit/net/ZeoWebRequest.h"

#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/net/Reachability.h"
#include "engine/net/SharedHttpClient.h"
#include "tests/engine/net/TestServers.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// A loopback server whose answers the test scripts, recording every request it receives.
class ScriptedServer {
public:
    // A header the request did not carry is stored as an empty string, so an expected "" in a test
    // means that the header was not sent.
    struct Seen {
        std::string path, method, authorization, contentType, body, userAgent, custom;
    };
    ScriptedServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on the server's threads while the test reads and scripts from its
            // own, so the lists are touched under the mutex only.
            std::lock_guard lock(_mutex);
            // Recorded before the answer goes out: once a client has its reply, the request is
            // already in the list and can be counted without a further wait.
            _seen.push_back({req.path, req.method, req.get_header_value("Authorization"),
                             req.get_header_value("Content-Type"), req.body, req.get_header_value("User-Agent"),
                             req.get_header_value("X-Custom")});
            int status = 200;
            // A path without a script, or with an empty list of statuses, answers 200.
            if (auto it = _script.find(req.path); it != _script.end() && !it->second.empty()) {
                status = it->second.front();
                // The last status stays in the list, so {503, 503, 200} answers 503, 503, 200, 200
                // and so on, and {500} answers 500 to each attempt.
                if (it->second.size() > 1) it->second.pop_front();
            }
            res.status = status;
            if (status != 204) res.set_content("body of " + req.path, "text/plain");
        };
        _server.Server().Get(".*", handler);
        _server.Server().Post(".*", handler);
        _server.Start();
    }
    // Statuses answered at the path in turn; the last one repeats.
    void Script(const std::string& path, std::deque<int> statuses) {
        std::lock_guard lock(_mutex);
        _script[path] = std::move(statuses);
    }
    std::vector<Seen> SeenRequests() {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    std::size_t Hits() { return SeenRequests().size(); }
    std::string Url(const std::string& path) const { return _server.Url(path); }
    int Port() const { return _server.Port(); }

private:
    std::mutex _mutex;
    std::vector<Seen> _seen;
    std::map<std::string, std::deque<int>> _script;
    // Declared last and so destroyed first: the mutex and the lists that the handler uses are
    // still there while the server goes down.
    nettest::LoopbackHttpServer _server;
};

struct Host : engine::Component {};

class ZeoWebRequestTest : public ::testing::Test {
protected:
    void SetUp() override { engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork); }
    void TearDown() override {
        engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    // Waits for the worker's completion of the attempt in flight (real I/O, so bounded rather than
    // timed), then runs one frame with no time passing so the request routine sees it.
    bool StepUntilCompletion() {
        bool arrived = nettest::SpinUntil([&] { return _engine.Queue().Pending() > 0; });
        _engine.Step(0);
        return arrived;
    }

    struct Outcome {
        int successes = 0, failures = 0;
        std::string body;
    };
    // The callbacks keep a reference to the outcome, so it has to live as long as the request may
    // still call back. Counters, rather than flags, let a test notice a second callback.
    ZeoWebRequest::Ptr Make(const std::string& url, Outcome& out) {
        return ZeoWebRequest::Create(
            url,
            [&out](const std::string& body) {
                ++out.successes;
                out.body = body;
            },
            [&out] { ++out.failures; });
    }

    engine::Engine _engine;
    engine::SharedHttpClient _http{_engine};
    ScriptedServer _server;
};

} // namespace

// Attempts, pauses and early stops, by status. Each pause must be 0.5 s of game time: after 0.4 s
// nothing has been sent, after 0.5 s the next attempt is out.
TEST_F(ZeoWebRequestTest, AttemptsAndPausesByStatus) {
    // `attempts` is the number of requests expected to go out, `maxTry` the limit given to the
    // request. They differ when a success, a 400 or a 404 ends the run early, and for a limit of
    // 0, which still allows one attempt.
    struct Case {
        const char* name;
        std::deque<int> statuses;
        int maxTry;
        int attempts;
        bool succeeds;
    };
    const Case cases[] = {
        {"500 on every attempt: five attempts", {500}, 5, 5, false},
        {"404 on the first of five: one attempt, no pause", {404}, 5, 1, false},
        {"400 on the first of five: one attempt, no pause", {400}, 5, 1, false},
        {"two 503 then 200: success on the third", {503, 503, 200}, 5, 3, true},
        {"500 then 404: the 404 stops the retries", {500, 404, 200}, 5, 2, false},
        {"max 1: one attempt", {500}, 1, 1, false},
        {"max 0: still one attempt", {500}, 0, 1, false},
        {"204 is a success with an empty body", {204}, 5, 1, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/case" + std::to_string(n++);
        _server.Script(path, c.statuses);
        Outcome out;
        // SetOptions as the tests here use it: the first argument limits the attempts, the third
        // holds the request until the network is reachable, the fourth ties it to a host component
        // and the fifth turns on the throttled mode, in which a lost connection is not counted.
        auto request = Make(_server.Url(path), out)->SetOptions(c.maxTry, 0, false, nullptr, false)->Run();
        for (int attempt = 1;; ++attempt) {
            ASSERT_TRUE(StepUntilCompletion()) << c.name;
            if (out.successes || out.failures) {
                EXPECT_EQ(attempt, c.attempts) << c.name;
                break;
            }
            ASSERT_LT(attempt, c.attempts) << c.name << ": gave up too late";
            _engine.Step(0.4);
            EXPECT_EQ(request->tryCounter, attempt) << c.name << ": retried before 0.5 s";
            // 0.4 + 0.11 makes 0.51 s, just past the pause, so rounding in the sum cannot hold the
            // retry back by a frame. The counter rises when the next attempt starts, not when it
            // ends.
            _engine.Step(0.11);
            EXPECT_EQ(request->tryCounter, attempt + 1) << c.name << ": no retry after 0.5 s";
        }
        EXPECT_EQ(out.successes, c.succeeds ? 1 : 0) << c.name;
        EXPECT_EQ(out.failures, c.succeeds ? 0 : 1) << c.name;
        if (c.succeeds && c.statuses.back() == 200) {
            EXPECT_EQ(out.body, "body of " + path);
        }
        // Nothing more happens later.
        for (int i = 0; i < 4; ++i) _engine.Step(1);
        EXPECT_EQ(out.successes + out.failures, 1) << c.name;
    }
    std::map<std::string, int> perPath;
    for (const auto& s : _server.SeenRequests()) ++perPath[s.path];
    EXPECT_EQ(perPath["/case0"], 5);
    EXPECT_EQ(perPath["/case1"], 1);
    EXPECT_EQ(perPath["/case3"], 3);
    EXPECT_EQ(perPath["/case4"], 2);
    EXPECT_EQ(perPath["/case6"], 1);
}

// An exception in the success handler must not look like a failed attempt: no fail callback, no
// retry. The 5 s stepped afterwards are ten times the 0.5 s pause, enough for a retry to show as a
// second hit.
TEST_F(ZeoWebRequestTest, ThrowingSuccessHandlerEndsTheRequestWithoutFail) {
    int failures = 0;
    auto request = ZeoWebRequest::Create(
                       _server.Url("/ok"), [](const std::string&) { throw std::runtime_error("broken handler"); },
                       [&] { ++failures; })
                       ->Run();
    ASSERT_TRUE(StepUntilCompletion());
    for (int i = 0; i < 5; ++i) _engine.Step(1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(request->tryCounter, 1);
    EXPECT_EQ(_server.Hits(), 1u);
}

TEST_F(ZeoWebRequestTest, BasicAuthHeadersAndPostBody) {
    struct Case {
        const char* name;
        std::function<ZeoWebRequest::Ptr(ZeoWebRequest::Ptr)> configure;
        std::string url;
        std::string authorization;
    };
    DeploymentSecrets secrets;
    // The built-in name and password are stored encoded with the scrambler key, so the same key
    // has to be in the secrets for WithAuth() without arguments to recover them.
    secrets.scramblerKey = "test-key-12!";
    secrets.encryptionPassphrase = "p";
    secrets.authName = CryptographyHelper::UselessEncode("built-in", secrets.scramblerKey);
    secrets.authPass = CryptographyHelper::UselessEncode("s3cret", secrets.scramblerKey);
    DeploymentSecrets::SetCurrent(secrets);
    // The server listens on 127.0.0.1 only; the IPv4-mapped IPv6 form reaches it without being a
    // host name the credential rule knows as loopback, so it stands for any plain-http host.
    const std::string mapped = "http://[::ffff:127.0.0.1]:" + std::to_string(_server.Port()) + "/auth";
    // The expected value is the whole header the server received. A password may contain a colon,
    // an empty one means no header at all, and header names match without regard to case, so a
    // lower-case extra header takes the place of the one from WithAuth.
    const Case cases[] = {
        {"explicit", [](auto r) { return r->WithAuth("user", "pa:ss"); }, _server.Url("/auth"),
         "Basic dXNlcjpwYTpzcw=="},
        {"built-in", [](auto r) { return r->WithAuth(); }, _server.Url("/auth"), "Basic YnVpbHQtaW46czNjcmV0"},
        {"empty password: none", [](auto r) { return r->WithAuth("user", ""); }, _server.Url("/auth"), ""},
        {"extra header replaces it",
         [](auto r) {
             return r->WithAuth("user", "pw")->SetRequestHeaders({{"authorization", "Bearer t"}});
         },
         _server.Url("/auth"), "Bearer t"},
        {"withheld from plain http that is not a loopback name", [](auto r) { return r->WithAuth("user", "pw"); },
         mapped, ""},
        {"extra Authorization withheld there too",
         [](auto r) {
             return r->SetRequestHeaders({{"Authorization", "Bearer t"}});
         },
         mapped, ""},
    };
    for (const auto& c : cases) {
        Outcome out;
        const std::size_t before = _server.Hits();
        c.configure(Make(c.url, out))->Run();
        ASSERT_TRUE(StepUntilCompletion()) << c.name;
        ASSERT_EQ(out.successes, 1) << c.name;
        ASSERT_EQ(_server.Hits(), before + 1) << c.name;
        EXPECT_EQ(_server.SeenRequests().back().authorization, c.authorization) << c.name;
    }

    Outcome out;
    Make(_server.Url("/post"), out)
        ->Post("{\"score\":12}", "application/json")
        ->SetRequestHeaders({{"X-Custom", "1"}, {"X-Custom", "2"}})
        ->Run();
    ASSERT_TRUE(StepUntilCompletion());
    // A copy, because the list that back() points into is a temporary that dies with this
    // statement.
    const auto seen = _server.SeenRequests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "{\"score\":12}");
    EXPECT_EQ(seen.contentType, "application/json");
    EXPECT_EQ(seen.custom, "2");
}

TEST_F(ZeoWebRequestTest, HungAndClosingServersEndInFail) {
    nettest::RawTcpServer hanger(nettest::RawTcpServer::Mode::Hang);
    nettest::RawTcpServer closer(nettest::RawTcpServer::Mode::CloseAtOnce);
    Outcome hung, closed;
    Make(hanger.Url("/"), hung)->SetOptions(1, 1, false, nullptr, false)->Run();
    Make(closer.Url("/"), closed)->SetOptions(2, 0, false, nullptr, false)->Run();
    ASSERT_TRUE(StepUntilCompletion());
    _engine.Step(0.6); // the closed one's retry
    // The two failures arrive in either order, so frames of zero length run until both are in. No
    // engine time passes here, so the hung request has to end on real time.
    ASSERT_TRUE(nettest::SpinUntil([&] {
        _engine.Step(0);
        return hung.failures + closed.failures == 2;
    }));
    EXPECT_EQ(hung.successes + closed.successes, 0);
    EXPECT_EQ(closer.Accepted(), 2);
}

TEST_F(ZeoWebRequestTest, ThrottledConnectionKeepsTryingWithoutCounting) {
    nettest::RawTcpServer closer(nettest::RawTcpServer::Mode::CloseAtOnce);
    Outcome out;
    // With the last option on, a lost connection does not use up the limit: four rounds pass a
    // limit of 2 and the fail callback stays silent. One round is 4.9 + 0.11 s, where the counter
    // falls from 1 to 0, and 0.51 s more, where the next attempt raises it to 1.
    auto request = Make(closer.Url("/"), out)->SetOptions(2, 0, false, nullptr, true)->Run();
    for (int round = 1; round <= 4; ++round) {
        ASSERT_TRUE(StepUntilCompletion());
        EXPECT_EQ(request->tryCounter, 1);
        _engine.Step(4.9);
        EXPECT_EQ(request->tryCounter, 1) << "the 5 s wait is not over";
        _engine.Step(0.11);
        EXPECT_EQ(request->tryCounter, 0) << "the throttled attempt does not count";
        _engine.Step(0.51);
        EXPECT_EQ(request->tryCounter, 1) << "next attempt after 0.5 s more";
    }
    EXPECT_EQ(out.failures, 0);
    // The last round has already started a fifth attempt, whose connection may or may not have
    // been accepted yet, so only four are certain.
    EXPECT_EQ(closer.Accepted() >= 4, true);
}

TEST_F(ZeoWebRequestTest, WaitsForReachabilityThenStarts) {
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    Outcome a, b, c;
    auto ra = Make(_server.Url("/a"), a)->SetOptions(5, 0, true, nullptr, false)->Run();
    auto rb = Make(_server.Url("/b"), b)->SetOptions(5, 0, true, nullptr, false)->Run();
    Make(_server.Url("/c"), c)->SetOptions(5, 0, false, nullptr, false)->Run(); // does not wait
    ASSERT_TRUE(StepUntilCompletion());
    EXPECT_EQ(c.successes, 1);
    // 12 s cover two of the 5 s polls, so the requests are seen to stay held through a poll, not
    // just between two.
    for (int i = 0; i < 12; ++i) _engine.Step(1);
    EXPECT_EQ(ra->tryCounter + rb->tryCounter, 0) << "nothing is sent while unreachable";
    EXPECT_EQ(_server.Hits(), 1u);

    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    int seconds = 0;
    while (ra->tryCounter + rb->tryCounter < 2 && seconds < 6) {
        _engine.Step(1);
        ++seconds;
    }
    EXPECT_LE(seconds, 5) << "held requests start within one 5 s poll";
    ASSERT_TRUE(nettest::SpinUntil([&] {
        _engine.Step(0);
        return a.successes + b.successes == 2;
    }));
    EXPECT_EQ(_server.Hits(), 3u);
}

// With the network reachable an action runs inside the call; otherwise it waits in a queue that a
// 5 s poll drains in order. Reachability is looked at again before each action, so after 2 cuts
// the connection 3 stays queued until a later poll.
TEST_F(ZeoWebRequestTest, HeldActionsRunInOrderAndOnlyWhileReachable) {
    std::string order;
    ZeoNetworking::WaitInternetConnection([&] { order += "now;"; });
    EXPECT_EQ(order, "now;");
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    ZeoNetworking::WaitInternetConnection([&] { order += "1;"; });
    ZeoNetworking::WaitInternetConnection([&] {
        order += "2;";
        // Lost again while draining: the next held action waits for the next poll.
        engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    });
    ZeoNetworking::WaitInternetConnection([&] { order += "3;"; });
    for (int i = 0; i < 11; ++i) _engine.Step(1);
    EXPECT_EQ(order, "now;");
    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    for (int i = 0; i < 5; ++i) _engine.Step(1);
    EXPECT_EQ(order, "now;1;2;");
    // This last drain also empties the queue, which holds actions that refer to this test's local
    // string.
    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    for (int i = 0; i < 5; ++i) _engine.Step(1);
    EXPECT_EQ(order, "now;1;2;3;");
}

TEST_F(ZeoWebRequestTest, DestroyedHostStopsTheRequestSilently) {
    nettest::RawTcpServer hanger(nettest::RawTcpServer::Mode::Hang);
    auto* object = _engine.CreateObject("host");
    auto* host = object->AddComponent<Host>();
    Outcome out;
    Make(hanger.Url("/"), out)->SetOptions(5, 0, false, host, false)->Run();
    // The attempt has to be on the wire before the host goes, or the test would show only that a
    // request is not started.
    ASSERT_TRUE(nettest::SpinUntil([&] { return hanger.Accepted() == 1; }));
    _engine.Destroy(object);
    _engine.Step(0);
    for (int i = 0; i < 5; ++i) _engine.Step(1);
    EXPECT_EQ(out.successes + out.failures, 0);
    EXPECT_EQ(hanger.Accepted(), 1);
}

TEST_F(ZeoWebRequestTest, BlockingHelpersAndSaveLinkToFile) {
    std::string error;
    EXPECT_EQ(ZeoNetworking::GetWWW(_server.Url("/www"), &error), "body of /www");
    EXPECT_EQ(_server.SeenRequests().back().userAgent, ZeoNetworking::USER_AGENT);
    _server.Script("/missing", {404});
    EXPECT_FALSE(ZeoNetworking::GetWWW(_server.Url("/missing"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ZeoNetworking::DownloadString(_server.Url("/d")), "body of /d");
    EXPECT_NE(_server.SeenRequests().back().userAgent, ZeoNetworking::USER_AGENT);

    const auto data = engine::Paths::DataDir();
    ASSERT_TRUE(ZeoNetworking::SaveLinkToFile(_server.Url("/file"), "downloads/f.txt", &error)) << error;
    std::ifstream in(data / "downloads" / "f.txt");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "body of /file");

    const std::size_t hits = _server.Hits();
    const auto outside = data.parent_path() / "outside.txt";
    std::filesystem::create_directories(data / "links");
    std::error_code ec;
    std::filesystem::remove(data / "links" / "out", ec);
    std::filesystem::create_directory_symlink(data.parent_path(), data / "links" / "out");
    // Paths that leave the data folder in different ways: an absolute path, dot-dot parts, and a
    // link that lies inside by name but leads to the parent. Three of them come out at x.txt
    // beside the data folder, which the loop checks for.
    for (std::filesystem::path bad : {outside, data / ".." / "x.txt", std::filesystem::path("../x.txt"),
                                      data / "links" / "out" / "x.txt", std::filesystem::path("/etc/passwd-copy")}) {
        EXPECT_FALSE(ZeoNetworking::SaveLinkToFile(_server.Url("/file"), bad, &error)) << bad;
        EXPECT_FALSE(std::filesystem::exists(data.parent_path() / "x.txt"));
    }
    EXPECT_EQ(_server.Hits(), hits) << "a refused path sends nothing";
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST(FileDownloader, WritesInsideTheDataFolderAndReportsOnItsThread) {
    nettest::LoopbackHttpServer server;
    const std::string payload(200000, 'x');
    server.Server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(payload, "application/octet-stream");
    });
    server.Start();

    FileDownloader downloader;
    std::atomic<std::int64_t> lastReceived{0};
    std::atomic<int> lastPercent{0};
    std::atomic<bool> okDone{false};
    downloader.DownloadFile(
        server.Url("/big"), "dl/big.bin",
        [&](const DownloadProgressData& p) {
            lastReceived = p.bytesReceived;
            lastPercent = p.progressPercentage;
        },
        [&](const DownloadCompletedData& d) { okDone = d.Ok(); });
    // The results are read straight after this wait, so the completion callback has to be finished
    // before DownloadCompleted() turns true. The plain strings further down rest on the same
    // order.
    ASSERT_TRUE(nettest::SpinUntil([&] { return downloader.DownloadCompleted(); }));
    EXPECT_TRUE(okDone);
    EXPECT_EQ(lastReceived.load(), static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(lastPercent.load(), 100);
    EXPECT_EQ(std::filesystem::file_size(engine::Paths::DataDir() / "dl" / "big.bin"), payload.size());

    // Larger than the downloader accepts: a failure, and the earlier file stays as it was.
    FileDownloader limited;
    limited.SetMaxBytes(static_cast<std::int64_t>(payload.size()) - 1);
    std::string tooLarge;
    limited.DownloadFile(server.Url("/big"), "dl/big.bin", nullptr,
                         [&](const DownloadCompletedData& d) { tooLarge = d.error; });
    ASSERT_TRUE(nettest::SpinUntil([&] { return limited.DownloadCompleted(); }));
    EXPECT_NE(tooLarge.find("larger than"), std::string::npos) << tooLarge;
    EXPECT_EQ(std::filesystem::file_size(engine::Paths::DataDir() / "dl" / "big.bin"), payload.size());

    std::string refusal;
    downloader.DownloadFile(server.Url("/big"), "../escape.bin", nullptr,
                            [&](const DownloadCompletedData& d) { refusal = d.error; });
    // No wait here: a refused path is reported inside the DownloadFile call, and the downloader
    // counts as finished at once.
    EXPECT_TRUE(downloader.DownloadCompleted());
    EXPECT_FALSE(refusal.empty());
    EXPECT_FALSE(std::filesystem::exists(engine::Paths::DataDir().parent_path() / "escape.bin"));
}

/*
 * Tests the connection checker with real HTTP requests to a loopback server while the engine is
 * stepped by hand. A test writes probe URLs and ping targets into the config, starts the service
 * and steps frames until the checker settles. The checker looks at the device's reachability
 * first, then tries the HTTP probes in order, and pings only when those fail; the outcome shows or
 * hides a panel. Tests judge it by its state, the panel, the requests the server counted and the
 * captured log lines. Requests are handled off the test's thread, so the counts are guarded by a
 * mutex.
 */
#include "kit/net/NoInternetChecker.h"

#include "engine/ui/Graphic.h"

#include "SpineTestSupport.h"
#include "engine/net/Reachability.h"
#include "engine/net/SharedHttpClient.h"
#include "tests/engine/net/TestServers.h"

#include <map>
#include <mutex>

using kit::NoInternetChecker;
using kit::NoInternetPopup;

namespace {

// A loopback server with the three kinds of probe answers, counting requests by path and method.
class ProbeServer {
public:
    ProbeServer() {
        auto& s = _server.Server();
        // httplib passes HEAD requests to Get handlers as well, so one registration serves both,
        // and the counter key has to include the method to tell them apart.
        s.Get("/generate_204", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req);
            res.status = 204;
        });
        s.Get("/fail", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req);
            res.status = 500;
        });
        // Behaves like a login page on a public network: a redirect to /portal, whose own counter
        // reveals whether the checker followed it.
        s.Get("/captive", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req);
            res.status = 302;
            res.set_header("Location", "/portal");
        });
        s.Get("/portal", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req);
            res.set_content("log in", "text/html");
        });
        s.Get("/cdn-cgi/trace", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req);
            res.set_content("fl=1\nip=127.0.0.1\n", "text/plain");
        });
        // Started only after the handlers are registered, so no request can arrive before its
        // route exists.
        _server.Start();
    }
    std::string Url(const std::string& path) const { return _server.Url(path); }
    int Port() const { return _server.Port(); }
    // The key is the method and the path, such as "HEAD /fail". Asking for an unseen key inserts a
    // zero, which leaves Total unchanged.
    int Hits(const std::string& key) {
        std::lock_guard lock(_mutex);
        return _hits[key];
    }
    int Total() {
        std::lock_guard lock(_mutex);
        int total = 0;
        for (const auto& [key, count] : _hits) total += count;
        return total;
    }

private:
    void Count(const httplib::Request& req) {
        std::lock_guard lock(_mutex);
        ++_hits[req.method + " " + req.path];
    }
    std::mutex _mutex;
    std::map<std::string, int> _hits;
    // Declared last so that it is destroyed first: its handlers use the mutex and the map above,
    // which must outlive it.
    nettest::LoopbackHttpServer _server;
};

class NoInternetCheckerTest : public kittest::SpineTest {
protected:
    NoInternetCheckerTest() {
        // Reachability is global, so it is set to online here and again in the destructor; a test
        // that goes offline does so before Start.
        engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        _sink = std::make_unique<engine::ScopedLogSink>([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(_linesMutex);
            _lines.emplace_back(line);
        });
    }
    ~NoInternetCheckerTest() override {
        // The services go first, while the server, the HTTP client and the engine they may still
        // be using exist.
        kit::ServiceObjects::DisposeAll();
        // The events given here are locals of a test body and no longer exist at this point, so
        // the static pointers must not reach the next test.
        NoInternetChecker::SetScoreRequestEvents(nullptr, nullptr);
        engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    // The probe settings: paths on the loopback server, and ping targets (on the server's port
    // unless another is given).
    void Probes(const std::vector<std::string>& paths, const std::vector<std::string>& pings = {"no-such-address"},
                int pingPort = 0) {
        std::vector<std::string> urls;
        for (const auto& p : paths) urls.push_back(server.Url(p));
        ProbeUrls(urls, pings, pingPort ? pingPort : server.Port());
    }
    void ProbeUrls(const std::vector<std::string>& urls, const std::vector<std::string>& pings, int pingPort) {
        // Builds the inside of a JSON array, so a and b become "a","b". Nothing is escaped, so
        // items must not contain quotes or backslashes.
        auto list = [](const std::vector<std::string>& items) {
            std::string out;
            for (const auto& item : items) out += (out.empty() ? "\"" : ",\"") + item + "\"";
            return out;
        };
        // The config already loaded is dropped first, since a test may set new probes several
        // times.
        kit::ConfigScriptable::ResetLoadedConfig();
        kit::ConfigScriptable::LoadFromText(R"({"configScriptable":{"noInternetCheckerSettings":{"httpProbeUrls":[)" +
                                            list(urls) + R"(],"icmpHosts":[)" + list(pings) + R"(],"pingPort":)" +
                                            std::to_string(pingPort) + "}}}");
    }
    // Call it after Probes or ProbeUrls, because the frame stepped here already begins the first
    // test. After DisposeAll both pointers are stale until Start runs again.
    void Start() {
        NoInternetChecker::InitializeService();
        checker = NoInternetChecker::Instance();
        engine->Step(0.02); // the start hook
        popup = checker->PanelPopup();
    }
    // Steps frames until the predicate holds; real HTTP in between, so bounded rather than timed.
    bool StepUntil(const std::function<bool()>& done, double dt = 0.02) {
        // The deadline is real time, while dt only moves the engine's clock: replies arrive at the
        // speed of the loopback server however large the steps are. A predicate that already holds
        // returns without a step.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine->Step(dt);
            std::this_thread::yield();
        }
        return true;
    }
    // Waits only for a test that has already begun; with none running it returns true at once.
    bool TestDone() {
        return StepUntil([this] { return !checker->IsChecking(); });
    }
    // Lines are kept for the whole test and not cleared between services, so a test that restarts
    // the checker has to compare with an earlier count.
    int LinesWith(const std::string& text) {
        std::lock_guard lock(_linesMutex);
        int n = 0;
        for (const auto& line : _lines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    bool PanelVisible() const { return popup && popup->IsVisible(); }

    engine::SharedHttpClient http{*engine};
    ProbeServer server;
    NoInternetChecker* checker = nullptr;
    NoInternetPopup* popup = nullptr;

private:
    std::mutex _linesMutex;
    std::vector<std::string> _lines;
    // Declared last so that the sink is removed before the lines and the mutex its callback writes
    // to are destroyed.
    std::unique_ptr<engine::ScopedLogSink> _sink;
};

TEST_F(NoInternetCheckerTest, OfflineDeviceShowsThePanelWithoutARequestAndRetestsEveryFiveSeconds) {
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    Probes({"/generate_204"});
    Start();
    ASSERT_TRUE(TestDone());
    EXPECT_FALSE(checker->HasConnection());
    EXPECT_TRUE(PanelVisible());
    // A device without a network is judged offline from reachability alone, so the server must not
    // see a single request.
    EXPECT_EQ(server.Total(), 0);
    EXPECT_EQ(LinesWith("reachability: NOT reachable | state -> OFFLINE"), 1);
    EXPECT_TRUE(checker->IsLooping());

    Frames(49, 0.1); // 4.9 s of real time: no new test yet
    EXPECT_EQ(LinesWith("reachability: NOT reachable"), 1);
    Frames(2, 0.1);
    EXPECT_EQ(LinesWith("reachability: NOT reachable"), 2);

    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Nothing announces the return of the network; the next round of the five-second loop finds
    // it. Steps of 0.1 s get there sooner.
    ASSERT_TRUE(StepUntil([this] { return checker->HasConnection(); }, 0.1));
    EXPECT_EQ(server.Hits("HEAD /generate_204"), 1);
    EXPECT_FALSE(PanelVisible());
    // The loop may end some frames after the connection is found, so its end is awaited
    // separately.
    ASSERT_TRUE(StepUntil([this] { return !checker->IsLooping(); }));
    EXPECT_GE(LinesWith("HTTP OK: " + server.Url("/generate_204") + " (204) | state -> ONLINE"), 1);
}

TEST_F(NoInternetCheckerTest, ProbesInOrderUntilTheFirstSuccessThenNoPings) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        bool online;
        std::vector<std::string> expectedHits;
    };
    const Case cases[] = {
        {"third probe answers a GET", {"/fail", "/fail", "/cdn-cgi/trace"}, true, {"HEAD /fail", "GET /cdn-cgi/trace"}},
        {"a captive portal's redirect counts as online", {"/captive", "/generate_204"}, true, {"HEAD /captive"}},
        {"the first success skips the rest", {"/generate_204", "/fail"}, true, {"HEAD /generate_204"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new checker; the old one would still report the connection found by
        // the case before.
        kit::ServiceObjects::DisposeAll();
        const int pingLines = LinesWith("PING");
        Probes(c.paths);
        Start();
        ASSERT_TRUE(StepUntil([this] { return checker->HasConnection(); }));
        // The server and its counts are shared by the cases, so only a minimum can be checked
        // here. Exact counts follow after the loop.
        for (const auto& hit : c.expectedHits) EXPECT_GE(server.Hits(hit), 1) << hit;
        EXPECT_EQ(LinesWith("PING"), pingLines);
        EXPECT_FALSE(PanelVisible());
    }
    // The first case lists /fail twice and both are requested. The third lists it after a probe
    // that succeeds, so it adds nothing.
    EXPECT_EQ(server.Hits("HEAD /fail"), 2 + 0); // only the first case's two failures
    EXPECT_EQ(server.Hits("GET /fail"), 0);
    EXPECT_EQ(server.Hits("HEAD /portal"), 0) << "a probe's redirect is not followed";
    EXPECT_GE(LinesWith("HTTP OK: " + server.Url("/captive") + " (302)"), 1);
}

TEST_F(NoInternetCheckerTest, EveryProbeAndPingFailingIsOfflineAndAPingCanRescue) {
    Probes({"/fail", "/fail"}, {"no-such-address", "also-not-an-address"});
    Start();
    ASSERT_TRUE(TestDone());
    EXPECT_FALSE(checker->HasConnection());
    EXPECT_TRUE(PanelVisible());
    // The same URL listed twice is probed twice and logs two failures; duplicates are not merged.
    EXPECT_EQ(LinesWith("HTTP FAILED: " + server.Url("/fail") + " (500)"), 2);
    EXPECT_EQ(LinesWith("PING FAILED: no-such-address"), 1);
    EXPECT_EQ(LinesWith("PING FAILED: also-not-an-address"), 1);
    EXPECT_EQ(LinesWith("all probes failed — offline | state -> OFFLINE"), 1);

    // A ping answers when the target accepts a connection on the ping port.
    kit::ServiceObjects::DisposeAll();
    // The HTTP probe still fails, but the ping goes to the loopback server's port, which accepts
    // the connection, so the device counts as online.
    Probes({"/fail"}, {"127.0.0.1"});
    Start();
    ASSERT_TRUE(StepUntil([this] { return checker->HasConnection(); }));
    EXPECT_EQ(LinesWith("PING OK: 127.0.0.1 ("), 1);
}

TEST_F(NoInternetCheckerTest, AStoppedSandboxReadsAsOffline) {
    // Every probe and ping aims at the sandbox's host and port, where nothing listens: a refused
    // connection is no answer.
    const int closed = nettest::ClosedPort();
    const std::string base = "http://127.0.0.1:" + std::to_string(closed);
    ProbeUrls({base + "/generate_204", base + "/cdn-cgi/trace"}, {"127.0.0.1", "::1"}, closed);
    Start();
    ASSERT_TRUE(TestDone());
    EXPECT_FALSE(checker->HasConnection());
    EXPECT_TRUE(PanelVisible());
    EXPECT_EQ(LinesWith("PING FAILED: 127.0.0.1"), 1);
    EXPECT_EQ(LinesWith("PING FAILED: ::1"), 1);
    EXPECT_EQ(LinesWith("all probes failed — offline | state -> OFFLINE"), 1);
}

TEST_F(NoInternetCheckerTest, ScoreFailuresShowThePanelOncePerRunAndSuccessHidesIt) {
    engine::Event<> success, failure;
    NoInternetChecker::SetScoreRequestEvents(&success, &failure);
    Probes({"/generate_204"});
    Start();
    ASSERT_TRUE(StepUntil([this] { return checker->HasConnection(); }));
    // Waits for the first loop to end, so that the loop seen after the failure below must have
    // been started by it.
    ASSERT_TRUE(StepUntil([this] { return !checker->IsLooping(); }));

    failure.Raise();
    // Handled inside Raise: state, panel and loop have already changed without a frame in between.
    EXPECT_FALSE(checker->HasConnection());
    EXPECT_TRUE(PanelVisible());
    EXPECT_TRUE(checker->IsLooping());
    success.Raise();
    EXPECT_TRUE(checker->HasConnection());
    EXPECT_FALSE(PanelVisible());
    ASSERT_TRUE(StepUntil([this] { return !checker->IsLooping(); }, 0.1));

    failure.Raise(); // the second failure of the run changes nothing
    EXPECT_TRUE(checker->HasConnection());
    EXPECT_FALSE(PanelVisible());
    EXPECT_EQ(LinesWith("score request Failed | state -> OFFLINE"), 1);
    EXPECT_EQ(LinesWith("score request succeeded | state -> ONLINE"), 1);

    // Must happen before the two events go out of scope at the end of this body, as the checker is
    // still subscribed to them.
    kit::ServiceObjects::DisposeAll(); // unsubscribed when disposed
    EXPECT_EQ(success.Count(), 0u);
    EXPECT_EQ(failure.Count(), 0u);
}

TEST_F(NoInternetCheckerTest, RetryDuringARunningTestOnlyTurnsTheSpinnerOn) {
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    Probes({"/generate_204"});
    Start();
    ASSERT_TRUE(TestDone());
    ASSERT_TRUE(PanelVisible());
    // Back online before the press, so the retry has to send a real request and stays in flight
    // long enough to be pressed again.
    engine::SetNetworkReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    popup->Retry(); // starts a test; its request is in flight
    EXPECT_TRUE(checker->IsChecking());
    EXPECT_FALSE(popup->_retryButton->Interactable());
    EXPECT_TRUE(popup->_uIRotateIcon->GetGameObject().ActiveSelf());
    popup->Retry(); // a second press while that test runs starts nothing
    ASSERT_TRUE(TestDone());
    // Two presses, one request: the second found a test running and did not queue another.
    EXPECT_EQ(server.Hits("HEAD /generate_204"), 1);
    EXPECT_TRUE(checker->HasConnection());
    EXPECT_FALSE(PanelVisible());
}

TEST_F(NoInternetCheckerTest, PanelFadesOnRealTimeAndShowingItAgainOnlyResetsTheButton) {
    engine::SetNetworkReachability(engine::NetworkReachability::NotReachable);
    Probes({"/generate_204"});
    Start();
    ASSERT_TRUE(TestDone());
    ASSERT_TRUE(PanelVisible());
    // With game time stopped, only a fade that uses real time can make progress in the frames
    // below.
    engine->SetTimeScale(0); // the fade runs on real time
    EXPECT_LT(popup->_panel->alpha, 0.5f);
    Frames(3, 0.1);
    // Three frames add 0.3 s, and 0.6 fits a fade of about half a second: 0.3 / 0.5. The tolerance
    // leaves room for the frames stepped before.
    EXPECT_NEAR(popup->_panel->alpha, 0.6f, 0.11f);

    // Puts the button and the spinner by hand into the state of a running test, so the reset done
    // by Show can be seen.
    popup->_retryButton->SetInteractable(false);
    popup->_uIRotateIcon->GetGameObject().SetActive(true);
    const float alpha = popup->_panel->alpha;
    popup->Show({});
    EXPECT_TRUE(popup->_retryButton->Interactable());
    EXPECT_FALSE(popup->_uIRotateIcon->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(popup->_panel->alpha, alpha); // the fade was not restarted
    Frames(4, 0.1);
    EXPECT_FLOAT_EQ(popup->_panel->alpha, 1.0f);

    // A soft hide fades out and then runs the kept callback once.
    int calls = 0;
    // Takes the panel down first, so that the next Show is a fresh one that keeps its callback.
    // Six frames then let the fade-in finish.
    popup->Hide(true);
    popup->Show([&] { ++calls; });
    Frames(6, 0.1);
    popup->Hide(false);
    // After 0.3 s of the fade-out the panel still counts as visible and the callback has not run;
    // both change once 0.6 s have passed.
    Frames(3, 0.1);
    EXPECT_TRUE(PanelVisible());
    EXPECT_EQ(calls, 0);
    Frames(3, 0.1);
    EXPECT_FALSE(PanelVisible());
    EXPECT_EQ(calls, 1);
}

} // namespace

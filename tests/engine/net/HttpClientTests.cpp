/*
 * Exercises the HTTP client against servers on the loopback, along with Ping, the reachability
 * setting and the URL helpers. Transfers run on a worker, and their completions are posted to a
 * queue; a callback runs when the test thread pumps that queue, or, for the shared client, when
 * the engine steps a frame. Tests therefore send, pump until a flag is set, and then read the
 * results without locks. Failure cases use peers that refuse, hang or close, and cancellation is
 * checked at several points of a request's life.
 */
#include "engine/net/HttpClient.h"
#include "engine/net/Ping.h"
#include "engine/net/Reachability.h"
#include "engine/net/SharedHttpClient.h"
#include "engine/net/Url.h"

#include "tests/engine/net/TestServers.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <optional>

using namespace engine;
using namespace std::chrono_literals;
using nettest::CompletionQueue;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Routes are added before Start(), so no request can arrive while the handler list is
        // still changing.
        auto& s = _server.Server();
        s.Get("/hello",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A 204 carries no body by definition.
            if (res.status != 204) res.set_content("code " + std::string(req.matches[1]), "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Reflects what arrived, one "name=value" per line.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            std::string out = "method=" + req.method + "\n";
            // Headers are written in the order of this list, not in the order they arrived, and
            // absent ones are left out.
            for (const char* h : {"X-One", "X-Two", "Content-Type", "Authorization"})
                if (req.has_header(h)) out += std::string(h) + "=" + req.get_header_value(h) + "\n";
            out += "body=" + req.body;
            res.set_content(out, "text/plain");
        };
        s.Get("/echo", echo);
        s.Post("/echo", echo);
        _server.Start();
    }

    // Makes one request look synchronous: sends it, pumps the queue on this thread until the
    // completion has run, and returns the response. If the wait runs out, the test is marked
    // failed and a default response is returned.
    HttpResponse Fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        std::thread::id ranOn;
        _client.Send(std::move(request), [&](HttpResponse r) {
            ranOn = std::this_thread::get_id();
            got = std::move(r);
        });
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
        // functions returning void.
        EXPECT_TRUE(_queue.PumpUntil([&] { return got.has_value(); }));
        EXPECT_EQ(ranOn, std::this_thread::get_id()) << "completion must run on the pumping thread";
        return got.value_or(HttpResponse{});
    }

    HttpRequest Get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return r;
    }

    // Order matters: the client needs the queue's poster when it is built, and as the last member
    // it is destroyed first, while the queue and the server still exist.
    CompletionQueue _queue;
    nettest::LoopbackHttpServer _server;
    HttpClient _client{_queue.Poster()};
};

} // namespace

TEST_F(HttpClientTest, StatusCodesAndTheirResults) {
    struct Case {
        std::string path;
        HttpResult result;
        long status;
        std::string body;
    };
    // Redirects are followed by default, so /redirect reports the status and body of /hello. Codes
    // from 400 up are ProtocolError but still deliver the server's body.
    const Case cases[] = {
        {"/hello", HttpResult::Success, 200, "hello"},
        {"/status/204", HttpResult::Success, 204, ""},
        {"/redirect", HttpResult::Success, 200, "hello"},
        {"/status/400", HttpResult::ProtocolError, 400, "code 400"},
        {"/status/404", HttpResult::ProtocolError, 404, "code 404"},
        {"/status/500", HttpResult::ProtocolError, 500, "code 500"},
    };
    for (const auto& c : cases) {
        HttpResponse r = Fetch(Get(_server.Url(c.path)));
        EXPECT_EQ(r.result, c.result) << c.path << " " << r.error;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        // The error text must be empty exactly when the result is Success.
        EXPECT_EQ(r.error.empty(), c.result == HttpResult::Success) << c.path << ": " << r.error;
    }
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllCompleteOnce) {
    constexpr int kCount = 24;
    // Plain vectors suffice, since the callbacks run on this thread inside PumpUntil.
    std::vector<int> calls(kCount, 0);
    std::vector<long> statuses(kCount, 0);
    int done = 0;
    for (int i = 0; i < kCount; ++i) {
        // i is captured by value because the loop moves on before the completion runs. Every third
        // request, starting at 0, asks for the 404, which makes 8 of the 24.
        _client.Send(Get(_server.Url(i % 3 ? "/hello" : "/status/404")), [&, i](HttpResponse r) {
            ++calls[i];
            statuses[i] = r.status;
            ++done;
        });
    }
    ASSERT_TRUE(_queue.PumpUntil([&] { return done == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        // Checked per request: a total of 24 could also come from one callback running twice and
        // another not at all.
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(statuses[i], i % 3 ? 200 : 404) << i;
    }
}

TEST_F(HttpClientTest, RedirectNotFollowedWhenTurnedOff) {
    HttpRequest rq = Get(_server.Url("/redirect"));
    // With no redirects allowed, the 302 itself is delivered, and it counts as a success rather
    // than an error.
    rq.maxRedirects = 0;
    HttpResponse r = Fetch(rq);
    EXPECT_EQ(r.result, HttpResult::Success);
    EXPECT_EQ(r.status, 302);
}

TEST_F(HttpClientTest, PostSendsRawBodyWithItsTypeAndHeadersInOrder) {
    HttpRequest rq;
    rq.method = HttpMethod::Post;
    rq.url = _server.Url("/echo");
    // A line break and a control byte show that the body is sent unchanged. The escape ends at the
    // r, which is no hex digit.
    rq.body = "{\"a\":1}\n\x01raw";
    rq.contentType = "application/json";
    // The second X-One (other case) replaces the first.
    rq.headers = {{"X-One", "first"}, {"X-Two", "2"}, {"x-one", "second"}};
    HttpResponse r = Fetch(rq);
    ASSERT_TRUE(r.Ok()) << r.error;
    // X-One appears once, with the later value, although the two names differ in case.
    EXPECT_EQ(r.body, "method=POST\nX-One=second\nX-Two=2\nContent-Type=application/json\nbody={\"a\":1}\n\x01raw");
}

TEST_F(HttpClientTest, GetAndHead) {
    HttpRequest withProgress = Get(_server.Url("/echo"));
    std::int64_t received = 0; // written on the worker, read after the completion
    // Called on the worker, unlike the completion, so a handler that touches state of the main
    // thread needs its own synchronisation.
    withProgress.onProgress = [&](std::int64_t now, std::int64_t) { received = now; };
    HttpResponse get = Fetch(withProgress);
    EXPECT_EQ(get.body, "method=GET\nbody=");
    EXPECT_GT(received, 0); // bytes on the wire, so compressed bodies count less than they decode to
    // The server answers HEAD through its GET routes with the body left out.
    HttpRequest head = Get(_server.Url("/status/404"));
    head.method = HttpMethod::Head;
    HttpResponse r = Fetch(head);
    EXPECT_EQ(r.result, HttpResult::ProtocolError);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpClientTest, RefusesHeaderInjectionAndOtherSchemes) {
    HttpRequest bad = Get(_server.Url("/echo"));
    // Sent as it stands, the line break would end X-One and start a second header, Authorization.
    bad.headers = {{"X-One", "a\r\nAuthorization: Basic Zm9v"}};
    HttpResponse r = Fetch(bad);
    EXPECT_EQ(r.result, HttpResult::ConnectionError);
    // Status 0 means that no HTTP response was received.
    EXPECT_EQ(r.status, 0);

    // A scheme other than HTTP must fail and must not hand back the contents of a local file.
    HttpResponse file = Fetch(Get("file:///etc/hostname"));
    EXPECT_EQ(file.result, HttpResult::ConnectionError);
    EXPECT_TRUE(file.body.empty());
}

// The address is a function, so it is built when its case runs. A timeout of 0 ms sets no limit on
// the whole request, which leaves the stall limit to end a silent peer.
struct FailureCase {
    const char* name;
    std::function<std::string()> url;
    std::chrono::milliseconds connectTimeout, timeout, stallTimeout;
};

TEST(HttpClientFailures, MisbehavingPeersEndInConnectionErrors) {
    CompletionQueue queue;
    HttpClient client(queue.Poster());
    nettest::RawTcpServer closer(nettest::RawTcpServer::Mode::CloseAtOnce);
    nettest::RawTcpServer hanger(nettest::RawTcpServer::Mode::Hang);
    nettest::UnansweredPort unanswered;
    const int closed = nettest::ClosedPort();
    // In the time-out rows only the limit under test is short. The 300 ms request limit, for
    // example, runs against a 10 s connect limit and a 30 s stall limit, so the short one has to
    // be what ended it.
    const FailureCase cases[] = {
        {"refused", [&] { return "http://127.0.0.1:" + std::to_string(closed) + "/"; }, 10s, 0ms, 30s},
        {"closes the connection", [&] { return closer.Url("/"); }, 10s, 0ms, 30s},
        {"hangs, request time-out", [&] { return hanger.Url("/"); }, 10s, 300ms, 30s},
        {"hangs, no time-out: the stall limit ends it", [&] { return hanger.Url("/"); }, 10s, 0ms, 1s},
        {"never accepts: connect time-out", [&] { return unanswered.Url("/"); }, 300ms, 0ms, 30s},
    };
    for (const auto& c : cases) {
        HttpRequest rq;
        rq.url = c.url();
        rq.connectTimeout = c.connectTimeout;
        rq.timeout = c.timeout;
        rq.stallTimeout = c.stallTimeout;
        std::optional<HttpResponse> got;
        client.Send(rq, [&](HttpResponse r) { got = std::move(r); });
        ASSERT_TRUE(queue.PumpUntil([&] { return got.has_value(); })) << c.name;
        EXPECT_EQ(got->result, HttpResult::ConnectionError) << c.name;
        EXPECT_EQ(got->status, 0) << c.name;
        EXPECT_FALSE(got->error.empty()) << c.name;
    }
    // Shows that the client really connected to the closing server and did not fail before
    // reaching it.
    EXPECT_GE(closer.Accepted(), 1);
}

// Covers four moments: cancelled right after sending, cancelled when completed but not yet
// delivered, cancelled after delivery, and abandoned by destroying the client.
TEST(HttpClientCancel, CancelledRequestNeverCallsBack) {
    CompletionQueue queue;
    nettest::RawTcpServer hanger(nettest::RawTcpServer::Mode::Hang);
    nettest::LoopbackHttpServer server;
    server.Server().Get("/ok",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Start();
    int calls = 0;
    {
        // Lives in its own scope so that it is destroyed before the final Drain, while the queue
        // is still there to receive late completions.
        HttpClient client(queue.Poster());
        HttpRequest hung;
        hung.url = hanger.Url("/");
        client.Cancel(client.Send(hung, [&](HttpResponse) { ++calls; }));

        // Completed and waiting in the queue: a cancel now still wins.
        HttpRequest ok;
        ok.url = server.Url("/ok");
        auto okId = client.Send(ok, [&](HttpResponse) { ++calls; });
        // Waits until the completion is queued without running it, which makes the timing of the
        // cancel certain.
        ASSERT_TRUE(queue.WaitQueued(1));
        client.Cancel(okId);
        // The queued entry is still taken out and counted, but it must not reach the callback.
        EXPECT_EQ(queue.Drain(), 1);
        EXPECT_EQ(calls, 0);

        // Delivered normally; a late cancel of a finished id does nothing.
        bool delivered = false;
        auto lateId = client.Send(ok, [&](HttpResponse r) { delivered = r.Ok(); });
        ASSERT_TRUE(queue.PumpUntil([&] { return delivered; }));
        client.Cancel(lateId);

        // Destroying the client abandons what is still in flight.
        client.Send(hung, [&](HttpResponse) { ++calls; });
    }
    // Runs whatever the destroyed client may have left behind; the count must stay at 0.
    queue.Drain();
    EXPECT_EQ(calls, 0);
}

namespace {
// A self-signed certificate for 127.0.0.1, made fresh for the test.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Offsets are in seconds from now: valid since a minute ago, which tolerates small clock
        // differences, and for one hour ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer equal to subject, signed with the certificate's own key, is what makes it
        // self-signed.
        X509_set_issuer_name(cert, name);
        // Comes last because the signature covers the fields set above; a later change would
        // invalidate it.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        // X509_set_pubkey took its own reference to the key, so both objects have to be freed
        // here.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};
} // namespace

TEST(HttpClientTls, UntrustedCertificateIsRefused) {
    // Declared before the server, so the key and certificate outlive it.
    SelfSigned pki;
    nettest::LoopbackHttpServer server(std::make_unique<httplib::SSLServer>(pki.cert, pki.key));
    // Atomic because the handler runs on a thread of the server while the test reads the count
    // here.
    std::atomic<int> served{0};
    server.Server().Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("secret", "text/plain");
    });
    server.Start();
    CompletionQueue queue;
    HttpClient client(queue.Poster());
    HttpRequest rq;
    rq.url = server.Url("/secret", "https");
    // Gives the request something worth protecting: the handshake has to fail before this header
    // is sent.
    rq.headers = {{"Authorization", "Basic dTpw"}};
    std::optional<HttpResponse> got;
    client.Send(rq, [&](HttpResponse r) { got = std::move(r); });
    ASSERT_TRUE(queue.PumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->result, HttpResult::ConnectionError);
    EXPECT_TRUE(got->body.empty());
    EXPECT_EQ(served.load(), 0) << "the request must not reach a server whose certificate failed";
}

TEST(Ping, AnsweredRefusedAndInvalid) {
    nettest::RawTcpServer listener(nettest::RawTcpServer::Mode::CloseAtOnce);
    struct Case {
        const char* name;
        std::string address;
        int port;
        bool answered;
    };
    // Only an accepted connection counts as an answer. The localhost row fails although its port
    // is listening, because the address must be a numeric one.
    const Case cases[] = {
        {"listening", "127.0.0.1", listener.Port(), true},
        {"refused is no answer", "127.0.0.1", nettest::ClosedPort(), false},
        {"ipv6 loopback refused", "::1", nettest::ClosedPort(), false},
        {"host names are not resolved", "localhost", listener.Port(), false},
        {"garbage", "999.1.1.1", listener.Port(), false},
    };
    for (const auto& c : cases) {
        engine::Ping ping(c.address, static_cast<std::uint16_t>(c.port));
        // Failed pings finish too, so IsDone() says that the outcome is known, not that it was
        // good.
        ASSERT_TRUE(nettest::SpinUntil([&] { return ping.IsDone(); }, 5s)) << c.name;
        EXPECT_EQ(ping.Time() >= 0, c.answered) << c.name;
        EXPECT_EQ(ping.Address(), c.address);
    }
}

TEST(Ping, UnansweredStaysPending) {
    nettest::UnansweredPort port;
    engine::Ping ping("127.0.0.1", static_cast<std::uint16_t>(port.Port()));
    EXPECT_FALSE(ping.IsDone());
    // Time() is negative while pending as well as after a failure; IsDone() is what tells the two
    // apart.
    EXPECT_EQ(ping.Time(), -1);
}

TEST(Reachability, SettableAndReadBack) {
    EXPECT_EQ(GetNetworkReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    SetNetworkReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(GetNetworkReachability(), NetworkReachability::NotReachable);
    // The setting is global, so the value that the first check expects is put back for other tests
    // in this process.
    SetNetworkReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(Url, CredentialsOnlyOverHttpsOrToTheLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.com/v1/status", true},
        {"HTTPS://api.example.com/", true},
        {"http://127.0.0.1:8080/status", true},
        {"http://127.4.5.6/", true},
        {"http://localhost/x", true},
        {"http://LocalHost:81/x", true},
        {"http://[::1]:9000/x", true},
        {"http://api.example.com/status", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://10.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"not a url", false},
        {"", false},
    };
    for (auto [url, allowed] : cases) EXPECT_EQ(MaySendCredentials(url), allowed) << url;
}

TEST(Url, LogFormDropsUserInfoQueryAndFragment) {
    // Scheme, host, port and path remain; the user info, query and fragment can hold passwords or
    // user ids.
    EXPECT_EQ(UrlForLog("https://user:pw@api.example.com:8443/v1/score?userId=42&gaid=x#frag"),
              "https://api.example.com:8443/v1/score");
    EXPECT_EQ(UrlForLog("http://127.0.0.1/"), "http://127.0.0.1/");
    // Text that cannot be parsed is replaced as a whole, so none of it ends up in the log.
    EXPECT_EQ(UrlForLog("::"), "(invalid URL)");
}

TEST(SharedHttpClient, CompletionsRunInTheEngineFrame) {
    nettest::LoopbackHttpServer server;
    server.Server().Get("/ok",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Start();
    // Declared outside the inner block, so the engine outlives the shared client that is bound to
    // it.
    Engine engine;
    {
        SharedHttpClient shared(engine);
        ASSERT_EQ(HttpClient::Shared(), &shared.Client());
        std::optional<HttpResponse> got;
        std::uint64_t frameSeen = 0;
        HttpRequest rq;
        rq.url = server.Url("/ok");
        HttpClient::Shared()->Send(rq, [&](HttpResponse r) {
            frameSeen = engine.FrameCount();
            got = std::move(r);
        });
        // Waits for the completion to reach the engine's queue without stepping a frame, so the
        // next check sees a response that is ready but not delivered.
        ASSERT_TRUE(nettest::SpinUntil([&] { return engine.Queue().Pending() > 0; }));
        EXPECT_FALSE(got); // not before the frame loop drains the queue
        engine.Step(0);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->body, "ok");
        // The frame count is already 1 when the callback runs, so the first frame is counted
        // before its queue is drained.
        EXPECT_EQ(frameSeen, 1u);
    }
    // Destroying the SharedHttpClient withdraws the global pointer, so callers have to expect null
    // outside its lifetime.
    EXPECT_EQ(HttpClient::Shared(), nullptr);
}

// The limits that keep a hostile or broken server from holding a request or the memory: reply size
// after decompression, total time and low speed, and no transport re-send of a POST.

#include "engine/net/HttpClient.h"

#include "tests/engine/net/TestServers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>

using namespace engine;
using namespace std::chrono_literals;
using nettest::CompletionQueue;

namespace {

// Compresses the whole input with one deflate call, which can finish because deflateBound sizes
// the buffer for the worst case.
std::string Gzip(const std::string& plain) {
    // Zeroed so that zlib finds null allocator hooks and uses its own; deflateInit2 reads them.
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); // 16: gzip wrapper
    std::string out(deflateBound(&z, plain.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The unused tail of the worst-case buffer must go, or it would be sent as extra bytes behind
    // the gzip data.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Member order matters here: the route handlers read _stopping, _bomb and _small on server
// threads, and the client's poster points into _queue. Members are destroyed in reverse order, so
// the client goes first, then the server, and what they refer to goes last.
class HttpLimitsTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kLimit = 1 << 20;

    void SetUp() override {
        auto& s = _server.Server();
        s.Get("/plain/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'p'), "text/plain");
        });
        // Filled before Start, so no handler can read it while it is being written.
        _small = Gzip(std::string(1000, 'z'));
        s.Get("/gzip/bomb", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(_bomb, "application/octet-stream");
        });
        s.Get("/gzip/small", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(_small, "text/plain");
        });
        // One byte every 250 ms: 4 bytes a second for as long as the client listens.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // The provider stays in this one call for the whole reply; returning false ends it.
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                while (!_stopping && sink.is_writable()) {
                    if (!sink.write("x", 1)) return false;
                    std::this_thread::sleep_for(250ms);
                }
                return false;
            });
        });
        _server.Start();
        HttpLimits limits;
        limits.maxBodyBytes = kLimit;
        _client.SetLimits(limits);
    }
    void TearDown() override {
        // The flag must be set before Stop, which joins the server thread: a trickle handler still
        // in its loop sees it after at most one 250 ms sleep and lets the server finish.
        _stopping = true;
        _server.Stop();
    }

    // Makes the asynchronous Send look synchronous: PumpUntil runs the posted completion on the
    // test's own thread, so `got` needs no lock. If nothing arrives within its 10 s bound, the
    // check fails and the caller gets a default response.
    HttpResponse Fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        _client.Send(std::move(request), [&](HttpResponse r) { got = std::move(r); });
        EXPECT_TRUE(_queue.PumpUntil([&] { return got.has_value(); }));
        return got.value_or(HttpResponse{});
    }

    std::atomic<bool> _stopping{false};
    std::string _bomb, _small;
    CompletionQueue _queue;
    nettest::LoopbackHttpServer _server;
    HttpClient _client{_queue.Poster()};
};

TEST_F(HttpLimitsTest, BodiesPastTheLimitFailPlainOrCompressed) {
    // The server is already running, but no request for the bomb has been sent yet, so its handler
    // sees the finished string.
    _bomb = Gzip(std::string(16u << 20, '\0')); // 16 MiB of zeros in about 16 KiB of gzip
    struct Case {
        const char* name;
        std::string path;
        std::int64_t requestLimit; // 0: the client's
        bool ok;
        std::size_t size;
    };
    // The limit is inclusive and counts inflated bytes: 1,048,576 pass and 1,048,577 do not, while
    // a limit of 999 refuses the 1000 bytes of the small reply although its gzip form is far
    // shorter.
    const Case cases[] = {
        {"plain at the limit", "/plain/" + std::to_string(kLimit), 0, true, static_cast<std::size_t>(kLimit)},
        {"plain one byte over", "/plain/" + std::to_string(kLimit + 1), 0, false, 0},
        {"small gzip", "/gzip/small", 0, true, 1000},
        {"gzip that inflates past the limit", "/gzip/bomb", 0, false, 0},
        {"a caller that asks for more", "/plain/" + std::to_string(kLimit + 1), 2 * kLimit, true,
         static_cast<std::size_t>(kLimit + 1)},
        {"a caller that asks for less", "/gzip/small", 999, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest rq;
        rq.url = _server.Url(c.path);
        rq.maxBodyBytes = c.requestLimit;
        HttpResponse r = Fetch(rq);
        EXPECT_EQ(r.Ok(), c.ok) << r.error;
        // A refused reply must hand over no partial body, so the failing rows expect size 0.
        EXPECT_EQ(r.body.size(), c.size);
        if (c.ok) continue;
        EXPECT_EQ(r.result, HttpResult::DataProcessingError);
        // The status line arrived before the body was refused, so it is still reported.
        EXPECT_EQ(r.status, 200);
        EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
    }
}

TEST_F(HttpLimitsTest, ATricklingReplyCannotHoldTheRequest) {
    struct Case {
        const char* name;
        HttpLimits limits; // the client's
        std::chrono::milliseconds timeout, stallTimeout;
    };
    HttpLimits quickTimeout;
    quickTimeout.timeout = 300ms;
    // The trickle is never fully silent, since a byte comes every 250 ms; this row therefore needs
    // a limit on speed over the 1 s window, not on idle time.
    HttpLimits quickWindow;
    quickWindow.stallTimeout = 1s;
    const Case cases[] = {
        {"the client's total time-out", quickTimeout, 0ms, 0ms},
        {"the request's total time-out", HttpLimits{}, 300ms, 0ms},
        {"the low-speed limit over the client's window", quickWindow, 0ms, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row's limits start from a default HttpLimits, so a short time-out from one row does
        // not carry into the next.
        _client.SetLimits(c.limits);
        HttpRequest rq;
        rq.url = _server.Url("/trickle");
        rq.timeout = c.timeout;
        rq.stallTimeout = c.stallTimeout;
        const auto start = std::chrono::steady_clock::now();
        HttpResponse r = Fetch(rq);
        EXPECT_EQ(r.result, HttpResult::ConnectionError) << r.error;
        EXPECT_FALSE(r.error.empty());
        // The handler would go on while the client listens, so ending within 5 s shows that the
        // limit cut the request; 300 ms and 1 s leave room for a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
}

// Needs its own server because LoopbackHttpServer allows one request per connection, which would
// leave no kept-alive connection to reuse.
TEST(HttpResend, APostIsSentOnceEvenWhenItsKeptAliveConnectionDrops) {
    nettest::DroppingPostServer server;
    CompletionQueue queue;
    HttpClient client(queue.Poster());
    auto send = [&](HttpMethod method) {
        HttpRequest rq;
        rq.method = method;
        rq.url = server.Url("/score");
        rq.body = "{\"score\":1}";
        rq.contentType = "application/json";
        std::optional<HttpResponse> got;
        client.Send(rq, [&](HttpResponse r) { got = std::move(r); });
        EXPECT_TRUE(queue.PumpUntil([&] { return got.has_value(); }));
        return got.value_or(HttpResponse{});
    };
    // A GET leaves a kept-alive connection in the client's pool; the POST that would reuse it is
    // dropped by the server without an answer.
    ASSERT_TRUE(send(HttpMethod::Get).Ok());
    HttpResponse post = send(HttpMethod::Post);
    EXPECT_EQ(post.result, HttpResult::ConnectionError);
    // The server counts a POST before closing its connection, so the count is up to date once the
    // client sees the failure; a re-send would make it 2.
    EXPECT_EQ(server.Posts(), 1) << "the transport sent the POST again";
    // GETs may still share connections.
    ASSERT_TRUE(send(HttpMethod::Get).Ok());
    ASSERT_TRUE(send(HttpMethod::Get).Ok());
}

} // namespace

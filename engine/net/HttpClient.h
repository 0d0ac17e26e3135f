#pragma once

// The engine's HTTP client: libcurl's multi interface driven by one worker thread. Requests are
// handed over from any thread; each completion is handed back through a poster (normally the
// engine's main-thread queue), so callbacks run where the game runs.
//
// TLS peer and host verification are always on and cannot be switched off. Every request has a
// connect time-out, a total time-out, a low-speed limit and a limit on the size of its reply body
// (the client's limits unless the request sets its own), so a peer that never answers, trickles its
// reply or sends an endless or hugely compressed body always ends in a failure. A POST is never
// sent again by the transport: a retry is the caller's decision.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod {
    Get,
    Head,
    Post
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Sent in order; a header named again (names compare without case) replaces the earlier one.
    HttpHeaders headers;
    // POST only: the raw body and its content type (empty: none sent).
    std::string body;
    std::string contentType;
    // Time allowed to establish the connection (TCP and TLS). Zero or less means the default.
    std::chrono::milliseconds connectTimeout{10000};
    // Time allowed for the whole request; zero or less: the client's limit.
    std::chrono::milliseconds timeout{0};
    // The request fails when fewer than minBytesPerSecond moved on average over this window (zero or
    // less, for either: the client's limit), so a peer that accepts and then hangs or trickles
    // cannot hold a request for ever.
    std::chrono::milliseconds stallTimeout{0};
    long minBytesPerSecond = 0;
    // The largest reply body accepted, counted after decompression; zero or less: the client's
    // limit. A larger body ends the transfer with a DataProcessingError.
    std::int64_t maxBodyBytes = 0;
    // Redirects followed (to http or https only); 0 answers with the redirect itself.
    int maxRedirects = 10;
    // Optional: called on the worker thread as the response body arrives, with the bytes received
    // so far and the expected total (0 when the server did not say).
    std::function<void(std::int64_t received, std::int64_t total)> onProgress;
};

enum class HttpResult {
    Success,             // a response with a status below 400
    ConnectionError,     // no usable response: refused, reset, time-out, TLS failure, bad URL ...
    ProtocolError,       // the server answered with a status of 400 or more
    DataProcessingError, // the response arrived but its body could not be decoded
};

struct HttpResponse {
    HttpResult result = HttpResult::ConnectionError;
    long status = 0;   // 0 when no response arrived
    std::string body;  // empty for HEAD and for connection errors
    std::string error; // human-readable failure text, empty on success
    bool Ok() const { return result == HttpResult::Success; }
};

// What a request gets when it does not set its own limits (the app sets them from its settings).
struct HttpLimits {
    std::chrono::milliseconds timeout{60000};
    std::chrono::milliseconds stallTimeout{30000};
    long minBytesPerSecond = 64;
    std::int64_t maxBodyBytes = 8 * 1024 * 1024;
};

using HttpCallback = std::function<void(HttpResponse)>;
// Hands a completion to the thread that should run it. Must be safe to call from the worker.
using CompletionPoster = std::function<void(std::function<void()>)>;

class HttpClient {
public:
    explicit HttpClient(CompletionPoster poster);
    // Stops the worker; requests still in flight are abandoned and their callbacks never run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a request; the callback runs once, through the poster. Safe from any thread.
    // Returns an id for Cancel.
    std::uint64_t Send(HttpRequest request, HttpCallback callback);
    // Abandons a request that has not completed yet; its callback will not run.
    void Cancel(std::uint64_t id);

    // The limits of requests sent from now on that do not set their own. Safe from any thread.
    void SetLimits(const HttpLimits& limits);
    HttpLimits Limits() const;

    // The process-wide client the game's code uses. Set by the engine at start-up (and by tests);
    // empty until then.
    static HttpClient* Shared();
    static void SetShared(HttpClient* client);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine

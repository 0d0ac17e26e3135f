/*
 * Runs HTTP requests on one worker thread with libcurl's multi interface and hands each outcome to
 * the poster given at construction. Send queues a transfer and wakes the worker, which configures
 * it, drives it together with the others and turns curl's result into a response. The posted
 * completion then runs the caller's callback unless the request was cancelled first. A flag per
 * request, shared by the registry, the transfer and the completion, settles that race. Destroying
 * the client marks the outstanding requests as cancelled, so their callbacks do not run, and joins
 * the worker.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

namespace engine {
namespace {

// Several clients may be constructed, but curl's global setup runs once for the whole process.
std::once_flag g_curlInit;
// Not owned: SetShared stores the pointer, and the client's destructor clears it if it still
// points to that client.
std::atomic<HttpClient*> g_shared{nullptr};

// Header names compare without regard to case. The casts matter because tolower is undefined for
// negative char values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A header name or value with a line break or NUL would let one header smuggle in others.
bool IsSafeHeaderText(const std::string& s) {
    // The length 3 keeps the NUL in the search set; built from the literal alone, the string would
    // end before it.
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Refuses an empty name, control characters, spaces, a colon, DEL and anything outside ASCII,
// since a header name must be a single token.
bool IsValidHeaderName(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= 32 || c >= 127 || c == ':') return false;
    return true;
}

// Rounds up to whole seconds, at least 1: 1500 ms gives 2 and 0 ms gives 1. Zero would switch
// curl's low-speed check off.
long Seconds(std::chrono::milliseconds ms) {
    auto s = (ms.count() + 999) / 1000;
    return static_cast<long>(std::max<long long>(1, s));
}

// Everything one request needs while curl works on it. curl keeps raw pointers to this object, its
// error buffer, its header list and the request body, so it lives behind a unique_ptr: ownership
// can move while the address stays the same.
struct Transfer {
    std::uint64_t id = 0;
    HttpRequest request;
    HttpCallback callback;
    // True once the callback may no longer run, either because the request was cancelled or
    // because its completion has claimed it.
    std::shared_ptr<std::atomic<bool>> cancelled;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_off_t reported = 0;
    std::int64_t maxBody = 0;
    bool tooLarge = false;

    // The easy handle goes first because it still refers to the header list. A handle that was
    // added to the multi handle must be removed from it before this runs.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Counted as decoded, so a small compressed reply cannot grow without bound in memory.
    if (static_cast<std::int64_t>(t->body.size() + size * count) > t->maxBody) {
        // Returning 0 makes curl report a plain write error; this flag lets Finish name the size
        // limit as the cause.
        t->tooLarge = true;
        return 0; // ends the transfer
    }
    t->body.append(data, size * count);
    return size * count;
}

// Runs on the worker thread, so the observer is called there and not through the poster. A nonzero
// return makes curl abort the transfer, which Finish reports as a ConnectionError. The total is 0
// while curl does not know the size.
int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Only report when bytes moved; curl calls this about once a second even when idle.
    if (dlNow != t->reported) {
        t->reported = dlNow;
        try {
            t->request.onProgress(static_cast<std::int64_t>(dlNow), static_cast<std::int64_t>(dlTotal));
        } catch (...) {
            return 1; // a failing observer aborts the transfer rather than the worker
        }
    }
    return 0;
}

} // namespace

// State shared between the calling threads and the worker. The incoming and cancels lists are the
// only way work reaches the worker; the curl handles in use are touched by the worker alone until
// it has been joined.
struct HttpClient::Impl {
    CompletionPoster poster;
    CURLM* multi = nullptr;
    std::thread worker;

    std::mutex mutex; // guards the fields below
    bool stop = false;
    // Starts at 1, so the first request does not get id 0.
    std::uint64_t nextId = 1;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<std::uint64_t> cancels;
    HttpLimits limits;

    // Requests whose callback has not run yet, shared with the posted completions so that a
    // Cancel on the main thread wins even against a completion already waiting in the queue.
    struct Registry {
        std::mutex mutex;
        std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> alive;
    };
    // Held by shared_ptr because a posted completion may still be waiting when the client is
    // destroyed.
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();

    // Worker-thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> running;

    // Called on the worker; the lambda runs wherever the poster executes it. It captures no
    // pointer to the client, only shared state and moved values, and the transfer with its curl
    // handle is freed here, without waiting for the callback.
    void Post(std::unique_ptr<Transfer> t, HttpResponse response) {
        auto flag = t->cancelled;
        auto cb = std::move(t->callback);
        poster([reg = registry, id = t->id, flag, cb = std::move(cb), response = std::move(response)]() mutable {
            {
                std::lock_guard lock(reg->mutex);
                reg->alive.erase(id);
            }
            // The exchange both tests and claims the flag: if Cancel or the destructor set it
            // earlier, the response is dropped.
            if (!flag->exchange(true) && cb) cb(std::move(response));
        });
    }

    // For requests that never started: they report through the same path as finished ones, so the
    // caller still gets its callback later and not from inside Send.
    void Fail(std::unique_ptr<Transfer> t, std::string error) {
        HttpResponse r;
        r.result = HttpResult::ConnectionError;
        r.error = std::move(error);
        Post(std::move(t), std::move(r));
    }

    // Returns an error text when the request cannot be sent as given.
    std::string Configure(Transfer& t, const HttpLimits& limits) {
        const HttpRequest& rq = t.request;
        HttpHeaders headers;
        for (const auto& [name, value] : rq.headers) {
            if (!IsValidHeaderName(name) || !IsSafeHeaderText(value)) return "invalid request header";
            auto same =
                std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
            // The last of several equal names wins: "Accept: a" followed by "accept: b" sends only
            // the second.
            if (same != headers.end()) headers.erase(same);
            headers.emplace_back(name, value);
        }
        if (rq.method == HttpMethod::Post) {
            if (!IsSafeHeaderText(rq.contentType)) return "invalid content type";
            auto same = std::find_if(headers.begin(), headers.end(),
                                     [](const auto& h) { return SameName(h.first, "Content-Type"); });
            // An explicit Content-Type header wins over the body's type, as a later header would.
            if (same == headers.end()) headers.emplace_back("Content-Type", rq.contentType);
        }
        t.easy = curl_easy_init();
        if (!t.easy) return "out of memory";
        for (const auto& [name, value] : headers) {
            // "Name:" alone tells curl to drop the header (used for an absent content type);
            // "Name;" sends it empty.
            std::string line = !value.empty()                   ? name + ": " + value
                               : SameName(name, "Content-Type") ? name + ":"
                                                                : name + ";";
            curl_slist* next = curl_slist_append(t.headers, line.c_str());
            if (!next) return "out of memory";
            t.headers = next;
        }
        // No "Expect: 100-continue" round trip for POST bodies.
        t.headers = curl_slist_append(t.headers, "Expect:");

        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
        // Redirects get the same restriction as the first address, so a reply cannot lead curl to
        // a local file or another protocol.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, rq.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, rq.maxRedirects)));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for timeouts, which is unsuitable in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        auto connect = rq.connectTimeout.count() > 0 ? rq.connectTimeout : HttpRequest{}.connectTimeout;
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
        // The request's own value comes first, then the client's limit. If neither is positive, no
        // overall time limit is set and only the connect and stall checks can end a slow transfer.
        auto total = rq.timeout.count() > 0 ? rq.timeout : limits.timeout;
        if (total.count() > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
        auto stall = rq.stallTimeout.count() > 0 ? rq.stallTimeout : limits.stallTimeout;
        long minSpeed = rq.minBytesPerSecond > 0 ? rq.minBytesPerSecond : limits.minBytesPerSecond;
        // At least 1 byte per second, because 0 would disable the check. A transfer that stays
        // below this speed for the stall time is ended with a timeout.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, minSpeed));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, Seconds(stall));
        t.maxBody = rq.maxBodyBytes > 0 ? rq.maxBodyBytes : limits.maxBodyBytes;
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        if (rq.onProgress) {
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Progress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        }
        switch (rq.method) {
        case HttpMethod::Get:
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Head:
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Post:
            // libcurl sends a request again on a new connection when a reused one closes before
            // any answer; a POST may then arrive twice. A fresh connection is never retried.
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // curl does not copy the body, so it must stay unchanged in the transfer until the
            // end. The explicit size lets it contain NUL bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
            break;
        }
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        return {};
    }

    // Takes the transfer out of the running map, detaches its handle from the multi handle and
    // only then lets Post free it.
    void Finish(CURL* easy, CURLcode code) {
        auto it = running.find(easy);
        if (it == running.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, easy);
        HttpResponse r;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        // Tested before the code, which is only a general write error in this case.
        if (t->tooLarge) {
            r.result = HttpResult::DataProcessingError;
            r.error = "reply body larger than " + std::to_string(t->maxBody) + " bytes";
        } else if (code == CURLE_OK) {
            // A reply of 400 or above still carries its body, so callers can read the server's
            // explanation. With redirects turned off, a 302 arrives here as Success with status
            // 302.
            r.result = r.status >= 400 ? HttpResult::ProtocolError : HttpResult::Success;
            r.body = std::move(t->body);
            if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
        } else {
            r.result =
                (code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED)
                    ? HttpResult::DataProcessingError
                    : HttpResult::ConnectionError;
            // The buffer holds curl's detailed message; when it is empty, the general text for the
            // code is used.
            r.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(code));
        }
        Post(std::move(t), std::move(r));
    }

    // Each pass takes the queued work, drops cancelled transfers, starts new ones, lets curl move
    // data, reports what finished and then sleeps until something happens.
    void Loop() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            std::vector<std::uint64_t> cancelled;
            HttpLimits current;
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                // Swapping empties the queues quickly, so Send and Cancel do not wait while the
                // worker talks to curl.
                fresh.swap(incoming);
                cancelled.swap(cancels);
                current = limits;
            }
            // An id not found here has finished or has not started; in the second case its flag
            // stops it in the loop below. A cancel that arrives after that check is handled on the
            // next pass.
            for (auto id : cancelled) {
                for (auto it = running.begin(); it != running.end(); ++it) {
                    if (it->second->id == id) {
                        curl_multi_remove_handle(multi, it->first);
                        running.erase(it);
                        break;
                    }
                }
            }
            for (auto& t : fresh) {
                // Cancelled before it started: the transfer is freed with the list, and nothing is
                // posted.
                if (t->cancelled->load()) continue;
                std::string error = Configure(*t, current);
                if (!error.empty()) {
                    Fail(std::move(t), error);
                    continue;
                }
                if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                    Fail(std::move(t), "could not start the request");
                    continue;
                }
                // The handle is read first because the move empties t.
                CURL* easy = t->easy;
                running.emplace(easy, std::move(t));
            }
            int still = 0;
            curl_multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
            // Sleeps for at most a second; socket activity or curl_multi_wakeup ends the wait
            // early. A wakeup sent just before this call still counts, so a new request is not
            // left waiting.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // On shutdown, unfinished transfers are detached and freed without a completion.
        for (auto& [easy, t] : running) curl_multi_remove_handle(multi, easy);
        running.clear();
    }
};

HttpClient::HttpClient(CompletionPoster poster) : _impl(std::make_unique<Impl>()) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _impl->poster = std::move(poster);
    _impl->multi = curl_multi_init();
    // Started last, because the loop uses the multi handle and the poster at once.
    _impl->worker = std::thread([impl = _impl.get()] { impl->Loop(); });
}

HttpClient::~HttpClient() {
    if (g_shared.load() == this) g_shared.store(nullptr);
    {
        std::lock_guard lock(_impl->mutex);
        _impl->stop = true;
    }
    {
        std::lock_guard lock(_impl->registry->mutex);
        // Set before the join, so completions already queued, and those the worker still posts
        // while stopping, find their flag set and skip the callback.
        for (auto& [id, flag] : _impl->registry->alive) flag->store(true);
        _impl->registry->alive.clear();
    }
    curl_multi_wakeup(_impl->multi);
    // The multi handle may be cleaned up only after the worker has left its loop and detached its
    // transfers. What remains in incoming was never given to curl.
    _impl->worker.join();
    _impl->incoming.clear();
    curl_multi_cleanup(_impl->multi);
}

// Returns at once with the id for Cancel. Errors in the request itself show up later, through the
// callback.
std::uint64_t HttpClient::Send(HttpRequest request, HttpCallback callback) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->callback = std::move(callback);
    t->cancelled = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t id;
    {
        std::lock_guard lock(_impl->mutex);
        id = _impl->nextId++;
        t->id = id;
        {
            // The id is registered before the worker can see the transfer, so even an immediate
            // completion finds its entry. This is the one place that holds both locks, so their
            // order cannot cause a deadlock.
            std::lock_guard regLock(_impl->registry->mutex);
            _impl->registry->alive.emplace(id, t->cancelled);
        }
        _impl->incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(_impl->multi);
    return id;
}

void HttpClient::Cancel(std::uint64_t id) {
    {
        std::lock_guard regLock(_impl->registry->mutex);
        auto it = _impl->registry->alive.find(id);
        // Unknown, cancelled and completed ids end here, including a Cancel made from the
        // request's own callback.
        if (it == _impl->registry->alive.end()) return;
        it->second->store(true);
        _impl->registry->alive.erase(it);
    }
    {
        std::lock_guard lock(_impl->mutex);
        // The flag alone already silences the callback; this entry makes the worker stop the
        // network traffic too.
        _impl->cancels.push_back(id);
    }
    curl_multi_wakeup(_impl->multi);
}

// Takes effect for requests the worker configures afterwards, including ones already queued;
// running transfers keep their values.
void HttpClient::SetLimits(const HttpLimits& limits) {
    std::lock_guard lock(_impl->mutex);
    _impl->limits = limits;
}

HttpLimits HttpClient::Limits() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->limits;
}

// Null when no client has been set or the shared one was destroyed.
HttpClient* HttpClient::Shared() {
    return g_shared.load();
}
void HttpClient::SetShared(HttpClient* client) {
    g_shared.store(client);
}

} // namespace engine

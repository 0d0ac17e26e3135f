/*
 * Offers a reachability test, a way to put off work until the network is back, and blocking or
 * callback-style GETs. The downloads all go through one HTTP client that completes requests on its
 * own worker thread; the blocking ones wait there on a future, and the string, byte and file
 * helpers build on them.
 */
#include "kit/net/ZeoNetworking.h"

#include "engine/net/Reachability.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/settings/DataPath.h"
#include "kit/settings/HttpClientSettings.h"

#include <future>

namespace kit {

engine::HttpClient& WorkerThreadHttpClient() {
    // The function given to the client runs each completion in place instead of queueing it for
    // the main thread. The second static applies the configured limits exactly once, on first use.
    static engine::HttpClient client([](std::function<void()> fn) { fn(); });
    static const bool limited = (client.SetLimits(HttpClientSettings::i().Limits()), true);
    (void)limited;
    return client;
}

namespace {

engine::HttpRequest GetRequest(const std::string& uri, bool withUserAgent) {
    engine::HttpRequest rq;
    rq.url = uri;
    if (withUserAgent) rq.headers.emplace_back("User-Agent", ZeoNetworking::USER_AGENT);
    return rq;
}

engine::HttpResponse Blocking(engine::HttpRequest rq) {
    // A promise can only be moved, so it is held by a shared pointer that the callback can carry
    // and copy. Calling this from a completion of the same client would block the thread that has
    // to deliver the answer.
    auto promise = std::make_shared<std::promise<engine::HttpResponse>>();
    auto future = promise->get_future();
    WorkerThreadHttpClient().Send(std::move(rq),
                                  [promise](engine::HttpResponse r) { promise->set_value(std::move(r)); });
    return future.get();
}

} // namespace

bool ZeoNetworking::isInternetConnectionAvailable() {
    return engine::GetNetworkReachability() != engine::NetworkReachability::NotReachable;
}

ConditionWaitActionQueue& ZeoNetworking::WaitQueue() {
    // Created on first use and kept for the life of the process, so the returned reference stays
    // valid.
    static ConditionWaitActionQueue* queue =
        &(new ConditionWaitActionQueue([] { return isInternetConnectionAvailable(); }, WAIT_DELAY))
             ->CheckConditionEverytime();
    return *queue;
}

void ZeoNetworking::WaitInternetConnection(std::function<void()> action) {
    // When the network is reachable the action runs before this call returns, on the caller's own
    // stack.
    if (isInternetConnectionAvailable()) {
        if (action) action();
        return;
    }
    WaitQueue().InvokeOnReady(std::move(action));
}

std::optional<std::string> ZeoNetworking::GetWWW(const std::string& uri, std::string* error) {
    engine::HttpResponse r = Blocking(GetRequest(uri, true));
    if (!r.Ok()) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    return std::move(r.body);
}

void ZeoNetworking::GetWWWAsync(const std::string& uri, std::function<void(std::optional<std::string>)> callback) {
    WorkerThreadHttpClient().Send(GetRequest(uri, true), [callback = std::move(callback)](engine::HttpResponse r) {
        // The request is sent even without a callback; its result is then dropped.
        if (!callback) return;
        if (r.Ok())
            callback(std::move(r.body));
        else
            callback(std::nullopt);
    });
}

bool ZeoNetworking::SaveLinkToFile(const std::string& uri, const std::filesystem::path& path, std::string* error) {
    // The path is checked before the download, so a target outside the data folder costs no
    // request. The file is replaced only once the whole body has arrived; a failed GET leaves it
    // as it was.
    auto target = ResolveInsideDataFolder(path, error);
    if (!target) return false;
    auto body = GetWWW(uri, error);
    if (!body) return false;
    return ReplaceFileContent(*target, *body, error);
}

// Sends no User-Agent header, unlike GetWWW, and hands back the full response, failures included,
// so the caller has to check Ok().
engine::HttpResponse ZeoNetworking::Download(const std::string& uri) {
    return Blocking(GetRequest(uri, false));
}

std::optional<std::string> ZeoNetworking::DownloadString(const std::string& uri) {
    engine::HttpResponse r = Download(uri);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.body);
}

std::optional<std::vector<std::uint8_t>> ZeoNetworking::DownloadBytes(const std::string& uri) {
    auto body = DownloadString(uri);
    if (!body) return std::nullopt;
    // Copies the body byte for byte; an empty body gives an empty vector, not a missing value.
    return std::vector<std::uint8_t>(body->begin(), body->end());
}

} // namespace kit

/*
 * Builds a request URL from a query record and runs a GET or POST as a coroutine that sleeps until
 * the HTTP client has answered. WithRetries and WithSignature set the helper up first; the Perform
 * methods then copy it into the routine, so later changes do not touch a request already made.
 * Each attempt goes through Send, whose shared Completion is filled by the client's callback and
 * watched by the routine. RunSuccess hands a good reply to the caller, and the routines differ
 * when the body is refused: GET tries again while attempts remain, POST reports at once.
 */
#include "platform/client/WebRequestHelper.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "kit/net/UrlBuilder.h"

#include <memory>

namespace platform {
namespace {

// Owned jointly by the client's callback and the waiting routine, so a late answer still has
// somewhere to go when the routine has been dropped.
struct Completion {
    bool done = false;
    engine::HttpResponse response;
};

// Sends one request and hands back the state the routine waits on. Without a client the request
// fails at once as a connection error.
std::shared_ptr<Completion> Send(engine::HttpRequest request) {
    auto state = std::make_shared<Completion>();
    engine::HttpClient* client = engine::HttpClient::Shared();
    if (!client) {
        state->done = true;
        state->response.error = "no HTTP client";
        return state;
    }
    client->Send(std::move(request), [state](engine::HttpResponse response) {
        // The response is stored before done is set, because done is what the routine's wait
        // checks before it reads the response.
        state->response = std::move(response);
        state->done = true;
    });
    return state;
}

std::string Describe(const engine::HttpResponse& r) {
    // A protocol error with status 404 gives "HTTP/1.1 404"; other failures give the client's own
    // error text, or a fixed one when that is empty.
    if (r.status > 0 && r.result == engine::HttpResult::ProtocolError) return "HTTP/1.1 " + std::to_string(r.status);
    return r.error.empty() ? std::string("request failed") : r.error;
}

std::string PathOf(const std::string& url) {
    return engine::UrlForLog(url);
}

// Runs the success callback; an exception from it is caught here (it must not cross into the
// routine host) and reported as `threw`.
bool RunSuccess(const BodyCallback& onSuccess, const std::string& body, std::string& mappingError, bool& threw) {
    threw = false;
    // A missing callback counts as success, so the request ends without a retry or an error.
    if (!onSuccess) return true;
    try {
        // A plain false leaves `threw` unset, which is how the routines tell a body that did not
        // map from a handler that broke off.
        return onSuccess(body, &mappingError);
    } catch (const std::exception& e) {
        threw = true;
        mappingError = e.what();
    } catch (...) {
        threw = true;
        mappingError = "unknown error";
    }
    return false;
}

} // namespace

WebRequestHelper::WebRequestHelper(std::string baseUrl, std::string credentials)
    : _baseUrl(std::move(baseUrl)), _credentials(std::move(credentials)) {}

WebRequestHelper& WebRequestHelper::WithRetries(int retries) {
    // Counts all attempts, the first included: 3 allows three sends, while 1, 0 or a negative
    // number gives one, so the loops below run at least once.
    _retries = retries < 2 ? 1 : retries;
    return *this;
}

WebRequestHelper& WebRequestHelper::WithSignature(SignatureDelegate encoder, std::string parameterName) {
    _encoder = std::move(encoder);
    _signatureParameterName = std::move(parameterName);
    return *this;
}

std::string WebRequestHelper::EncodeQuery(const QueryRecord& payload) {
    std::string query;
    for (const QueryField& field : payload) {
        // Skipped fields leave no trace, not even a separator: id "7", an absent name and lang
        // "en" give "id=7&lang=en".
        if (!field.value || field.value->empty()) continue;
        if (!query.empty()) query.push_back('&');
        query += kit::UrlBuilder::EscapeDataString(field.name) + "=" + kit::UrlBuilder::EscapeDataString(*field.value);
    }
    return query;
}

std::string WebRequestHelper::BuildRequest(const std::string& endpoint, const QueryRecord& payload) const {
    std::string query = EncodeQuery(payload);
    // The signature covers the encoded query exactly as sent, before its own parameter is added.
    // The order and encoding of the fields therefore matter: query "a=1" with parameter name "sig"
    // is signed as "a=1" and becomes "a=1&sig=" plus the result.
    if (_encoder) query += "&" + _signatureParameterName + "=" + _encoder(query);
    return _baseUrl + "/" + endpoint + "?" + query;
}

void WebRequestHelper::Log(const std::string& message) {
    engine::Log::Info("[WebRequestHelper] " + message);
}

void WebRequestHelper::LogError(const std::string& message) {
    engine::Log::Error("[WebRequestHelper] " + message);
}

engine::Routine WebRequestHelper::PerformGetRequest(std::string endpoint, QueryRecord payload, BodyCallback onSuccess,
                                                    ErrorCallback onError) const {
    return GetRoutine(*this, std::move(endpoint), std::move(payload), std::move(onSuccess), std::move(onError));
}

engine::Routine WebRequestHelper::PerformPostRequest(std::string endpoint, QueryRecord payload, std::string jsonContent,
                                                     BodyCallback onSuccess, ErrorCallback onError) const {
    return PostRoutine(*this, std::move(endpoint), std::move(payload), std::move(jsonContent), std::move(onSuccess),
                       std::move(onError));
}

engine::Routine WebRequestHelper::GetRoutine(WebRequestHelper self, std::string endpoint, QueryRecord payload,
                                             BodyCallback onSuccess, ErrorCallback onError) {
    // The signer runs once, as the URL is built at the start of the routine.
    const std::string url = self.BuildRequest(endpoint, payload);
    // A reference is enough here: self is a by-value parameter kept in the coroutine's frame, so
    // it lives across each co_await.
    const std::string& credentials = self._credentials;
    const int retries = self._retries;
    RequestError error;
    bool failed = false;
    for (int attempt = 1; attempt <= retries; ++attempt) {
        // Built anew for each attempt, since Send takes the request by move and leaves nothing to
        // send again.
        engine::HttpRequest request;
        request.method = engine::HttpMethod::Get;
        request.url = url;
        if (!credentials.empty() && engine::MaySendCredentials(url))
            request.headers.emplace_back("Authorization", "Basic " + credentials);
        auto state = Send(std::move(request));
        engine::WaitUntil completed([state] { return state->done; });
        co_await std::move(completed);
        const engine::HttpResponse& response = state->response;
        if (!response.Ok()) {
            failed = true;
            error = {"[PerformGetRequestCoroutine] Error: " + Describe(response), response.status};
        } else {
            std::string mappingError;
            bool threw = false;
            if (RunSuccess(onSuccess, response.body, mappingError, threw)) {
                // Clears the mark of an earlier attempt; without this, a request that succeeded on
                // its second try would still reach onError below.
                failed = false;
                break;
            }
            if (threw) {
                // The success callback ran: the request is over and is not tried again.
                LogError("[PerformGetRequestCoroutine] the success handler failed for " + PathOf(url));
                co_return;
            }
            // A body that does not map is retried like a failed send. Its status is 0, which tells
            // it apart from an HTTP error.
            failed = true;
            error = {"[PerformGetRequestCoroutine] Error: Failed to parse response: " + mappingError, 0};
        }
        co_await engine::WaitSeconds(kRetryPauseSeconds);
    }
    if (failed) {
        // Each failed attempt overwrites the error, so just the last one is logged and reported.
        LogError(error.message + " (" + PathOf(url) + ", status " + std::to_string(error.status) + ")");
        if (onError) onError(error);
    }
}

engine::Routine WebRequestHelper::PostRoutine(WebRequestHelper self, std::string endpoint, QueryRecord payload,
                                              std::string jsonContent, BodyCallback onSuccess, ErrorCallback onError) {
    const std::string url = self.BuildRequest(endpoint, payload);
    const std::string& credentials = self._credentials;
    const int retries = self._retries;
    for (int attempt = 1; attempt <= retries; ++attempt) {
        engine::HttpRequest request;
        request.method = engine::HttpMethod::Post;
        request.url = url;
        request.body = jsonContent;
        request.contentType = "application/json";
        if (!credentials.empty() && engine::MaySendCredentials(url))
            request.headers.emplace_back("Authorization", "Basic " + credentials);
        auto state = Send(std::move(request));
        engine::WaitUntil completed([state] { return state->done; });
        co_await std::move(completed);
        const engine::HttpResponse& response = state->response;
        if (!response.Ok()) {
            const std::string description = Describe(response);
            // Unlike GET, each failed attempt is logged as it happens, not just the last.
            LogError("[PerformPostRequestCoroutine] WebRequest Error: " + description + " (" + PathOf(url) +
                     ", status " + std::to_string(response.status) + ")");
            // The pause comes only when another attempt is left: with 3 attempts the first two
            // failures wait 2 s each, and the third goes straight to onError.
            if (attempt < retries) {
                co_await engine::WaitSeconds(kRetryPauseSeconds);
                continue;
            }
            if (onError) onError({description, response.status});
            co_return;
        }
        std::string mappingError;
        bool threw = false;
        if (!RunSuccess(onSuccess, response.body, mappingError, threw)) {
            LogError("[PerformPostRequestCoroutine] Failed to parse response (" + PathOf(url) + ")");
            // A handler that threw has already run, so the error callback is not called on top of
            // it; the log line is the only report.
            if (!threw && onError) onError({mappingError, 0});
        }
        co_return;
    }
}

} // namespace platform

/*
 * Sends one HTTP request with retries and reports the end result through a success or a failure
 * callback. A request is created, configured through chained setters and started with Run, which
 * may first wait for the network and then starts Attempt as a routine on the host component or on
 * the kit's hub. Attempt sends the request, waits for the answer and either calls a handler or
 * goes back to Run for another try. The routine and any queued action hold a shared pointer to the
 * request, so callers need not keep it.
 */
#include "kit/net/ZeoWebRequest.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/net/Url.h"
#include "kit/startup/Coroutines.h"
#include "kit/utils/CryptographyHelper.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/utils/EncryptionExt.h"
#include "kit/log/ZeoLogger.h"
#include "kit/net/ZeoNetworking.h"

#include <algorithm>
#include <cctype>

namespace kit {

// The unscrambled default credentials, worked out once by WithAuth() and then shared by all
// requests.
std::string ZeoWebRequest::authName;
std::string ZeoWebRequest::authPass;
bool ZeoWebRequest::_isAuthInited = false;

namespace {

// The request's step lines go to the kit logger (marked sensitive); they carry the path and the
// status only, never a query, a body or the credentials.
void LogLine(const std::string& line) {
    ZeoLogger::Log("ZeoWebRequest: " + line, true);
}

bool IsAuthorization(const std::string& name) {
    static constexpr std::string_view kName = "authorization";
    // The sizes are compared first so that std::equal cannot read past kName. Only the given name
    // is lowered, as kName is already in lower case; "AUTHORIZATION" matches.
    return name.size() == kName.size() && std::equal(name.begin(), name.end(), kName.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Cancels the attempt's HTTP request when the routine ends before it completed (its host was
// destroyed), so nothing is left in flight for a request nobody waits for.
struct PendingAttempt {
    bool done = false;
    engine::HttpResponse response;
};
struct CancelOnExit {
    engine::HttpClient* client = nullptr;
    std::uint64_t id = 0;
    std::shared_ptr<PendingAttempt> pending;
    ~CancelOnExit() {
        // The stored client is compared with the current shared one before it is used, because the
        // client may have been replaced or destroyed while the attempt was waiting. A null client
        // means nothing was sent, so there is nothing to cancel.
        if (client && !pending->done && engine::HttpClient::Shared() == client) client->Cancel(id);
    }
};

} // namespace

ZeoWebRequest::Ptr ZeoWebRequest::Create(std::string url, SuccessCallback onSuccess, FailCallback onFail) {
    // The request has to be owned by a shared pointer from the start, since the setters and Run
    // call shared_from_this.
    Ptr request(new ZeoWebRequest());
    request->_url = std::move(url);
    request->_callback = std::move(onSuccess);
    request->_onFail = std::move(onFail);
    return request;
}

ZeoWebRequest::Ptr ZeoWebRequest::SetOptions(int maxTryCount, int timeout, bool isWaitInternet, engine::Component* host,
                                             bool isWaitThrottledConnection) {
    maxTryCounter = maxTryCount;
    _timeout = timeout;
    _isWaitInternet = isWaitInternet;
    // Remembers that a host was given. Later an empty _host alone could not tell a destroyed host,
    // where the request is dropped, from no host at all, where the hub runs it.
    _hasHost = host != nullptr;
    _host = engine::ObjectRef<engine::Component>(host);
    _isTryAgainThrottledConnection = isWaitThrottledConnection;
    return shared_from_this();
}

ZeoWebRequest::Ptr ZeoWebRequest::SetRequestHeaders(engine::HttpHeaders headers) {
    // Replaces any headers set earlier rather than adding to them.
    _addRequestHeaders = std::move(headers);
    return shared_from_this();
}

ZeoWebRequest::Ptr ZeoWebRequest::WithAuth(std::string username, std::string password) {
    _username = std::move(username);
    _password = std::move(password);
    return shared_from_this();
}

ZeoWebRequest::Ptr ZeoWebRequest::WithAuth() {
    // When unscrambling fails, the values become empty strings and the flag is still set, so the
    // error is logged once and not for each request. BuildRequest adds no Authorization header for
    // an empty name or password.
    if (!_isAuthInited) {
        DeploymentSecrets secrets = DeploymentSecrets::Current();
        auto name = CryptographyHelper::UselessDecode(secrets.authName, secrets.scramblerKey);
        auto pass = CryptographyHelper::UselessDecode(secrets.authPass, secrets.scramblerKey);
        if (!name || !pass) engine::Log::Error("[ZeoWebRequest] the stored credentials cannot be unscrambled");
        authName = name.value_or("");
        authPass = pass.value_or("");
        _isAuthInited = true;
    }
    return WithAuth(authName, authPass);
}

ZeoWebRequest::Ptr ZeoWebRequest::Post(std::string body, std::string contentType) {
    _isPost = true;
    _dataPost = std::move(body);
    _postContentType = std::move(contentType);
    return shared_from_this();
}

ZeoWebRequest::Ptr ZeoWebRequest::Run() {
    Ptr self = shared_from_this();
    // The queued action calls Run again, so reachability and the host are tested afresh when its
    // turn comes. Retries come through here too and wait for the network in the same way.
    if (_isWaitInternet && !ZeoNetworking::isInternetConnectionAvailable()) {
        ZeoNetworking::WaitInternetConnection([self] { self->Run(); });
        return self;
    }
    engine::Component* host = nullptr;
    if (_hasHost) {
        host = _host.Get();
        if (!host) {
            // The object that was to run the request is gone, and its routines with it.
            LogLine("host destroyed, request dropped: " + engine::UrlForLog(_url));
            return self;
        }
    }
    if (host) {
        // Run as the host's routine, so the attempt ends with the host; CancelOnExit then cancels
        // what is still in flight.
        host->StartRoutine(Attempt(self));
    } else if (engine::Engine::Current()) {
        // On the kit's hub, so the attempts survive scene changes.
        Coroutines::StartRoutine(Attempt(self));
    } else {
        engine::Log::Error("[ZeoWebRequest] no engine to run the request: " + engine::UrlForLog(_url));
    }
    return self;
}

engine::HttpRequest ZeoWebRequest::BuildRequest() const {
    engine::HttpRequest rq;
    rq.method = _isPost ? engine::HttpMethod::Post : engine::HttpMethod::Get;
    rq.url = _url;
    // One decision covers both the built Basic header and an Authorization header among the extra
    // ones, so credentials are kept off a URL that may not carry them whichever way they were
    // supplied.
    const bool mayAuthorize = engine::MaySendCredentials(_url);
    if (!_username.empty() && !_password.empty()) {
        if (mayAuthorize) {
            std::string pair = ToAsciiBytes(_username + ":" + _password);
            rq.headers.emplace_back("Authorization", "Basic " + engine::Base64Encode(engine::AsBytes(pair)));
        } else {
            LogLine("credentials withheld: neither https nor a loopback host: " + engine::UrlForLog(_url));
        }
    }
    if (_isPost) {
        rq.body = _dataPost;
        rq.contentType = _postContentType;
    }
    for (const auto& header : _addRequestHeaders) {
        if (IsAuthorization(header.first) && !mayAuthorize) continue;
        rq.headers.push_back(header);
    }
    rq.connectTimeout = kConnectTimeout;
    // A negative timeout is raised to 0 before it becomes a duration.
    rq.timeout = std::chrono::seconds(std::max(0, _timeout));
    return rq;
}

// Makes one try and decides what follows. The counter goes up at the start, so with a maximum of 3
// the first and second failures lead to a retry and the third to the failure handler. The self
// parameter lives in the routine and keeps the request alive across its waits.
engine::Routine ZeoWebRequest::Attempt(Ptr self) {
    ++self->tryCounter;
    const std::string where = engine::UrlForLog(self->_url);
    LogLine("attempt " + std::to_string(self->tryCounter) + ": " + where + (self->_isPost ? " (POST)" : "") +
            (self->_addRequestHeaders.empty() ? "" : " (extra headers)"));

    auto pending = std::make_shared<PendingAttempt>();
    CancelOnExit guard;
    // Set before the client, because the guard's destructor reads pending whenever a client is
    // present.
    guard.pending = pending;
    if (engine::HttpClient* client = engine::HttpClient::Shared()) {
        guard.client = client;
        guard.id = client->Send(self->BuildRequest(), [pending](engine::HttpResponse r) {
            pending->response = std::move(r);
            pending->done = true;
        });
    } else {
        // Recorded as an already completed response, so a missing client takes the same failure
        // and retry path as a network error.
        pending->response.error = "no HTTP client";
        pending->done = true;
    }
    // A named wait: g++ 12 destroys the temporaries of a co_await operand twice (scripts/lint.py).
    engine::WaitUntil attemptDone([pending] { return pending->done; });
    co_await std::move(attemptDone);

    // The reference stays valid across the waits below because this routine keeps pending alive.
    const engine::HttpResponse& r = pending->response;
    const std::string status = std::to_string(r.status);
    if (r.Ok()) {
        LogLine("Data retrieved OK: " + status + " - " + where);
        // An exception from the handler is logged and goes no further. The request itself
        // succeeded, so it is neither retried nor reported to the failure handler.
        try {
            if (self->_callback) self->_callback(r.body);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[ZeoWebRequest] success handler failed: ") + e.what());
        } catch (...) {
            engine::Log::Error("[ZeoWebRequest] success handler failed");
        }
        co_return;
    }
    if (r.result == engine::HttpResult::ProtocolError)
        LogLine("Server Error: " + status + " - " + r.error);
    else
        LogLine("Client Error " + status + " - " + r.error);

    // Status 0 means no HTTP status came back. With the option set, the count is taken back after
    // the wait, so such a failure uses up no try: a first attempt goes from 1 back to 0 and runs
    // again as attempt 1, 5.5 seconds later with the ordinary retry delay.
    if (r.status == 0 && self->_isTryAgainThrottledConnection) {
        LogLine("Connection is throttled, try again in 5 sec, no increment fail counter");
        co_await engine::WaitSeconds(5);
        --self->tryCounter;
    } else if (r.status == 400 || r.status == 404) {
        // Sending the same request again would not change a 400 or 404, so the counter is set to
        // its maximum and the test below goes straight to the failure handler.
        self->tryCounter = self->maxTryCounter;
        LogLine("No sense to retry - Error " + status + ": " + r.error);
    }

    if (self->tryCounter < self->maxTryCounter) {
        LogLine("Retry " + std::to_string(self->tryCounter + 1) + " in 0.5 sec...");
        co_await engine::WaitSeconds(0.5);
        // Starts a new routine for the next try, and this one then ends. Its guard cancels
        // nothing, since its own request has completed.
        self->Run();
    } else if (self->_onFail) {
        try {
            self->_onFail();
        } catch (...) {
            engine::Log::Error("[ZeoWebRequest] failure handler failed");
        }
    }
}

} // namespace kit

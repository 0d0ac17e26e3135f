#pragma once

// The kit's HTTP request: a fluent one-shot object built with a URL and two callbacks, optionally
// given attempts, a time-out, Basic credentials, extra headers and a raw POST body, then run as a
// routine. Failed attempts are retried after 0.5 s of game time; 400 and 404 end the retries at
// once; a status 0 with throttle handling on waits 5 s more and does not count. Exactly one of the
// callbacks runs, at most once (an onSuccess that throws ends the request without onFail).
//
// Credentials go only to https URLs or http URLs on the loopback; elsewhere they are withheld.
// Every attempt has a connect time-out. Log lines carry the URL's path and the status, never a
// query, a body or the credentials.

#include "engine/core/Object.h"
#include "engine/net/HttpClient.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

class ZeoWebRequest : public std::enable_shared_from_this<ZeoWebRequest> {
public:
    using Ptr = std::shared_ptr<ZeoWebRequest>;
    using SuccessCallback = std::function<void(const std::string& body)>;
    using FailCallback = std::function<void()>;

    // 5 attempts, no time-out, GET, no credentials, no extra headers, no throttle handling.
    static Ptr Create(std::string url, SuccessCallback onSuccess, FailCallback onFail);

    // host: the component whose routines run the attempts (they stop with it); null: the kit's hub.
    Ptr SetOptions(int maxTryCount, int timeout, bool isWaitInternet, engine::Component* host,
                   bool isWaitThrottledConnection);
    // Applied in order after the credentials; a header named again replaces the earlier one.
    Ptr SetRequestHeaders(engine::HttpHeaders headers);
    Ptr WithAuth(std::string username, std::string password);
    // The deployment's built-in credentials (unscrambled once per process).
    Ptr WithAuth();
    Ptr Post(std::string body, std::string contentType);
    Ptr Run();

    int maxTryCounter = 5;
    int tryCounter = 0;

    // Connect time-out of every attempt.
    static constexpr std::chrono::seconds kConnectTimeout{10};

private:
    ZeoWebRequest() = default;
    static engine::Routine Attempt(Ptr self);
    engine::HttpRequest BuildRequest() const;

    std::string _url;
    SuccessCallback _callback;
    FailCallback _onFail;
    bool _hasHost = false;
    engine::ObjectRef<engine::Component> _host;
    bool _isWaitInternet = false;
    int _timeout = 0;
    bool _isPost = false;
    std::string _dataPost;
    std::string _postContentType;
    bool _isTryAgainThrottledConnection = false;
    std::string _username;
    std::string _password;
    engine::HttpHeaders _addRequestHeaders;

    static std::string authName;
    static std::string authPass;
    static bool _isAuthInited;
};

} // namespace kit

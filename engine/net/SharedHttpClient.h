#pragma once

// Owns the process-wide HTTP client for the lifetime of an engine: completions are posted to that
// engine's main-thread queue and so run in its frame loop. Create it after the engine and destroy
// it before (the app does this at start-up; tests make one per test).

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace engine {

class SharedHttpClient {
public:
    explicit SharedHttpClient(Engine& engine)
        : _client([queue = &engine.Queue()](std::function<void()> fn) { queue->Post(std::move(fn)); }) {
        HttpClient::SetShared(&_client);
    }
    ~SharedHttpClient() {
        if (HttpClient::Shared() == &_client) HttpClient::SetShared(nullptr);
    }
    SharedHttpClient(const SharedHttpClient&) = delete;
    SharedHttpClient& operator=(const SharedHttpClient&) = delete;
    HttpClient& Client() { return _client; }

private:
    HttpClient _client;
};

} // namespace engine

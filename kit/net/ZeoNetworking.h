#pragma once

// Static network helpers: the device's reachability, one shared queue of actions that wait for
// it, and a few blocking download helpers (kit utilities nothing else calls).

#include "engine/net/HttpClient.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class ConditionWaitActionQueue;

class ZeoNetworking {
public:
    static constexpr const char* USER_AGENT =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/114.0.0.0 "
        "Safari/537.36";
    static constexpr float WAIT_DELAY = 5.0f;

    // True unless the device reports the network as not reachable; no probe is made.
    static bool isInternetConnectionAvailable();
    // Runs the action at once when reachable; otherwise queues it on the shared queue, polled every
    // WAIT_DELAY seconds and re-tested before each queued action.
    static void WaitInternetConnection(std::function<void()> action);

    // Blocking helpers (never on the main thread: they wait for the network). They fail with no
    // value instead of throwing; `error` then holds the reason.
    static std::optional<std::string> GetWWW(const std::string& uri, std::string* error = nullptr);
    // The same GET without blocking; the callback runs on the HTTP worker thread, not the main one,
    // with no value on failure.
    static void GetWWWAsync(const std::string& uri, std::function<void(std::optional<std::string>)> callback);
    // Replaces the file at `path` (inside the data folder only) with the body of a GET.
    static bool SaveLinkToFile(const std::string& uri, const std::filesystem::path& path, std::string* error = nullptr);
    static engine::HttpResponse Download(const std::string& uri);
    static std::optional<std::string> DownloadString(const std::string& uri);
    static std::optional<std::vector<std::uint8_t>> DownloadBytes(const std::string& uri);

private:
    static ConditionWaitActionQueue& WaitQueue();
};

// The HTTP client of the blocking helpers and the file downloader: its completions run on its own
// worker thread, so waiting for one never depends on the main thread's queue being drained.
engine::HttpClient& WorkerThreadHttpClient();

// Forwards to ZeoNetworking.
class NetworkManager {
public:
    static bool isInternetConnectionAvailable() { return ZeoNetworking::isInternetConnectionAvailable(); }
    static void WaitInternetConnection(std::function<void()> action) {
        ZeoNetworking::WaitInternetConnection(std::move(action));
    }
};

} // namespace kit

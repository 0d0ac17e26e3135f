#pragma once

// A settings record of the "Configs" asset (see ConfigScriptable.h).

#include "engine/net/HttpClient.h"
#include "kit/settings/ConfigScriptable.h"

#include <cstdint>

namespace kit {

// The limits every HTTP request gets unless it sets its own: a total time-out, a low-speed limit
// (fewer bytes a second than this on average over the window fails the request) and the largest
// reply body, counted after decompression. Downloads into files may ask for more.
struct HttpClientSettings : SerializableSettings<HttpClientSettings> {
    static constexpr const char* kConfigMember = "httpClientSettings";
    int requestTimeoutSeconds = 60;
    int lowSpeedWindowSeconds = 30;
    int lowSpeedBytesPerSecond = 64;
    std::int64_t maxReplyBytes = 8 * 1024 * 1024;
    std::int64_t maxDownloadBytes = 256 * 1024 * 1024;

    engine::HttpLimits Limits() const {
        engine::HttpLimits limits;
        if (requestTimeoutSeconds > 0) limits.timeout = std::chrono::seconds(requestTimeoutSeconds);
        if (lowSpeedWindowSeconds > 0) limits.stallTimeout = std::chrono::seconds(lowSpeedWindowSeconds);
        if (lowSpeedBytesPerSecond > 0) limits.minBytesPerSecond = lowSpeedBytesPerSecond;
        if (maxReplyBytes > 0) limits.maxBodyBytes = maxReplyBytes;
        return limits;
    }
};
TX_JSON_RECORD(HttpClientSettings, requestTimeoutSeconds, lowSpeedWindowSeconds, lowSpeedBytesPerSecond, maxReplyBytes,
               maxDownloadBytes)

} // namespace kit

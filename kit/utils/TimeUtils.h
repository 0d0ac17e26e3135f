#pragma once

// Durations between time stamps, their comparison, and a tracker of elapsed time.

#include "engine/device/WallClock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kit {

// A span of time in ticks of 100 ns, the resolution of round-trip time stamps.
using Duration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

class TimeUtils {
public:
    // The instant of a round-trip (ISO 8601) time stamp: "2026-12-27T15:30:00.1234567Z", with an
    // offset ("+02:00") or without a zone (then local time); nullopt when it does not parse.
    static std::optional<engine::WallClock::TimePoint> ParseRoundTrip(std::string_view timestamp);

    // to - from; nullopt when either does not parse.
    static std::optional<Duration> GetDuration(std::string_view fromTimestamp, std::string_view toTimestamp);
    // to - from; nullopt when either is empty (logged), does not parse, or from is later than to.
    static std::optional<Duration> GetDurationSafe(std::string_view fromTimestamp, std::string_view toTimestamp);
};

class DurationComparer {
public:
    // -1, 0 or 1 as the first is shorter than, equal to or longer than the second.
    static int CompareDurations(Duration duration1, Duration duration2) {
        return duration1 < duration2 ? -1 : duration1 > duration2 ? 1 : 0;
    }
};

class ElapsedTimeTracker {
public:
    ElapsedTimeTracker() { Start(); }
    void Start() { _startTime = engine::WallClock::UtcNow(); }
    Duration GetElapsedTime() const {
        return std::chrono::duration_cast<Duration>(engine::WallClock::UtcNow() - _startTime);
    }

private:
    engine::WallClock::TimePoint _startTime;
};

} // namespace kit

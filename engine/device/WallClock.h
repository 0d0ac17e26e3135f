#pragma once

// The device's calendar clock: the current UTC time and the local time zone. The engine's frame
// clock never reads the system time, but reminders, the rate-us delay and time stamps need the
// calendar; tests fix this clock and the zone offset so they never depend on when they run.

#include <chrono>
#include <optional>
#include <string>

namespace engine {

struct LocalDateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
};

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint UtcNow();
    // The calendar fields of a time point in the device's time zone.
    static LocalDateTime ToLocal(TimePoint time);
    // The time point of local calendar fields (the inverse of ToLocal).
    static TimePoint FromLocal(const LocalDateTime& local);

    // Tests: a fixed "now" that only moves when advanced (nullopt returns to the system clock).
    static void SetFixedNow(std::optional<TimePoint> now);
    static void Advance(std::chrono::seconds by);
    // Tests: a fixed zone offset from UTC instead of the system's zone (nullopt: the system's).
    static void SetZoneOffset(std::optional<std::chrono::minutes> offset);

    // A UTC time point from calendar fields, and ISO 8601 text ("2026-12-27T15:30:00Z").
    static TimePoint FromUtc(const LocalDateTime& utc);
    static LocalDateTime ToUtc(TimePoint time);
    static std::string ToIso8601(TimePoint time);
};

} // namespace engine

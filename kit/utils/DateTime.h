#pragma once

#include <compare>
#include <cstdint>

namespace kit {

enum class DateTimeKind {
    Unspecified,
    Utc,
    Local
};

// A calendar instant counted in ticks of 100 ns since 0001-01-01 00:00, the form in which
// date-times are stored in the preferences.
struct DateTime {
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    // Ticks at 1970-01-01 00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    std::int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;

    static DateTime UtcNow();
    static constexpr DateTime MinValue() { return {}; }
    static constexpr DateTime FromTicks(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified) {
        return {ticks, kind};
    }
    static constexpr DateTime FromUnixSeconds(double seconds, DateTimeKind kind = DateTimeKind::Utc) {
        return {UnixEpochTicks + static_cast<std::int64_t>(seconds * TicksPerSecond), kind};
    }
    constexpr double ToUnixSeconds() const { return static_cast<double>(Ticks - UnixEpochTicks) / TicksPerSecond; }

    // Like the platform's date-time: equality and order look at the ticks only.
    friend constexpr bool operator==(const DateTime& a, const DateTime& b) { return a.Ticks == b.Ticks; }
    friend constexpr auto operator<=>(const DateTime& a, const DateTime& b) { return a.Ticks <=> b.Ticks; }
};

} // namespace kit

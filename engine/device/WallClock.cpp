/*
 * Answers what time it is and converts between time points, calendar fields and text, with two
 * overrides that replace the system's clock and zone. The overrides are shared by all threads, so
 * they are read and written under one mutex. UTC conversions, and local ones while a zone offset
 * is set, use the integer calendar arithmetic below; without an offset, local conversions go
 * through the C library. Calendar fields hold whole seconds, so a round trip through them drops
 * the fraction.
 */
#include "engine/device/WallClock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

std::mutex g_mutex;
std::optional<WallClock::TimePoint> g_fixedNow;
std::optional<std::chrono::minutes> g_zoneOffset;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm), so conversions do
// not depend on the C library's idea of the time zone.
long long DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

LocalDateTime FromSeconds(long long seconds) {
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // C++ division rounds toward zero, so times before 1970 need a borrow: -1 gives days 0 and
    // rest -1, corrected to day -1 and 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    LocalDateTime out;
    // January and February belong to the March-based year before, so they get the year added back.
    out.year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

long long ToSeconds(const LocalDateTime& t) {
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
           t.hour * 3600LL + t.minute * 60LL + t.second;
}

long long SecondsOf(WallClock::TimePoint time) {
    // Floor, not a cast: half a second before 1970 must give -1, where truncation would give 0.
    return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

} // namespace

WallClock::TimePoint WallClock::UtcNow() {
    std::lock_guard lock(g_mutex);
    if (g_fixedNow) return *g_fixedNow;
    return std::chrono::system_clock::now();
}

LocalDateTime WallClock::ToLocal(TimePoint time) {
    std::optional<std::chrono::minutes> offset;
    {
        std::lock_guard lock(g_mutex);
        offset = g_zoneOffset;
    }
    // The offset is added before splitting into fields: +120 minutes moves the clock 7200 seconds
    // forward. FromLocal subtracts the same amount.
    if (offset) return FromSeconds(SecondsOf(time) + offset->count() * 60);
    const std::time_t seconds = static_cast<std::time_t>(SecondsOf(time));
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

WallClock::TimePoint WallClock::FromLocal(const LocalDateTime& local) {
    std::optional<std::chrono::minutes> offset;
    {
        std::lock_guard lock(g_mutex);
        offset = g_zoneOffset;
    }
    if (offset) return TimePoint(std::chrono::seconds(ToSeconds(local) - offset->count() * 60));
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative value makes mktime work out from the zone's rules whether daylight saving time
    // applies; 0 would claim standard time.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

void WallClock::SetFixedNow(std::optional<TimePoint> now) {
    std::lock_guard lock(g_mutex);
    g_fixedNow = now;
}

void WallClock::Advance(std::chrono::seconds by) {
    std::lock_guard lock(g_mutex);
    // Does nothing while the system clock is in use.
    if (g_fixedNow) *g_fixedNow += by;
}

void WallClock::SetZoneOffset(std::optional<std::chrono::minutes> offset) {
    std::lock_guard lock(g_mutex);
    g_zoneOffset = offset;
}

WallClock::TimePoint WallClock::FromUtc(const LocalDateTime& utc) {
    return TimePoint(std::chrono::seconds(ToSeconds(utc)));
}

LocalDateTime WallClock::ToUtc(TimePoint time) {
    return FromSeconds(SecondsOf(time));
}

std::string WallClock::ToIso8601(TimePoint time) {
    const LocalDateTime t = ToUtc(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

} // namespace engine

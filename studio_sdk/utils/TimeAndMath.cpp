/*
 * Turns ISO 8601 stamps into UTC milliseconds and subtracts them, writes second counts as clock
 * text, and evaluates a power formula. Both duration methods share one parser that reads
 * fixed-width fields from left to right; a field that does not fit ends it with no value. Nothing
 * here keeps state between calls.
 */
#include "studio_sdk/utils/TimeAndMath.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/json/Json.h"

namespace norrel {

namespace {

// Reads exactly count digits and leaves out untouched on failure. The length test comes first, so
// callers may pass a position past the end.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

// Milliseconds since the epoch of an ISO 8601 stamp: date, "T" or a space, time, optional fraction,
// optional "Z" or offset.
std::optional<long long> ParseIso(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    engine::LocalDateTime parts;
    // The year alone proves only four characters, so the length test must come before text[4] and
    // text[7] are read.
    if (!Digits(text, 0, 4, parts.year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !Digits(text, 5, 2, parts.month) || !Digits(text, 8, 2, parts.day))
        return std::nullopt;
    if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > 31) return std::nullopt;
    std::size_t at = 10;
    long long millis = 0;
    int offsetMinutes = 0;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
        if (!Digits(text, at + 1, 2, parts.hour) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !Digits(text, at + 4, 2, parts.minute))
            return std::nullopt;
        // Skips six characters such as "T10:00", from index 10 to 16; seconds are optional from
        // here.
        at += 6;
        if (at < text.size() && text[at] == ':') {
            if (!Digits(text, at + 1, 2, parts.second)) return std::nullopt;
            at += 3;
        }
        if (at < text.size() && text[at] == '.') {
            ++at;
            // The weights run 100, 10, 1, then 0, so ".1234" adds 100 + 20 + 3 = 123 ms and later
            // digits are consumed without effect.
            long long scale = 100;
            std::size_t start = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                millis += (text[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == start) return std::nullopt;
        }
        if (parts.hour > 23 || parts.minute > 59 || parts.second > 60) return std::nullopt;
        if (at < text.size()) {
            char zone = text[at];
            if ((zone == 'Z' || zone == 'z') && at + 1 == text.size()) {
                at += 1;
            } else if (zone == '+' || zone == '-') {
                // Takes "+02", "+0200" and "+02:00"; text left over after the minutes fails the
                // end test below.
                int h = 0, m = 0;
                if (!Digits(text, at + 1, 2, h)) return std::nullopt;
                std::size_t next = at + 3;
                if (next < text.size() && text[next] == ':') ++next;
                if (next < text.size() && !Digits(text, next, 2, m)) return std::nullopt;
                if (next < text.size()) next += 2;
                if (next != text.size()) return std::nullopt;
                offsetMinutes = (h * 60 + m) * (zone == '-' ? -1 : 1);
                at = next;
            } else {
                return std::nullopt;
            }
        }
    }
    auto point = engine::WallClock::FromUtc(parts);
    long long base = std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count();
    // Subtracting the offset leads to UTC: 10:00 at +02:00 has offsetMinutes 120 and becomes
    // 08:00.
    return base + millis - offsetMinutes * 60LL * 1000LL;
}

std::string Two(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", value);
    return text;
}

} // namespace

std::optional<Duration> TimeUtils::GetDuration(std::string_view fromTimestamp, std::string_view toTimestamp) {
    auto from = ParseIso(fromTimestamp);
    auto to = ParseIso(toTimestamp);
    if (!from || !to) return std::nullopt;
    return Duration(*to - *from);
}

std::optional<Duration> TimeUtils::GetDurationSafe(std::string_view fromTimestamp, std::string_view toTimestamp) {
    if (fromTimestamp.empty() || toTimestamp.empty()) {
        std::printf("Error: One or both timestamps are null or empty.\n");
        std::fflush(stdout);
        return std::nullopt;
    }
    auto span = GetDuration(fromTimestamp, toTimestamp);
    // Equal stamps pass and give a zero duration.
    if (!span || span->count() < 0) return std::nullopt;
    return span;
}

std::string TimeUtils::FormatHHMMSS(long long totalSeconds) {
    long long hours = totalSeconds / 3600;
    // Total minutes are cut to the part within the hour: 3725 gives hours 1, minutes 62 % 60 = 2
    // and seconds 5, so "01:02:05".
    long long minutes = (totalSeconds / 60) % 60;
    long long seconds = totalSeconds % 60;
    return Two(hours) + ":" + Two(minutes) + ":" + Two(seconds);
}

std::string TimeUtils::FormatHHMMSS(Duration span) {
    return FormatHHMMSS(std::chrono::duration_cast<std::chrono::seconds>(span).count());
}

std::string TimeUtils::FormatCompact(long long totalSeconds) {
    // 3599 gives "59:59", while 3600 already gives "01:00:00".
    if (totalSeconds < 3600 && totalSeconds > -3600)
        return Two((totalSeconds / 60) % 60) + ":" + Two(totalSeconds % 60);
    return FormatHHMMSS(totalSeconds);
}

std::optional<FormulaCoefs> FormulaCoefs::FromJson(std::string_view json) {
    const auto parsed = engine::ParseJson(json, "the formula coefficients");
    if (!parsed || !parsed->is_object()) return std::nullopt;
    FormulaCoefs coefs;
    auto read = [&](const char* name, float& field) {
        auto it = parsed->find(name);
        // A field that is not a number is treated like a missing one and keeps its 0.
        if (it != parsed->end() && it->is_number()) field = it->get<float>();
    };
    read("a", coefs.a);
    read("b", coefs.b);
    read("c", coefs.c);
    read("d", coefs.d);
    return coefs;
}

int FormulaCalculator::Calculate(float x) const {
    float base = _a * x + _b;
    double value = std::pow(static_cast<double>(base), static_cast<double>(_c)) + static_cast<double>(_d);
    // Must precede the cast, which is undefined for NaN or a value that does not fit an int; pow
    // gives NaN for a negative base with a fractional exponent. The lower bound lies one below the
    // smallest int because truncation brings -2147483648.5 back into range.
    if (!std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0) return 0;
    return static_cast<int>(std::trunc(value));
}

} // namespace norrel

/*
 * Turns time stamps into instants and subtracts them. ParseRoundTrip walks the text once, left to
 * right, with a Reader: date, optional time, optional zone, then the end of the text. GetDuration
 * may give a negative span; GetDurationSafe builds on it and filters that out.
 */
#include "kit/utils/TimeUtils.h"

#include "engine/core/Log.h"

#include <cctype>

namespace kit {
namespace {

// A cursor over the text. A failed Number or Fraction may already have moved it, so the parser
// gives up at the first failure instead of trying another form. It holds only a view: the text
// must outlive it.
class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}
    bool AtEnd() const { return _pos == _text.size(); }
    bool Peek(char c) const { return _pos < _text.size() && _text[_pos] == c; }
    bool Take(char c) {
        if (!Peek(c)) return false;
        ++_pos;
        return true;
    }
    // Exactly `digits` decimal digits.
    bool Number(int digits, int& out) {
        out = 0;
        for (int i = 0; i < digits; ++i) {
            // The cast matters: isdigit is undefined for a negative char.
            if (_pos >= _text.size() || !std::isdigit(static_cast<unsigned char>(_text[_pos]))) return false;
            out = out * 10 + (_text[_pos++] - '0');
        }
        return true;
    }
    // 1 to 7 digits of a fraction of a second, as ticks of 100 ns.
    bool Fraction(std::int64_t& ticks) {
        ticks = 0;
        int count = 0;
        while (_pos < _text.size() && std::isdigit(static_cast<unsigned char>(_text[_pos]))) {
            // An eighth digit fails the parse rather than being rounded away.
            if (count == 7) return false;
            ticks = ticks * 10 + (_text[_pos++] - '0');
            ++count;
        }
        if (count == 0) return false;
        // Pads to seven digits: ".5" reads as 5 and becomes 5000000 ticks, half a second.
        for (; count < 7; ++count) ticks *= 10;
        return true;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must be 1 to 12 on entry.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

} // namespace

std::optional<engine::WallClock::TimePoint> TimeUtils::ParseRoundTrip(std::string_view timestamp) {
    Reader r(timestamp);
    engine::LocalDateTime t;
    if (!r.Number(4, t.year) || !r.Take('-') || !r.Number(2, t.month) || !r.Take('-') || !r.Number(2, t.day))
        return std::nullopt;
    // The order counts: the month is checked before DaysIn uses it.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month)) return std::nullopt;
    std::int64_t fraction = 0;
    // A date alone is accepted, and a zone may follow it directly. Seconds are optional too, but a
    // fraction needs them.
    if (r.Take('T') || r.Take(' ')) {
        if (!r.Number(2, t.hour) || !r.Take(':') || !r.Number(2, t.minute)) return std::nullopt;
        if (r.Take(':')) {
            if (!r.Number(2, t.second)) return std::nullopt;
            if (r.Take('.') && !r.Fraction(fraction)) return std::nullopt;
        }
        if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    }
    engine::WallClock::TimePoint instant;
    if (r.Take('Z')) {
        instant = engine::WallClock::FromUtc(t);
    } else if (r.Peek('+') || r.Peek('-')) {
        // Peek has already seen a sign, so when '+' is not taken it must be '-', which the comma
        // expression consumes.
        const int sign = r.Take('+') ? 1 : (r.Take('-'), -1);
        int hours = 0;
        int minutes = 0;
        if (!r.Number(2, hours)) return std::nullopt;
        // The colon is optional: "+0200" reads like "+02:00".
        r.Take(':');
        if (!r.Number(2, minutes) || hours > 14 || minutes > 59) return std::nullopt;
        // A zone ahead of UTC shows a later clock, so its offset is subtracted: 15:30+02:00 is
        // 13:30 UTC.
        instant = engine::WallClock::FromUtc(t) - std::chrono::minutes(sign * (hours * 60 + minutes));
    } else {
        instant = engine::WallClock::FromLocal(t);
    }
    // Anything left over, such as a trailing space, makes the whole stamp invalid.
    if (!r.AtEnd()) return std::nullopt;
    return instant + std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(Duration(fraction));
}

std::optional<Duration> TimeUtils::GetDuration(std::string_view fromTimestamp, std::string_view toTimestamp) {
    const auto from = ParseRoundTrip(fromTimestamp);
    const auto to = ParseRoundTrip(toTimestamp);
    if (!from || !to) return std::nullopt;
    return std::chrono::duration_cast<Duration>(*to - *from);
}

std::optional<Duration> TimeUtils::GetDurationSafe(std::string_view fromTimestamp, std::string_view toTimestamp) {
    if (fromTimestamp.empty() || toTimestamp.empty()) {
        engine::Log::Info("Error: One or both timestamps are null or empty.");
        return std::nullopt;
    }
    const auto duration = GetDuration(fromTimestamp, toTimestamp);
    // Two equal stamps give a zero duration, which is a valid result.
    if (!duration || *duration < Duration::zero()) return std::nullopt;
    return duration;
}

} // namespace kit

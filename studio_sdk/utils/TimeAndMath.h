#pragma once

// Durations between ISO 8601 time stamps, clock texts, an elapsed-time timer, one power formula and
// the quaternion / four-vector conversion.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/WallClock.h"

namespace norrel {

using Duration = std::chrono::milliseconds;

class TimeUtils {
public:
    // to - from for two ISO 8601 time stamps ("2026-12-27T10:00:00Z", "+02:00" offsets, fractions;
    // a stamp without a zone is taken as written). No value when either does not parse.
    static std::optional<Duration> GetDuration(std::string_view fromTimestamp, std::string_view toTimestamp);
    // The same, and no value when either is empty (with a line on standard output) or when from is
    // later than to.
    static std::optional<Duration> GetDurationSafe(std::string_view fromTimestamp, std::string_view toTimestamp);
    // "HH:MM:SS", hours truncated toward zero and as wide as they need.
    static std::string FormatHHMMSS(long long totalSeconds);
    static std::string FormatHHMMSS(Duration span);
    // "MM:SS" under one hour, else FormatHHMMSS.
    static std::string FormatCompact(long long totalSeconds);
};

class DurationComparer {
public:
    static int CompareDurations(Duration first, Duration second) {
        return first < second ? -1 : (first > second ? 1 : 0);
    }
};

// Time since it was started, on the device's calendar clock (UTC).
class ElapsedTimer {
public:
    ElapsedTimer() { Start(); }
    void Start() { startTime = engine::WallClock::UtcNow(); }
    Duration GetElapsedTime() const {
        return std::chrono::duration_cast<Duration>(engine::WallClock::UtcNow() - startTime);
    }

    engine::WallClock::TimePoint startTime;
};

struct FormulaCoefs {
    float a = 0, b = 0, c = 0, d = 0;
    float A() const { return a; }
    float B() const { return b; }
    float C() const { return c; }
    float D() const { return d; }
    // Fields "a", "b", "c", "d"; missing ones stay 0, text that is no JSON object gives no value.
    static std::optional<FormulaCoefs> FromJson(std::string_view json);
};

// (a·x + b)^c + d, truncated toward zero to a 32-bit integer. A result that is not a finite number
// or lies outside the integer range gives 0.
class FormulaCalculator {
public:
    explicit FormulaCalculator(float a = 0, float b = 0, float c = 0, float d = 0) : _a(a), _b(b), _c(c), _d(d) {}
    explicit FormulaCalculator(const FormulaCoefs& coefs) : FormulaCalculator(coefs.a, coefs.b, coefs.c, coefs.d) {}
    int Calculate(float x) const;

private:
    float _a, _b, _c, _d;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};
inline Vector4 ToVector4(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion ToQuaternion(const Vector4& v) {
    return {v.x, v.y, v.z, v.w};
}

} // namespace norrel

/*
 * Records vibration requests in a process-wide list instead of moving a motor, each entry tagged
 * with the kind of call that made it. The API level is parsed from a settable system description,
 * and it decides whether effect requests are accepted. Nothing here locks, so calls must not
 * overlap between threads.
 */
#include "engine/device/Vibrator.h"

#include <cstdlib>

namespace engine {
namespace {

constexpr const char* kDefaultDescription = "Android OS 14 / API-34 (desktop stand-in)";

struct State {
    std::string description = kDefaultDescription;
    std::vector<VibrationRecord> record;
};

State& S() {
    static State state;
    return state;
}

} // namespace

VibrationEffect VibrationEffect::CreateOneShot(std::int64_t milliseconds, int amplitude) {
    // The third value is the repeat index; -1 means no repeat, as in Android's own API.
    return {{milliseconds}, {amplitude}, -1, true};
}

VibrationEffect VibrationEffect::CreateWaveform(std::vector<std::int64_t> timings, std::vector<int> amplitudes,
                                                int repeat) {
    return {std::move(timings), std::move(amplitudes), repeat, false};
}

VibrationEffect VibrationEffect::CreateWaveform(std::vector<std::int64_t> timings, int repeat) {
    // Without amplitudes the list stays empty, which keeps this form distinct in the record from
    // one given explicit strengths.
    return {std::move(timings), {}, repeat, false};
}

void Vibrator::Vibrate(std::int64_t milliseconds) {
    S().record.push_back({VibrationRecord::Kind::Duration, {{milliseconds}, {}, -1, false}});
}

void Vibrator::Vibrate(const std::vector<std::int64_t>& timings, int repeat) {
    S().record.push_back({VibrationRecord::Kind::Pattern, {timings, {}, repeat, false}});
}

bool Vibrator::Vibrate(const VibrationEffect& effect) {
    // Effects exist on Android from API level 26. Below that, or with an unknown level of -1, the
    // request is refused and leaves no record; the duration and pattern calls have no such check.
    if (DeviceApiLevel() < 26) return false;
    S().record.push_back({VibrationRecord::Kind::Effect, effect});
    return true;
}

void Vibrator::Cancel() {
    // Cancelling adds an entry of its own and leaves earlier ones, so the record keeps the order
    // of calls.
    S().record.push_back({VibrationRecord::Kind::Cancel, {}});
}

std::string Vibrator::OperatingSystemDescription() {
    return S().description;
}

void Vibrator::SetOperatingSystemDescription(std::string text) {
    S().description = std::move(text);
}

int Vibrator::DeviceApiLevel() {
    const std::string& text = S().description;
    const auto at = text.find("API-");
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    // Parsing starts right after the four characters of "API-" and stops at the first non-digit:
    // "API-34 (desktop" gives 34.
    const long level = std::strtol(text.c_str() + at + 4, &end, 10);
    // When no number follows, strtol leaves end at the start, which gives -1 just as a missing
    // "API-" does.
    return end == text.c_str() + at + 4 ? -1 : static_cast<int>(level);
}

std::vector<VibrationRecord> Vibrator::Recorded() {
    return S().record;
}

void Vibrator::ClearRecord() {
    S().record.clear();
}

void Vibrator::Reset() {
    // Restoring the description also brings the API level back to 34.
    S().description = kDefaultDescription;
    S().record.clear();
}

} // namespace engine

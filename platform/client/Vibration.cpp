/*
 * Plays haptic types as single pulses or timed patterns, choosing the platform call by Android API
 * level. Haptic maps a type to durations and amplitudes, and the helpers below it ask SdkVersion
 * which form to use; they do nothing while the level is unknown. Plain Vibrate and Cancel skip
 * that check. The dummy variant writes log lines instead.
 */
#include "platform/client/Vibration.h"

#include "engine/core/Log.h"
#include "engine/device/Vibrator.h"

#include <cctype>

namespace platform {
namespace {

// Entry i of timings lasts that many milliseconds at entry i of amplitudes, so both lists need the
// same length; amplitude 0 is a pause.
struct Waveform {
    std::vector<std::int64_t> timings;
    std::vector<int> amplitudes;
};

// A weak 20 ms pulse, a 20 ms gap and a full 80 ms pulse, 120 ms in all. The leading 0 matters on
// older systems, where a pattern without amplitudes starts with a pause and then alternates.
const Waveform kSuccess{{0, 20, 20, 80}, {0, 40, 0, 255}};
const Waveform kWarning{{0, 80, 20, 40}, {0, 255, 0, 120}};
const Waveform kFailure{{0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}};
const Waveform kNotice{{0, 20, 60, 40}, {0, 40, 0, 120}};

// Cached level, meaningful only while g_sdkRead is true.
std::optional<int> g_sdkVersion;
bool g_sdkRead = false;

} // namespace

const char* HapticTypeName(HapticTypes type) {
    switch (type) {
    case HapticTypes::Selection:
        return "Selection";
    case HapticTypes::Success:
        return "Success";
    case HapticTypes::Warning:
        return "Warning";
    case HapticTypes::Failure:
        return "Failure";
    case HapticTypes::LightImpact:
        return "LightImpact";
    case HapticTypes::MediumImpact:
        return "MediumImpact";
    case HapticTypes::HeavyImpact:
        return "HeavyImpact";
    case HapticTypes::Notice:
        return "Notice";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "Unknown";
}

// Reads the number after the first dash: "API-33 (x)" gives the piece "33 ", trimmed to 33. No
// dash, a blank piece or any other non-digit in it gives no value.
std::optional<int> VibratorAndroid::ParseApiLevel(const std::string& operatingSystem) {
    const auto dash = operatingSystem.find('-');
    if (dash == std::string::npos) return std::nullopt;
    // At most three characters are taken, so the value cannot exceed 999 or overflow. A dash at
    // the very end yields an empty piece, not an exception.
    std::string piece = operatingSystem.substr(dash + 1, 3);
    std::size_t begin = 0, end = piece.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(piece[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(piece[end - 1]))) --end;
    if (begin == end) return std::nullopt;
    int value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(piece[i]))) return std::nullopt;
        value = value * 10 + (piece[i] - '0');
    }
    return value;
}

std::optional<int> VibratorAndroid::SdkVersion() {
    if (!g_sdkRead) {
        g_sdkVersion = ParseApiLevel(engine::Vibrator::OperatingSystemDescription());
        // Only a successful parse is remembered; after a failure the next call reads the
        // description again.
        g_sdkRead = g_sdkVersion.has_value();
    }
    return g_sdkVersion;
}

void VibratorAndroid::ResetSdkVersion() {
    g_sdkRead = false;
    g_sdkVersion.reset();
}

void VibratorAndroid::OneShot(std::int64_t milliseconds, int amplitude) {
    const auto level = SdkVersion();
    if (!level) return;
    // VibrationEffect exists from API level 26. Below that the amplitude is dropped and only the
    // duration counts.
    if (*level >= 26)
        engine::Vibrator::Vibrate(engine::VibrationEffect::CreateOneShot(milliseconds, amplitude));
    else
        engine::Vibrator::Vibrate(milliseconds);
}

// Below level 26 the timings alone are played, so the rhythm stays but strong and weak pulses feel
// alike. A repeat of -1 plays the pattern once; an index of 0 or more loops from that entry until
// Cancel.
void VibratorAndroid::Waveform(const std::vector<std::int64_t>& timings, const std::vector<int>& amplitudes,
                               int repeat) {
    const auto level = SdkVersion();
    if (!level) return;
    if (*level >= 26)
        engine::Vibrator::Vibrate(engine::VibrationEffect::CreateWaveform(timings, amplitudes, repeat));
    else
        engine::Vibrator::Vibrate(timings, repeat);
}

void VibratorAndroid::VibrateWaveform(const std::vector<std::int64_t>& timings, int repeat) {
    const auto level = SdkVersion();
    if (!level) return;
    if (*level >= 26)
        engine::Vibrator::Vibrate(engine::VibrationEffect::CreateWaveform(timings, repeat));
    else
        engine::Vibrator::Vibrate(timings, repeat);
}

void VibratorAndroid::Haptic(HapticTypes type) {
    switch (type) {
    // Selection shares the light pulse, so the two cannot be told apart by feel.
    case HapticTypes::Selection:
    case HapticTypes::LightImpact:
        OneShot(LightDuration, LightAmplitude);
        break;
    case HapticTypes::MediumImpact:
        OneShot(MediumDuration, MediumAmplitude);
        break;
    case HapticTypes::HeavyImpact:
        OneShot(HeavyDuration, HeavyAmplitude);
        break;
    case HapticTypes::Success:
        Waveform(kSuccess.timings, kSuccess.amplitudes, -1);
        break;
    case HapticTypes::Warning:
        Waveform(kWarning.timings, kWarning.amplitudes, -1);
        break;
    case HapticTypes::Failure:
        Waveform(kFailure.timings, kFailure.amplitudes, -1);
        break;
    case HapticTypes::Notice:
        Waveform(kNotice.timings, kNotice.amplitudes, -1);
        break;
    default:
        break;
    }
}

// Needs no API level, so it still reaches the vibrator when the system description cannot be
// parsed.
void VibratorAndroid::Vibrate(std::int64_t duration) {
    engine::Vibrator::Vibrate(duration);
}

void VibratorAndroid::Cancel() {
    engine::Vibrator::Cancel();
}

void VibratorDummy::Haptic(HapticTypes type) {
    engine::Log::Info(std::string("Bzzzzt! Bzzzzt! Bzzzzt! (as ") + HapticTypeName(type) + " type)");
}

void VibratorDummy::Vibrate(std::int64_t duration) {
    engine::Log::Info("Bzzzzt! (for " + std::to_string(duration) + " ms)");
}

void VibratorDummy::Cancel() {
    engine::Log::Info("Vibration canceled");
}

// Built on the first call and kept until the program ends.
Vibration& Vibration::Instance() {
    static Vibration instance;
    return instance;
}

} // namespace platform

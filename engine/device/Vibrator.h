#pragma once

// The phone's vibrator service. A desktop has no vibration motor, so the stand-in plays nothing and
// records every request in order (tests and the development overlay read the record back). It
// speaks the phone's vocabulary: plain durations and on-off patterns, and, from API level 26 on,
// effects with amplitudes. The API level is read from the device's operating-system description,
// which on a phone reads like "Android OS 14 / API-34 (...)"; the stand-in describes such a phone
// unless told otherwise. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One vibration effect as the phone's VibrationEffect holds it.
struct VibrationEffect {
    std::vector<std::int64_t> timings; // off, on, off, on ... in ms; a one shot holds one duration
    std::vector<int> amplitudes;       // 1..255 per timing (0 for the off parts); empty: default
    int repeat = -1;                   // index to repeat from; -1 plays once
    bool oneShot = false;

    static VibrationEffect CreateOneShot(std::int64_t milliseconds, int amplitude);
    static VibrationEffect CreateWaveform(std::vector<std::int64_t> timings, std::vector<int> amplitudes, int repeat);
    static VibrationEffect CreateWaveform(std::vector<std::int64_t> timings, int repeat);
    friend bool operator==(const VibrationEffect&, const VibrationEffect&) = default;
};

// One request the vibrator received.
struct VibrationRecord {
    enum class Kind {
        Duration,
        Pattern,
        Effect,
        Cancel
    };
    Kind kind = Kind::Duration;
    VibrationEffect effect; // Duration: timings {ms}; Pattern: timings and repeat; Effect: all of it
    friend bool operator==(const VibrationRecord&, const VibrationRecord&) = default;
};

class Vibrator {
public:
    // vibrate(milliseconds), vibrate(timings, repeat) and vibrate(effect) of the phone's service;
    // the effect form exists from API level 26 on and is refused (false, not recorded) below it.
    static void Vibrate(std::int64_t milliseconds);
    static void Vibrate(const std::vector<std::int64_t>& timings, int repeat);
    static bool Vibrate(const VibrationEffect& effect);
    static void Cancel();

    // The operating-system description the haptics read the API level from.
    static std::string OperatingSystemDescription();
    static void SetOperatingSystemDescription(std::string text);
    // The API level the device runs (the number after "API-" in the description); -1 when unknown.
    static int DeviceApiLevel();

    static std::vector<VibrationRecord> Recorded();
    static void ClearRecord();
    // Back to a phone of the default description with an empty record (tests).
    static void Reset();
};

} // namespace engine

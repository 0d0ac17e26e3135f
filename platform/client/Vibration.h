#pragma once

// The platform SDK's haptics: named haptic types played as fixed patterns on the phone's vibrator,
// with amplitudes from API level 26 on and as plain durations and on-off patterns below. Its one
// caller in the game is the booster-expiry notification (Notice). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class HapticTypes {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    Notice = 7
};

class IVibrator {
public:
    virtual ~IVibrator() = default;
    virtual void Haptic(HapticTypes type) = 0;
    virtual void Vibrate(std::int64_t duration) = 0;
    virtual void Cancel() = 0;
};

// The phone's vibrator through the device layer.
class VibratorAndroid : public IVibrator {
public:
    static constexpr std::int64_t LightDuration = 20, MediumDuration = 40, HeavyDuration = 80;
    static constexpr int LightAmplitude = 40, MediumAmplitude = 120, HeavyAmplitude = 255;

    void Haptic(HapticTypes type) override;
    void Vibrate(std::int64_t duration) override;
    void Cancel() override;
    // A waveform without amplitudes (nothing in the game plays one).
    void VibrateWaveform(const std::vector<std::int64_t>& timings, int repeat);

    // The three characters after the first "-" of the description, as a decimal number with white
    // space around it allowed; none when they are not one.
    static std::optional<int> ParseApiLevel(const std::string& operatingSystem);
    // The device's API level, read once on first need; none when the description has no number.
    static std::optional<int> SdkVersion();
    static void ResetSdkVersion(); // tests: read the description again

private:
    void OneShot(std::int64_t milliseconds, int amplitude);
    void Waveform(const std::vector<std::int64_t>& timings, const std::vector<int>& amplitudes, int repeat);
};

// Writes to the console instead of vibrating (nothing creates it).
class VibratorDummy : public IVibrator {
public:
    void Haptic(HapticTypes type) override;
    void Vibrate(std::int64_t duration) override;
    void Cancel() override;
};

class Vibration {
public:
    static void Haptic(HapticTypes type) { Instance().ZeoHaptic(type); }
    static void Vibrate(std::int64_t duration) { Instance().ZeoVibrate(duration); }
    static void Cancel() { Instance().ZeoCancel(); }
    static Vibration& Instance();

    void ZeoHaptic(HapticTypes type) { _v->Haptic(type); }
    void ZeoVibrate(std::int64_t duration) { _v->Vibrate(duration); }
    void ZeoCancel() { _v->Cancel(); }

private:
    std::unique_ptr<IVibrator> _v = std::make_unique<VibratorAndroid>();
};

const char* HapticTypeName(HapticTypes type);

} // namespace platform

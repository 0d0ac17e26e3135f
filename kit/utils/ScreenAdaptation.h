#pragma once

// Small components that adapt the interface to the device: SafeAreaAdjust fits a full-screen panel
// into the safe area (and keeps room for the banner ad), SafeZoneMover moves a top bar below the
// notch or fits a panel to the safe area, DragTresholdFixer scales the drag threshold with the
// screen density, UIRotate spins an icon, PlatformObjectSwitcher shows the Android variant of an
// object. TavrixNativeServicesBridging is the iOS plug-in's bridge, stubs on this platform.
// Screen measures are pixels with the origin at the bottom-left corner; interface measures are
// canvas units. Main thread only.

#include "engine/core/Engine.h"
#include "engine/device/DeviceScreen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "kit/startup/SingletonMonoless.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

// What the screen adaptation reads of the device: size and orientation (the window), the safe
// area and the device model (engine/device).
struct ScreenInfo {
    int width = 0;
    int height = 0;
    engine::ScreenRect safeArea;
    engine::ScreenOrientation orientation = engine::ScreenOrientation::Portrait;
    std::string deviceModel;

    static ScreenInfo Current();
};

class SafeAreaAdjust : public engine::Component {
public:
    static constexpr float ASPECT_ANDROID_EST = 1.778f;
    static constexpr float EST_SCREEN_PART_SAFE = 0.04f;

    struct SafeOffsets {
        float top = 0;    // negative: the panel's top edge moves down
        float bottom = 0; // positive: its bottom edge moves up
        float left = 0;
        float right = 0;
    };

    bool isTriggerOthers = false;
    bool isDoNotAdjustSelf = false;
    engine::RectTransform* parentRect = nullptr;
    bool isSafeAreaApplied = false;

    void ApplySafeArea() { ApplySafeArea(false); }
    void ApplySafeArea(bool isForced);
    // Applies every SafeAreaAdjust in the loaded scenes, inactive ones included.
    static void TriggerOthers(bool isForced);

    // The margins for a parent of the given size (canvas units). Top comes from the safe area's
    // distance to the top edge of the screen, bottom from its distance to the bottom edge.
    static SafeOffsets GetOffsets(const ScreenInfo& screen, engine::Vector2 parentSize, float bannerHeight);
    static float GetOffsetEstimated(int screenWidth, int screenHeight);
    static float GetFixedTopOffset(float inset, const std::string& deviceModel);

    // The banner ad's height in screen pixels (the ad subsystem installs its source; 0 without one).
    static void SetBannerHeightSource(std::function<float()> source);
    static float BannerHeight();

protected:
    void Start() override;
};

class SafeZoneMover : public engine::Component {
public:
    float startOffsetTop = 0;
    engine::RectTransform* r = nullptr;
    engine::RectTransform* canv = nullptr;
    float currOffset = 0;

    void Align();
    void SetOffset(float offset);

    // The safe rectangle in canvas units for a canvas of this height.
    struct Zone {
        float width = 0, height = 0, offsetBot = 0, offsetLeft = 0, offsetTop = 0, offsetRight = 0;
    };
    static Zone ComputeZone(const ScreenInfo& screen, engine::Vector2 canvasSize);

protected:
    void Awake() override;
    void Start() override;
};

// Scales the drag threshold of every input event system with the screen density, once each.
class DragTresholdFixer : public SingletonMonoless<DragTresholdFixer> {
public:
    std::size_t FixedCount() const { return _listFixed.size(); }

protected:
    void Setup() override;
    void StartService() override;
    void OnDispose() override;

private:
    void FixAll();
    std::vector<engine::ObjectRef<engine::EventSystem>> _listFixed;
    engine::Engine* _engine = nullptr;
    engine::CallbackId _loaded;
};

// Spins its rectangle at `speed` degrees per second of real time (negative: clockwise).
class UIRotate : public engine::Component {
public:
    engine::RectTransform* rect = nullptr;
    float speed = -20;

protected:
    void Awake() override;
    void Update() override;
};

class PlatformObjectSwitcher : public engine::Component {
public:
    engine::GameObject* objAndroid = nullptr;
    engine::GameObject* objIos = nullptr;

protected:
    void Awake() override;
};

struct LocationInfo {
    std::string isoCountry;
    std::string address;
    bool isSpoofed = false;
};

// The iOS plug-in's bridge; on this platform every call writes one console line and answers nothing.
class TavrixNativeServicesBridging {
public:
    static void OpenUrl(const std::string& url, std::function<void(bool)> onUrlOpened);
    static void RequestLocation(std::function<void(int, const LocationInfo&)> onResult);
    static void OpenGameSettings();
    static void ShowSettingsAlert(const std::string& title, const std::string& message,
                                  const std::string& confirmButtonTitle, const std::string& cancelButtonTitle);
    // The native side's answers: each runs the one pending callback of its kind and clears it.
    static void OnOpenUrlReceived(bool success);
    static void OnLocationReceived(int status, const LocationInfo& info);
    static std::string Describe(int status, const LocationInfo& info);
};

} // namespace kit

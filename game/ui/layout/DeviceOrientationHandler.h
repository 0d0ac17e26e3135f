#pragma once

// The one orientation watcher of the app: it applies the orientation setting (follow the device,
// portrait or landscape) and tells its listeners whether the screen is vertical. On the desktop
// the device's orientation is the window's shape. After each change at least one second passes
// before the next, so a quick turn back and forth applies only where the device settles. Lives
// for the whole run. Main thread only.

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/Input.h"
#include "game/ui/layout/OrientationType.h"

namespace gameui {

class DeviceOrientationHandler : public engine::Component {
public:
    static constexpr double kSettleSeconds = 1.0;

    // The watcher of the engine, made on first use as the persistent object "DeviceOrientationHandler".
    static DeviceOrientationHandler& Instance(engine::Engine& engine);
    // The watcher of the engine when it exists.
    static DeviceOrientationHandler* Find(engine::Engine& engine);
    // Where the orientation setting comes from (none: Auto). Asked every frame.
    static void SetSettingQuery(std::function<OrientationType()> query);

    bool isVertical = true;
    engine::ScreenOrientation currentOrientation = engine::ScreenOrientation::Portrait;
    engine::ScreenOrientation prevOrientation = engine::ScreenOrientation::Portrait;

    engine::Event<engine::ScreenOrientation> OnDeviceOrientationChanged;
    engine::Event<engine::ScreenOrientation> OnScreenOrientationChanged;
    engine::Event<bool> OnVerticalOrientationChanged;
    engine::Event<bool> OnVerticalOrientationWin;

    static bool IsVertical(engine::ScreenOrientation o) {
        return o == engine::ScreenOrientation::Portrait || o == engine::ScreenOrientation::PortraitUpsideDown;
    }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::ScreenOrientation Wanted() const;
    void Apply(engine::ScreenOrientation o);

    double _localTimer = 0;
};

} // namespace gameui

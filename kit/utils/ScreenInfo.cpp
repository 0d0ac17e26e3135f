/*
 * Builds a fresh snapshot from the engine's input and device calls at each request; nothing is
 * cached.
 */
#include "kit/utils/ScreenInfo.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace kit {

ScreenInfo ScreenInfo::Current() {
    ScreenInfo info;
    if (engine::Engine* engine = engine::Engine::Current()) {
        const engine::Input& input = engine::UiSystem::Of(*engine).GetInput();
        info.width = input.ScreenWidth();
        info.height = input.ScreenHeight();
        info.orientation = input.Orientation();
    }
    // Without a current engine, the size stays 0 by 0 and SafeArea is asked with those zeros.
    info.safeArea = engine::DeviceScreen::SafeArea(info.width, info.height);
    info.deviceModel = engine::DeviceScreen::DeviceModel();
    return info;
}

} // namespace kit

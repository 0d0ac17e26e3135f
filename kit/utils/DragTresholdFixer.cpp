/*
 * Adjusts the drag threshold of the event systems that exist at service start and again after each
 * scene load. Both paths run FixAll, which remembers the systems it has handled.
 */
#include "kit/utils/DragTresholdFixer.h"

#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace kit {

void DragTresholdFixer::Setup() {
    _engine = engine::Engine::Current();
    if (_engine) _loaded = _engine->SceneLoaded.Add([this](const std::string&, int) { FixAll(); });
}

void DragTresholdFixer::StartService() {
    FixAll();
}

void DragTresholdFixer::OnDispose() {
    // The stored pointer is used only while it is still the current engine, so one that has been
    // replaced is not touched.
    if (_engine && _engine == engine::Engine::Current()) _engine->SceneLoaded.Remove(_loaded);
    _engine = nullptr;
}

void DragTresholdFixer::FixAll() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    std::erase_if(_listFixed, [](const auto& ref) { return !ref; });
    const float dpi = engine::UiSystem::Of(*engine).GetInput().Dpi();
    for (engine::EventSystem* system : engine->FindObjectsOfType<engine::EventSystem>(true)) {
        if (std::any_of(_listFixed.begin(), _listFixed.end(), [&](const auto& ref) { return ref.Get() == system; }))
            continue;
        // The new threshold is computed from the present one, so a second pass over the same
        // system could scale it twice.
        system->pixelDragThreshold = engine::DragThresholdForDpi(system->pixelDragThreshold, dpi);
        _listFixed.emplace_back(system);
    }
}

} // namespace kit

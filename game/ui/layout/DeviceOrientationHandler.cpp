/*
 * Keeps one current orientation and raises events when it changes. Awake applies the wanted
 * orientation at once; Update later compares the wanted one with the current one and calls Apply
 * on a difference, once the timer that Apply resets has run out. A fixed setting from the
 * process-wide query outranks the orientation the input reports.
 */
#include "game/ui/layout/DeviceOrientationHandler.h"

#include "engine/ui/UiSystem.h"

namespace gameui {

namespace {

std::function<OrientationType()>& SettingQuery() {
    static std::function<OrientationType()> query;
    return query;
}

OrientationType Setting() {
    // Calling an empty std::function throws, so it is tested first.
    return SettingQuery() ? SettingQuery()() : OrientationType::Auto;
}

} // namespace

void DeviceOrientationHandler::SetSettingQuery(std::function<OrientationType()> query) {
    // Applies nothing by itself: a running watcher picks the new setting up at its next comparison
    // in Update.
    SettingQuery() = std::move(query);
}

DeviceOrientationHandler* DeviceOrientationHandler::Find(engine::Engine& engine) {
    return engine.FindObjectOfType<DeviceOrientationHandler>(true);
}

DeviceOrientationHandler& DeviceOrientationHandler::Instance(engine::Engine& engine) {
    if (DeviceOrientationHandler* found = Find(engine)) return *found;
    engine::GameObject* object = engine.CreateObject("DeviceOrientationHandler");
    engine.DontDestroyOnLoad(object);
    return *object->AddComponent<DeviceOrientationHandler>();
}

engine::ScreenOrientation DeviceOrientationHandler::Wanted() const {
    // The fixed settings must map to the same values as in Apply; otherwise Update would find a
    // difference after each settle time and apply again.
    switch (Setting()) {
    case OrientationType::Portrait:
        return engine::ScreenOrientation::PortraitUpsideDown;
    case OrientationType::LandSpace:
        return engine::ScreenOrientation::LandscapeLeft;
    case OrientationType::Auto:
        break;
    }
    return engine::UiSystem::Of(GetEngine()).GetInput().Orientation();
}

void DeviceOrientationHandler::Awake() {
    // Every orientation the window can take is allowed: a desktop window never lies flat.
    Apply(Wanted());
}

void DeviceOrientationHandler::Apply(engine::ScreenOrientation o) {
    _localTimer = 0;
    switch (Setting()) {
    case OrientationType::Portrait:
        currentOrientation = engine::ScreenOrientation::PortraitUpsideDown;
        break;
    case OrientationType::LandSpace:
        currentOrientation = engine::ScreenOrientation::LandscapeLeft;
        break;
    case OrientationType::Auto:
        currentOrientation = o;
        break;
    }
    prevOrientation = currentOrientation;
    OnDeviceOrientationChanged.Raise(currentOrientation);
    OnScreenOrientationChanged.Raise(currentOrientation);
    // Must be stored before the vertical events: a listener such as CanvasSmartOrientation reads
    // the field while handling them.
    isVertical = IsVertical(currentOrientation);
    OnVerticalOrientationChanged.Raise(isVertical);
    OnVerticalOrientationWin.Raise(isVertical);
}

void DeviceOrientationHandler::Update() {
    // With frames of 0.25 s, four fill the timer to 1.0 and the fifth compares; a turn undone by
    // then shows no difference.
    if (_localTimer < kSettleSeconds) {
        _localTimer += GetEngine().DeltaTime();
        return;
    }
    engine::ScreenOrientation wanted = Wanted();
    if (wanted != currentOrientation) Apply(wanted);
}

} // namespace gameui

/*
 * Fits a canvas to the screen's orientation and, separately, fills layout components with values
 * chosen by the screen's shape. The orientation path begins in Start, which hooks the watcher's
 * vertical event and applies its current state; a change then writes the scaler's match, switches
 * the two object lists and calls the subclass hook, in that order. LayoutSupportDisplay does not
 * listen to the watcher: it works on Start and on UpdateLayouts, which reaches its instances
 * through one shared event.
 */
#include "game/ui/layout/CanvasSmartOrientation.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/layout/DeviceOrientationHandler.h"

namespace gameui {

namespace {

// The static inside the function is built at the first call, so raising and connecting work
// whichever comes first.
engine::Event<>& TriggerUpdate() {
    static engine::Event<> event;
    return event;
}

} // namespace

void CanvasSmartOrientation::Start() {
    DeviceOrientationHandler& watcher = DeviceOrientationHandler::Instance(GetEngine());
    _connection = watcher.OnVerticalOrientationChanged.Connect(*this, [this](bool v) { ChangeCanvasMatching(v); });
    // The event tells of later changes only, so the present orientation is applied once by hand.
    ChangeCanvasMatching(watcher.isVertical);
}

engine::CanvasScaler* CanvasSmartOrientation::Scaler() {
    return GetGameObject().GetComponentInParent<engine::CanvasScaler>();
}

void CanvasSmartOrientation::ChangeCanvasMatching(bool isVertical) {
    if (engine::CanvasScaler* scaler = Scaler()) {
        float match = 0;
        // Portrait keeps match 0, the width, and so does landscape when useMatchLandSpace is on.
        if (!isVertical && !useMatchLandSpace) {
            switch (landscapeMatching) {
            case LandscapeMatchingMode::WIDTH:
                match = 0;
                break;
            case LandscapeMatchingMode::HEIGHT:
                match = 1;
                break;
            case LandscapeMatchingMode::AS_PORTRAIT: {
                // The watcher stores isVertical before it raises the event, so a landscape call
                // from there gives 1; a missing watcher gives 1 too.
                DeviceOrientationHandler* watcher = DeviceOrientationHandler::Find(GetEngine());
                match = watcher && watcher->isVertical ? 0.0f : 1.0f;
                break;
            }
            }
        }
        scaler->matchWidthOrHeight = match;
    }
    UpdateObjects(isVertical);
    OnDeviceOrientationChanged(isVertical);
}

void CanvasSmartOrientation::UpdateObjects(bool isVertical) {
    for (auto& object : portraitOnlyObjects)
        if (engine::GameObject* o = object.Get()) o->SetActive(isVertical);
    for (auto& object : landscapeOnlyObjects)
        if (engine::GameObject* o = object.Get()) o->SetActive(!isVertical);
}

void CanvasSmartOrientation::Refresh() {
    double now = GetEngine().Time();
    // Repeated calls at one game time cost a single pass; the start value -1 differs from a time
    // of 0, so a first call then still runs.
    if (now == _timeRefresh) return;
    _timeRefresh = now;
    ChangeLayout(DeviceOrientationHandler::Instance(GetEngine()).isVertical);
}

void CanvasSmartOrientation::ChangeLayout(bool isVertical) {
    UpdateObjects(isVertical);
    OnDeviceOrientationChanged(isVertical);
}

float CanvasSmartOrientation::AspectRatio() const {
    const engine::Input& input = engine::UiSystem::Of(GetEngine()).GetInput();
    // A 1080x1920 screen has resolution 1.78, which inverts to 0.5625; an empty screen gives 1.
    return 1.0f / RatioResolution::GetResolution(static_cast<float>(input.ScreenWidth()),
                                                 static_cast<float>(input.ScreenHeight()));
}

void SmartOrientationSimple::OnDeviceOrientationChanged(bool isVertical) {
    // Runs after ChangeCanvasMatching has stored its match, so this value is the one that stays,
    // whatever landscapeMatching says.
    if (engine::CanvasScaler* scaler = Scaler()) scaler->matchWidthOrHeight = isVertical ? 0.0f : 1.0f;
}

void LayoutSupportDisplay::UpdateLayouts() {
    TriggerUpdate().Raise();
}

void LayoutSupportDisplay::Start() {
    SetupLayout();
    _connection = TriggerUpdate().Connect(*this, [this] { SetupLayout(); });
}

void LayoutSupportDisplay::SetupLayout() {
    const engine::Input& input = engine::UiSystem::Of(GetEngine()).GetInput();
    // The enum value is the array index: 2340x1080 has ratio 2.17, so Large2, entry 1. Reordering
    // RatioClass would change which entry is read.
    auto index = static_cast<std::size_t>(
        RatioResolution::ClassOf(static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())));
    if (layoutSupportType == LayoutSupportType::Element) {
        const LayoutValue& value = layoutValues[index];
        auto* element = GetGameObject().GetComponent<engine::LayoutElement>();
        if (value.useDefaultValue || !element) return;
        if (value.useRateRect) {
            isUpdate = true;
            engine::RectTransform* target = rectTarget ? rectTarget : engine::RectTransform::Of(&GetGameObject());
            engine::Rect rect = target ? target->GetRect() : engine::Rect{};
            // The values are divisors here: a target 300 high with minHeight 3 gives 100. A 0
            // counts as 1, which yields the full side and avoids a division by zero.
            element->minHeight = rect.height / (value.minHeight == 0 ? 1 : value.minHeight);
            element->minWidth = rect.width / (value.minWidth == 0 ? 1 : value.minWidth);
        } else {
            element->minHeight = value.minHeight;
            element->minWidth = value.minWidth;
        }
        return;
    }
    const HorizontalOrVerticalLayoutValue& value = layoutGroupValues[index];
    auto* group = GetGameObject().GetComponent<engine::HorizontalOrVerticalLayoutGroup>();
    if (value.useDefaultValue || !group) return;
    group->padding = engine::RectOffset{value.left, value.right, value.top, value.bottom};
    group->spacing = value.spacing;
}

} // namespace gameui

/*
 * Turns a rectangle on each Update by speed times the unscaled frame time; Awake supplies a rect
 * left null.
 */
#include "kit/utils/UIRotate.h"

#include "engine/core/Engine.h"

namespace kit {

void UIRotate::Awake() {
    if (!rect) rect = engine::RectTransform::Of(&GetGameObject());
}

void UIRotate::Update() {
    if (!rect) return;
    const double dt = GetEngine().GetClock().UnscaledDeltaTime();
    rect->SetLocalRotation(rect->LocalRotation() + speed * static_cast<float>(dt));
}

} // namespace kit

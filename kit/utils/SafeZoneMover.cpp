/*
 * Places its rectangle by the screen's safe zone in one of two ways. Awake stores the rectangle,
 * the root canvas and the starting y position that Align compares with, so it has to run before
 * Start. Align computes a fresh zone, then either lowers a rectangle anchored to the top edge or
 * resizes another kind to the whole zone. SetOffset adds a separate vertical shift.
 */
#include "kit/utils/SafeZoneMover.h"

#include "engine/ui/Canvas.h"
#include "kit/startup/Coroutines.h"

#include <algorithm>
#include <cmath>

namespace kit {

SafeZoneMover::Zone SafeZoneMover::ComputeZone(const ScreenInfo& screen, engine::Vector2 canvasSize) {
    using engine::ScreenOrientation;
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    const float s = h > 0 ? canvasSize.y / h : 0;
    const int longSide = std::max(screen.width, screen.height);
    const int shortSide = std::min(screen.width, screen.height);
    // The division is on integers, so only a ratio of 2 or more counts: 2400 / 1080 gives 2 and an
    // estimate of 84.48 pixels, 1920 / 1080 gives 1 and none.
    const float estimate = shortSide > 0 && longSide / shortSide >= 2 ? 0.0352f * static_cast<float>(longSide) : 0;
    const engine::ScreenRect& safe = screen.safeArea;
    const bool portrait = screen.orientation == ScreenOrientation::Portrait ||
                          screen.orientation == ScreenOrientation::PortraitUpsideDown;
    const bool landscape = screen.orientation == ScreenOrientation::LandscapeLeft ||
                           screen.orientation == ScreenOrientation::LandscapeRight;
    Zone z;
    z.height = safe.height * s;
    // A safe area as tall as the portrait screen shows no notch, so the estimate is taken off: at
    // s = 0.5, 2400 pixels become 1200 - 42.24 = 1157.76.
    if (std::fabs(safe.height - h) < 0.00001f && portrait) z.height -= estimate * s;
    z.width = safe.width * s;
    if (std::fabs(safe.width - w) < 0.00001f && landscape) z.width -= estimate * s;
    z.offsetBot = safe.y * s;
    z.offsetLeft = safe.x * s;
    z.offsetTop = canvasSize.y - z.height - z.offsetBot;
    z.offsetRight = canvasSize.x - z.width - z.offsetLeft;
    auto fill = [&](float& value, ScreenOrientation upOrientation) {
        if (std::fabs(value) < 0.00000001f) value = screen.orientation == upOrientation ? estimate : 0;
    };
    fill(z.offsetBot, ScreenOrientation::PortraitUpsideDown);
    fill(z.offsetLeft, ScreenOrientation::LandscapeLeft);
    fill(z.offsetTop, ScreenOrientation::Portrait);
    fill(z.offsetRight, ScreenOrientation::LandscapeRight);
    return z;
}

void SafeZoneMover::Awake() {
    r = engine::RectTransform::Of(&GetGameObject());
    if (engine::Canvas* canvas = engine::Canvas::RootCanvasOf(&GetGameObject()))
        canv = engine::RectTransform::Of(&canvas->GetGameObject());
    if (r) startOffsetTop = r->AnchoredPosition().y;
}

void SafeZoneMover::Start() {
    Align();
    engine::ObjectRef<SafeZoneMover> self(this);
    // The repeats pick up screen values that change after the first pass; a top bar already moved
    // is left alone.
    for (double delay : {1.0, 3.0})
        Coroutines::ActionDelayed(
            [self] {
                if (SafeZoneMover* mover = self.Get()) mover->Align();
            },
            delay);
}

void SafeZoneMover::Align() {
    if (!r) return;
    const Zone z = ComputeZone(ScreenInfo::Current(), canv ? canv->GetRect().Size() : engine::Vector2());
    if (r->AnchorMin().y == 1 && r->AnchorMax().y == 1) {
        // A top bar moves once, and only while no other code has moved it.
        if (std::fabs(r->AnchoredPosition().y - startOffsetTop) < 0.0001f)
            r->SetAnchoredPosition({r->AnchoredPosition().x, startOffsetTop - z.offsetTop});
        return;
    }
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition({z.offsetLeft, z.offsetBot});
    r->SetSizeDelta({z.width, z.height});
}

void SafeZoneMover::SetOffset(float offset) {
    if (!r) return;
    // Only the change is applied: SetOffset(50) and then SetOffset(20) moves down 50, then up 30.
    r->SetAnchoredPosition({r->AnchoredPosition().x, r->AnchoredPosition().y - (offset - currOffset)});
    currOffset = offset;
}

} // namespace kit

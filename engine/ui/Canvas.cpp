/*
 * Keeps a root canvas fitted to the screen and converts between canvas units and pixels. A canvas
 * registers with the UI system while enabled, and ApplyScreen turns the screen size into a scale
 * factor, taken from a CanvasScaler on the same object when there is one. The factor then drives
 * the rect transform: size times scale equals the screen. Nested canvases register too, but
 * ApplyScreen leaves them alone.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (GameObject* o = GetGameObject().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

// Keeps overwriting the result on the way up, so the topmost canvas wins. A null object gives
// null.
Canvas* Canvas::RootCanvasOf(const GameObject* object) {
    Canvas* found = nullptr;
    for (const GameObject* o = object; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

void Canvas::Awake() {
    RectTransform::Ensure(GetGameObject());
    // Sized at once, so that nodes placed in the frame the canvas is made see the screen.
    const Input& input = UiSystem::Of(GetEngine()).GetInput();
    ApplyScreen(input.ScreenWidth(), input.ScreenHeight());
}

void Canvas::OnEnable() {
    UiSystem& ui = UiSystem::Of(GetEngine());
    ui.RegisterCanvas(*this);
    _registeredWith = ObjectRef<UiSystem>(&ui);
}

// Unregisters from the system that took the registration, provided it still exists, instead of
// looking one up again.
void Canvas::OnDisable() {
    if (UiSystem* ui = _registeredWith.Get()) ui->UnregisterCanvas(*this);
}

void Canvas::ApplyScreen(int screenWidth, int screenHeight) {
    if (!IsRootCanvas()) return;
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    float factor = scaler ? scaler->ScaleFactorFor(screenWidth, screenHeight) : 1.0f;
    // Written as a negation so that NaN falls back to 1 as well as zero and negative factors; the
    // size below divides by it.
    if (!(factor > 0)) factor = 1;
    _scaleFactor = factor;
    RectTransform& rt = RectTransform::Ensure(GetGameObject());
    const Vector2 screen{static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    const Vector2 size = screen / factor;
    // Only write what changed, so the node's version counts real changes.
    if (!(rt.AnchorMin() == Vector2{}) || !(rt.AnchorMax() == Vector2{})) rt.SetAnchors({}, {});
    if (!(rt.Pivot() == Vector2::Half())) rt.SetPivot(Vector2::Half());
    if (!(rt.SizeDelta() == size)) rt.SetSizeDelta(size);
    if (!(rt.AnchoredPosition() == screen * 0.5f)) rt.SetAnchoredPosition(screen * 0.5f);
    if (!(rt.LocalScale() == Vector2{factor, factor})) rt.SetLocalScale({factor, factor});
    if (rt.LocalRotation() != 0) rt.SetLocalRotation(0);
}

// Blends the two ratios as logarithms, so doubling one axis and halving the other cancel out at
// match 0.5. For 1600x600 against 800x600 the logs are 1 and 0, giving 2^0.5, about 1.41.
float ScaleWithScreenSizeFactor(Vector2 screen, Vector2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    const float m = std::clamp(match, 0.0f, 1.0f);
    return std::pow(2.0f, logW + (logH - logW) * m);
}

float CanvasScaler::ScaleFactorFor(int w, int h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    return ScaleWithScreenSizeFactor({static_cast<float>(w), static_cast<float>(h)}, referenceResolution,
                                     matchWidthOrHeight);
}

} // namespace engine

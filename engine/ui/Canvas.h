#pragma once
// Root canvases and their scaler.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class UiSystem;

// A canvas: a UI tree drawn over the screen. A root canvas (no canvas among its ancestors) spans
// the whole screen; its rect transform is driven by the screen size and the scaler. Canvases draw
// in ascending sortingOrder (then creation order); inside a canvas the hierarchy order is the draw
// order. Nested canvases are plain nodes.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Whether pointer raycasts look into this canvas (the engine model's graphic raycaster).
    bool raycasting = true;

    bool IsRootCanvas() const;
    // Canvas units to screen pixels.
    float ScaleFactor() const { return _scaleFactor; }
    // The root canvas above (or at) this node's object.
    static Canvas* RootCanvasOf(const GameObject* object);

    // Sizes the root rect transform to the screen (done every frame by the UI system).
    void ApplyScreen(int screenWidth, int screenHeight);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float _scaleFactor = 1;
    ObjectRef<UiSystem> _registeredWith;
};

// Scales a root canvas with the screen: with ScaleWithScreenSize the canvas measures
// referenceResolution scaled by 2^lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight), so 0
// keeps the reference width and 1 the reference height; with ConstantPixelSize the factor is
// scaleFactor. Every value may change at run time.
class CanvasScaler : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize,
        ScaleWithScreenSize
    };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;
    float referencePixelsPerUnit = 100;

    float ScaleFactorFor(int screenWidth, int screenHeight) const;
};

float ScaleWithScreenSizeFactor(Vector2 screen, Vector2 reference, float match);

} // namespace engine

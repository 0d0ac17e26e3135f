#pragma once
// The UI system of an engine: input state, the event system, canvas updates (screen size, scaler,
// layout), pointer raycasts and the draw list for renderers. See engine/ui/Ui.h.

#include "engine/core/Engine.h"
#include "engine/ui/ComponentCache.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mesh.h"
#include "engine/ui/TextLayout.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;
class RectTransform;
class Text;

// One thing to draw, in draw order. Geometry is in window pixels (origin top-left, y down).
struct UiDrawItem {
    enum class Kind {
        Image,
        Text
    };
    Kind kind = Kind::Image;
    const GameObject* node = nullptr;
    // Image: the sprite's texture name; empty for a plain colour (the mesh's uvs are then 0..1).
    std::string texture;
    // Image: its triangles with the final colour in every vertex. Text: one quad over the text box
    // with uvs 0..1 over the text's texture.
    UiMesh mesh;
    // Clipping by scroll views / masks: draw only inside clipRect (window pixels) when clipped.
    bool clipped = false;
    Rect clipRect;
    Color color; // the final colour (tint × colour × group alpha)

    // Text only: the text's texture is textBoxSize × pixelScale pixels, transparent, with every line
    // drawn white at its place (canvas units from the box's top-left, × pixelScale) in `font` at
    // fontSize × pixelScale pixels; the renderer tints it with `color`. Equal textKeys give equal
    // textures, so the renderer caches them by key.
    const Text* text = nullptr;
    TextLayout textLayout;
    Vector2 textBoxSize;
    float pixelScale = 1;
    std::string font;
    int fontSize = 0;
    std::string textKey;
};

class UiSystem : public Component {
public:
    // The UI system of the engine, created on first use on a persistent object named "UiSystem".
    static UiSystem& Of(Engine& engine);

    Input& GetInput() { return _input; }
    const Input& GetInput() const { return _input; }
    EventSystem& GetEventSystem() const { return *_eventSystem; }

    // Text metrics: fixed metrics unless a renderer installs its own (not owned; pass nullptr to
    // go back to fixed metrics before destroying it).
    const TextMeasurer& Measurer() const { return _measurer ? *_measurer : FixedTextMeasurer::Instance(); }
    void SetTextMeasurer(const TextMeasurer* measurer) { _measurer = measurer; }

    // Root canvases in draw order (ascending sorting order, then creation order), active ones only.
    std::vector<Canvas*> RootCanvases() const;
    // Sizes the root canvases to the screen and lays out again the layout roots that are dirty
    // (the engine model's Canvas.ForceUpdateCanvases); a change of the screen or of a canvas scale
    // lays out every root. Runs every frame in the input phase and before rendering.
    void UpdateCanvases();
    LayoutRebuilder& Layouts() { return _layouts; }
    const LayoutRebuilder& Layouts() const { return _layouts; }

    // Raycast targets under a screen point (y up), topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screen) const;

    // Everything to draw this frame, in draw order: canvases by sorting order, then the hierarchy
    // (a parent before its children, siblings in order). Inactive objects, disabled graphics and
    // fully transparent graphics are left out.
    std::vector<UiDrawItem> BuildDrawList() const;

    // Canvases register while enabled (Canvas does it).
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(const Canvas& canvas);

    // The UI components of a node, as the tree walks see them.
    struct NodeParts {
        enum class Kind {
            Other,
            Image,
            Text
        };
        std::vector<RectTransform*> rects;
        std::vector<CanvasGroup*> groups;
        std::vector<RectMask2D*> masks;
        std::vector<std::pair<Graphic*, Kind>> graphics;
    };
    using PartsCache = ComponentCache<NodeParts>;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void InputPhase();

    Input _input;
    EventSystem* _eventSystem = nullptr;
    const TextMeasurer* _measurer = nullptr;
    LayoutRebuilder _layouts;
    std::vector<ObjectRef<Canvas>> _canvases;
    mutable PartsCache _parts;
    mutable std::size_t _lastDrawCount = 0; // the draw list is reserved at the last frame's size
    std::uint64_t _canvasState = 0;         // screen size and root canvas rect versions at the last update
    CallbackId _inputHook;
    CallbackId _renderHook;
};

} // namespace engine

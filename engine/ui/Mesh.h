#pragma once
// Triangle geometry of UI graphics, in the form a renderer hands to the GPU: window pixels (origin
// top-left, y down), vertex colour, and texture coordinates normalised to the texture (0..1 from
// its top-left corner).

#include "engine/core/Math.h"
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <vector>

namespace engine {

struct UiVertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<int> indices; // triangles, three per face

    // A quad from local corners lo..hi with texture coordinates uvLo..uvHi (bottom-left, top-right).
    void AddQuad(Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi, const Color& c);
    bool Empty() const { return indices.empty(); }
};

enum class ImageType {
    Simple,
    Sliced,
    Filled
};
enum class FillMethod {
    Horizontal,
    Vertical
};
// Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top.
enum class FillOrigin {
    Start = 0,
    End = 1
};

struct ImageMeshSettings {
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1;
    bool fillCenter = true;
    float pixelsPerUnitMultiplier = 1;
};

// Mesh of an image in its local space (y up), before the node's world transform. Without a
// sprite the texture coordinates span 0..1 and the renderer draws a plain colour.
UiMesh BuildImageMesh(const Rect& localRect, const Sprite* sprite, const ImageMeshSettings& settings,
                      const Color& color);

// Applies a transform from local space to screen space (y up), then flips to window pixels.
void TransformMeshToWindow(UiMesh& mesh, const Matrix2D& localToScreen, float screenHeight);

} // namespace engine

#pragma once
// A sprite: a region of a texture known to the renderer by name, with an optional 9-slice border.
// Texture coordinates are pixels from the texture's top-left corner, as image files store them.

#include "engine/core/Math.h"
#include "engine/ui/LayoutMath.h"

#include <memory>
#include <string>

namespace engine {

struct Sprite {
    std::string name;
    std::string texture;  // the renderer's texture name
    int textureWidth = 0; // pixels
    int textureHeight = 0;
    Rect region;             // pixels, from the top-left corner of the texture
    RectOffset border;       // 9-slice border in pixels (left, right, top, bottom); zero for none
    float pixelsPerUnit = 1; // sprite pixels per canvas unit (native size and border sizes)

    Vector2 NativeSize() const { return {region.width / pixelsPerUnit, region.height / pixelsPerUnit}; }
    bool HasBorder() const { return border.left > 0 || border.right > 0 || border.top > 0 || border.bottom > 0; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace engine

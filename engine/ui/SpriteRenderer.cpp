#include "engine/ui/SpriteRenderer.h"

#include <utility>

namespace engine {

Vector2 SpriteRenderer::Size() const {
    if (!_sprite || _sprite->pixelsPerUnit <= 0) return {0, 0};
    return _sprite->NativeSize();
}

bool SpriteRenderer::PopulateMesh(UiMesh& mesh, std::string& texture, const Color& color) const {
    const Vector2 size = Size();
    if (size.x <= 0 || size.y <= 0 || _sprite->textureWidth <= 0 || _sprite->textureHeight <= 0) return false;
    const Rect& r = _sprite->region;
    const float tw = float(_sprite->textureWidth), th = float(_sprite->textureHeight);
    // Texture rows run down from the top: the quad's bottom edge takes the region's last row.
    Vector2 uvLo{r.x / tw, (r.y + r.height) / th}, uvHi{(r.x + r.width) / tw, r.y / th};
    if (flipX) std::swap(uvLo.x, uvHi.x);
    if (flipY) std::swap(uvLo.y, uvHi.y);
    mesh.AddQuad({-size.x / 2, -size.y / 2}, {size.x / 2, size.y / 2}, uvLo, uvHi, color);
    texture = _sprite->texture;
    return true;
}

} // namespace engine

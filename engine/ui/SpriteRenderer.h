#pragma once
// A sprite that is a picture of the scene rather than a UI box: drawn at the sprite's own size
// (its pixels per unit) centred on the object's pivot, whatever the object's rectangle, with the
// object's position, rotation and scale, in the object's place in the hierarchy. It may be
// flipped and takes no pointer hits.

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class SpriteRenderer : public Graphic {
public:
    SpriteRenderer() { raycastTarget = false; }

    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }

    bool flipX = false;
    bool flipY = false;

    // The drawn size in local units (the sprite's native size; zero without a sprite).
    Vector2 Size() const;

    // The sprite's quad in local space (y up); nothing without a sprite.
    bool PopulateMesh(UiMesh& mesh, std::string& texture, const Color& color) const override;

private:
    SpritePtr _sprite;
};

} // namespace engine

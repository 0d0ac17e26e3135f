/*
 * Advances a particle emitter with the engine's clock and turns its live particles into a mesh
 * placed by the node's transform.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ParticleSystem::Update() {
    const Clock& clock = GetEngine().GetClock();
    _emitter.Update(float(unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime()));
}

UiMesh ParticleSystem::BuildMesh(float screenHeight) const {
    const RectTransform* rect = RectTransform::Of(&GetGameObject());
    if (!rect || _emitter.Particles().empty()) return {};
    UiMesh mesh = _emitter.BuildMesh(rect->LocalToWorld(), screenHeight);
    if (_sprite && _sprite->textureWidth > 0 && _sprite->textureHeight > 0) {
        // The emitter's uvs are scaled into the region: with u = 0.5, a region at x = 64 of width
        // 32 and a texture 128 wide, u becomes (64 + 16) / 128 = 0.625.
        const Rect& r = _sprite->region;
        float tw = float(_sprite->textureWidth), th = float(_sprite->textureHeight);
        for (UiVertex& v : mesh.vertices)
            v.uv = {(r.x + v.uv.x * r.width) / tw, (r.y + v.uv.y * r.height) / th};
    }
    return mesh;
}

} // namespace engine

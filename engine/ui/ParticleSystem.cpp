/*
 * Runs the emitter on game or real time and hands its quads to the UI as a graphic, with texture
 * coordinates fitted to the sprite.
 */
#include "engine/ui/ParticleSystem.h"

#include "engine/core/Engine.h"

namespace engine {

void ParticleSystem::Update() {
    const Clock& clock = GetEngine().GetClock();
    _emitter.Update(float(unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime()));
}

bool ParticleSystem::PopulateMesh(UiMesh& mesh, std::string& texture, const Color& color) const {
    // With nothing alive, the output arguments are left untouched.
    if (_emitter.Particles().empty()) return false;
    mesh = _emitter.BuildLocalMesh(color);
    texture.clear();
    if (_sprite && _sprite->textureWidth > 0 && _sprite->textureHeight > 0) {
        texture = _sprite->texture;
        const Rect& r = _sprite->region;
        float tw = float(_sprite->textureWidth), th = float(_sprite->textureHeight);
        // Maps 0..1 into the sprite's region: with x 64, width 32 and a texture 128 wide, u 0.5
        // becomes 80 / 128 = 0.625.
        for (UiVertex& v : mesh.vertices) v.uv = {(r.x + v.uv.x * r.width) / tw, (r.y + v.uv.y * r.height) / th};
    }
    return true;
}

} // namespace engine

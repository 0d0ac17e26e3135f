#pragma once
// A particle emitter drawn in the UI: a graphic on a UI node, so it is drawn in the node's place
// in the hierarchy, in the node's space, with the texture of its sprite (a plain square without
// one). It takes no pointer hits.

#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class ParticleSystem : public Graphic {
public:
    ParticleSystem() { raycastTarget = false; }

    ParticleEmitter& Emitter() { return _emitter; }
    const ParticleEmitter& Emitter() const { return _emitter; }
    void Burst(int count) { _emitter.Burst(count); }
    void Play() { _emitter.Play(); }
    void Stop(bool clear = false) { _emitter.Stop(clear); }
    bool IsAlive() const { return _emitter.IsAlive(); }

    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }
    // Real time instead of game time (runs while the game is paused).
    bool unscaledTime = false;

    // The particles in the node's local space (y up), uvs inside the sprite's region.
    bool PopulateMesh(UiMesh& mesh, std::string& texture, const Color& color) const override;

protected:
    void Update() override;

private:
    ParticleEmitter _emitter;
    SpritePtr _sprite;
};

} // namespace engine

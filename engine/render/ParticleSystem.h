#pragma once
// A particle emitter on a UI node: it runs in the frame loop and the SDL renderer draws it above
// the UI, in the node's space, with the texture of its sprite (a plain square without one).

#include "engine/core/Object.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Sprite.h"

namespace engine {

class ParticleSystem : public Component {
public:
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

    // Triangles in window pixels with uvs inside the sprite's region; empty when the node has no
    // rect transform or nothing is alive.
    UiMesh BuildMesh(float screenHeight) const;

protected:
    void Update() override;

private:
    ParticleEmitter _emitter;
    SpritePtr _sprite;
};

} // namespace engine

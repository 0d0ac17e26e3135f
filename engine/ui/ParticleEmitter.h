#pragma once
// A small CPU particle emitter: bursts and continuous emission of quads that move with a start
// velocity and gravity, and fade and shrink over their life. Positions are in the emitter's local
// space (canvas units, y up). Deterministic for a given seed.

#include "engine/core/Math.h"
#include "engine/ui/Mesh.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

struct ParticleSettings {
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f; // seconds
    float speedMin = 150.0f, speedMax = 350.0f;   // units per second
    float direction = 90.0f;                      // degrees, 0 = right, 90 = up
    float spread = 360.0f;                        // full cone angle in degrees
    Vector2 gravity{0.0f, -600.0f};               // units per second²
    float startSize = 40.0f, endSize = 10.0f;     // quad side in units
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    float spinMin = -180.0f, spinMax = 180.0f; // degrees per second
    float rate = 30.0f;                        // particles per second while playing
    int maxParticles = 200;
    Vector2 origin{0.0f, 0.0f}; // where particles are born
    float originJitter = 0.0f;  // random offset up to this radius
};

struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float rotation = 0.0f;
    float spin = 0.0f;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleSettings settings = {}, std::uint32_t seed = 1);

    ParticleSettings& Settings() { return _settings; }
    const ParticleSettings& Settings() const { return _settings; }

    // Emits count particles at once (up to the limit).
    void Burst(int count);
    // Starts continuous emission at the settings' rate.
    void Play();
    // Stops emitting; living particles run out unless clear is set.
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    bool IsPlaying() const { return _playing; }
    // Emitting or with particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }

    // Advances by dt seconds. Long steps (a large time scale) are cut into steps of at most 1/30 s
    // so that a frame at time scale 50 moves particles as fifty frames would.
    void Update(float dt);

    const std::vector<Particle>& Particles() const { return _particles; }
    // Colour and size of a particle at its age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Quads of every particle in the emitter's space (y up); uvs span 0..1 from the texture's
    // top-left corner.
    UiMesh BuildLocalMesh(const Color& tint = Color::White()) const;

private:
    void Emit();
    void Step(float dt);
    float Random(float lo, float hi);

    ParticleSettings _settings;
    std::mt19937 _random;
    std::vector<Particle> _particles;
    bool _playing = false;
    double _emitDebt = 0.0;
};

} // namespace engine

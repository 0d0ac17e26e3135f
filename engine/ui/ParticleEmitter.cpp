/*
 * Simulates short-lived particles on the CPU and turns them into quads. Update cuts the frame time
 * into short steps; each step moves and ages the particles, removes the expired ones and then
 * emits new ones through Emit, which Burst also uses. The draws come from one seeded generator, so
 * the same seed, settings and sequence of calls give the same particles. Drawing only reads this
 * state: BuildLocalMesh derives colour and size from each particle's age.
 */
#include "engine/ui/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kMaxStep = 1.0f / 30.0f;
} // namespace

ParticleEmitter::ParticleEmitter(ParticleSettings settings, std::uint32_t seed) : _settings(settings), _random(seed) {}

float ParticleEmitter::Random(float lo, float hi) {
    // An empty range takes no draw from the generator, so closing or opening a range also shifts
    // the values that later draws get.
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(_random);
}

void ParticleEmitter::Emit() {
    // At the limit the request is dropped, not queued.
    if (int(_particles.size()) >= _settings.maxParticles) return;
    Particle p;
    // The spread lies half on each side of the direction: direction 90 and spread 60 give angles
    // from 60 to 120 degrees.
    float angle = (_settings.direction + Random(-_settings.spread * 0.5f, _settings.spread * 0.5f)) * kPi / 180.0f;
    float speed = Random(_settings.speedMin, _settings.speedMax);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.position = _settings.origin;
    if (_settings.originJitter > 0.0f) {
        // The radius is drawn evenly, so births are denser near the origin than at the rim.
        float a = Random(0.0f, 2.0f * kPi), r = Random(0.0f, _settings.originJitter);
        p.position += Vector2(std::cos(a) * r, std::sin(a) * r);
    }
    // The floor keeps the division by lifetime in ColorOf and SizeOf away from zero.
    p.lifetime = std::max(0.001f, Random(_settings.lifetimeMin, _settings.lifetimeMax));
    p.spin = Random(_settings.spinMin, _settings.spinMax);
    _particles.push_back(p);
}

void ParticleEmitter::Burst(int count) {
    for (int i = 0; i < count; ++i) Emit();
}

void ParticleEmitter::Play() {
    _playing = true;
}

void ParticleEmitter::Stop(bool clear) {
    _playing = false;
    // Drops the fraction of a particle still owed, so the next Play starts counting from nothing.
    _emitDebt = 0.0f;
    if (clear) _particles.clear();
}

void ParticleEmitter::Update(float dt) {
    // Written as a negation so that a NaN is turned away along with zero and negative times.
    if (!(dt > 0.0f)) return;
    while (dt > 1e-6f) { // a rounding remainder is no step
        // A dt of 0.05 runs as one step of 1/30 and one of 1/60.
        float step = std::min(dt, kMaxStep);
        Step(step);
        dt -= step;
    }
}

void ParticleEmitter::Step(float dt) {
    for (Particle& p : _particles) {
        p.age += dt;
        // Exact for constant gravity, so the path does not depend on the step length.
        p.position += p.velocity * dt + _settings.gravity * (0.5f * dt * dt);
        // Must follow the position update, which needs the velocity from the start of the step.
        p.velocity += _settings.gravity * dt;
        p.rotation += p.spin * dt;
    }
    // Runs before emission, so expired particles free their places under maxParticles for new
    // ones.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (_playing && _settings.rate > 0.0f) {
        _emitDebt += double(_settings.rate) * dt;
        while (_emitDebt >= 1.0 - 1e-4) { // sums of steps fall short of whole particles by rounding
            // The debt is paid even when Emit is at its limit, so no backlog bursts out later. It
            // may drop slightly below zero, which carries the rounding allowance over to the next
            // particle.
            _emitDebt -= 1.0f;
            Emit();
        }
    }
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
    return Color::Lerp(_settings.startColor, _settings.endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

float ParticleEmitter::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return _settings.startSize + (_settings.endSize - _settings.startSize) * t;
}

UiMesh ParticleEmitter::BuildLocalMesh(const Color& tint) const {
    UiMesh mesh;
    mesh.vertices.reserve(_particles.size() * 4);
    mesh.indices.reserve(_particles.size() * 6);
    for (const Particle& p : _particles) {
        float half = SizeOf(p) * 0.5f;
        float r = p.rotation * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
        Color color = ColorOf(p) * tint;
        const Vector2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        const Vector2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}}; // uv origin is the texture's top-left
        int base = int(mesh.vertices.size());
        for (int i = 0; i < 4; ++i) {
            // Turns the corner about the particle's centre, counter-clockwise for positive angles,
            // and then moves it to the particle's position.
            Vector2 local(p.position.x + corners[i].x * c - corners[i].y * s,
                          p.position.y + corners[i].x * s + corners[i].y * c);
            mesh.vertices.push_back({local, color, uvs[i]});
        }
        // Two triangles share the diagonal from corner 0 to corner 2.
        for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + i);
    }
    return mesh;
}

} // namespace engine

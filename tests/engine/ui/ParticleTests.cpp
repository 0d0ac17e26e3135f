/*
 * Drives particle emitters by hand through Burst, Play, Stop and Update, then inspects the live
 * particles or the mesh built from them. Time passes only through the Update calls, so the
 * lifetimes in the shared settings decide which particles must still exist at each check.
 */
#include "engine/ui/ParticleEmitter.h"

#include <gtest/gtest.h>

namespace {

engine::ParticleSettings Settings() {
    engine::ParticleSettings s;
    s.lifetimeMin = 1.5f;
    s.lifetimeMax = 2.0f;
    s.rate = 30.0f;
    s.maxParticles = 100;
    return s;
}

TEST(ParticleEmitter, BurstIsCappedAndEveryParticleRunsOut) {
    engine::ParticleEmitter emitter(Settings());
    emitter.Burst(40);
    EXPECT_EQ(emitter.Particles().size(), 40u);
    // Just 60 of these 100 fit beside the 40 already alive.
    emitter.Burst(100);
    EXPECT_EQ(emitter.Particles().size(), 100u);
    EXPECT_FALSE(emitter.IsPlaying());
    emitter.Update(1.0f);
    EXPECT_EQ(emitter.Particles().size(), 100u); // all younger than the shortest lifetime
    // The total age of 2.01 s is past the longest lifetime of 2.
    emitter.Update(1.01f);
    EXPECT_TRUE(emitter.Particles().empty());
    EXPECT_FALSE(emitter.IsAlive());
}

TEST(ParticleEmitter, PlayEmitsAtTheRateUntilStopped) {
    engine::ParticleEmitter emitter(Settings());
    emitter.Play();
    for (int i = 0; i < 60; ++i) emitter.Update(1.0f / 60.0f);
    // One second at 30 per second, and none has reached the shortest lifetime of 1.5 s. The
    // tolerance allows for rounding in the 60 steps.
    EXPECT_NEAR(double(emitter.Particles().size()), 30.0, 1.0);
    emitter.Stop();
    // A plain Stop ends emission but lets the living particles run out.
    EXPECT_TRUE(emitter.IsAlive());
    emitter.Update(2.5f);
    EXPECT_TRUE(emitter.Particles().empty());
    emitter.Play();
    emitter.Update(0.5f);
    // Passing true also removes the living particles at once.
    emitter.Stop(true);
    EXPECT_TRUE(emitter.Particles().empty());
}

TEST(ParticleEmitter, GravityBendsThePathsDown) {
    auto s = Settings();
    s.direction = 90.0f;
    s.spread = 0.0f;
    s.speedMin = s.speedMax = 300.0f;
    s.gravity = {0.0f, -600.0f};
    engine::ParticleEmitter emitter(s);
    emitter.Burst(1);
    emitter.Update(0.5f); // v = 300 - 600 t: the top of the arc
    const auto& p = emitter.Particles().front();
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-3);
    EXPECT_NEAR(p.position.y, 75.0f, 1.0f); // 300 t - 300 t², stepped at 1/30 s
    EXPECT_NEAR(p.position.x, 0.0f, 1e-3);
}

// One frame at time scale 50 equals the same game time in small steps.
TEST(ParticleEmitter, OneLongStepEqualsManySmallOnes) {
    // Identical constructor arguments make both emitters draw the same random values, which the
    // comparison by index needs.
    engine::ParticleEmitter a(Settings(), 7), b(Settings(), 7);
    a.Play();
    b.Play();
    a.Burst(10);
    b.Burst(10);
    // 50/60 s equals the 25 steps of 1/30 s below, and is too short for a particle to expire.
    a.Update(50.0f / 60.0f);
    for (int i = 0; i < 25; ++i) b.Update(1.0f / 30.0f);
    ASSERT_EQ(a.Particles().size(), b.Particles().size());
    for (std::size_t i = 0; i < a.Particles().size(); ++i) {
        EXPECT_NEAR(a.Particles()[i].position.x, b.Particles()[i].position.x, 1e-2);
        EXPECT_NEAR(a.Particles()[i].position.y, b.Particles()[i].position.y, 1e-2);
    }
}

TEST(ParticleEmitter, MeshHasAQuadPerParticleAroundItsPosition) {
    auto s = Settings();
    // Without speed, gravity or spin each quad stays upright on the origin, so its corners are 100
    // ± 5 and 50 ± 5.
    s.speedMin = s.speedMax = 0.0f;
    s.gravity = {};
    s.spinMin = s.spinMax = 0.0f;
    s.startSize = s.endSize = 10.0f;
    s.origin = {100, 50};
    engine::ParticleEmitter emitter(s);
    emitter.Burst(3);
    auto mesh = emitter.BuildLocalMesh(engine::Color(1, 0, 0));
    ASSERT_EQ(mesh.vertices.size(), 12u);
    EXPECT_EQ(mesh.indices.size(), 18u);
    EXPECT_NEAR(mesh.vertices[0].position.x, 95.0f, 1e-4); // lower left corner
    EXPECT_NEAR(mesh.vertices[0].position.y, 45.0f, 1e-4);
    EXPECT_NEAR(mesh.vertices[2].position.y, 55.0f, 1e-4);
    EXPECT_EQ(mesh.vertices[0].color, engine::Color(1, 0, 0));
}

} // namespace

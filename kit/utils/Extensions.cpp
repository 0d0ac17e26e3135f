/*
 * Implements the growth, random, motion and colour helpers. The random functions share one
 * generator and take the mutex around their draws. LookAt2D builds on LookAt2D_Angle and changes
 * the transform at once, while SetActive hands its work to a delayed coroutine action.
 */
#include "kit/utils/Extensions.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "kit/startup/Coroutines.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <random>

namespace kit {
namespace {

// Seeded once, on first use. Callers must hold g_randomMutex, since every draw changes the
// generator's state.
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
std::mutex g_randomMutex;

} // namespace

int MathfExt::Grow(int base, int level, double coefficient) {
    // Rounding up at each level adds up: 3 with coefficient 1.5 goes 5, 8, 12 in three levels,
    // where rounding once at the end would give 11.
    for (int i = 0; i < level; ++i) base = static_cast<int>(std::ceil(base * coefficient));
    return base;
}

double MathfExt::Grow(double base, int level, double coefficient, bool isMoreThanOne) {
    for (int i = 0; i < level; ++i) {
        double increase = base * coefficient - base;
        // With base 5 and coefficient 1.1 the increase of 0.5 becomes 1, giving 6. A coefficient
        // below 1 also grows by 1 per level here.
        if (isMoreThanOne && increase < 1) increase = 1;
        base += increase;
    }
    return base;
}

bool RandomExt::Random() {
    std::lock_guard lock(g_randomMutex);
    return std::bernoulli_distribution(0.5)(Generator());
}

engine::Color RandomExt::RandomColor() {
    std::lock_guard lock(g_randomMutex);
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    float r = channel(Generator()), g = channel(Generator()), b = channel(Generator());
    return {r, g, b, 1.0f};
}

engine::Vector2 MotionExt::Rotate(engine::Vector2 v, float degrees) {
    const double rad = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
}

float MotionExt::LookAt2D_Angle(const engine::RectTransform& transform, engine::Vector2 point) {
    const engine::Vector2 d = point - transform.Position();
    if (std::abs(d.x) < 0.00001f && std::abs(d.y) < 0.00001f) return 0;
    return static_cast<float>(std::atan2(d.y, d.x) * 180.0 / std::numbers::pi);
}

void MotionExt::LookAt2D(engine::RectTransform* transform, const engine::RectTransform* target, float rotSpeed) {
    if (!transform || !target) return;
    const engine::Vector2 d = target->Position() - transform->Position();
    // LookAt2D_Angle answers 0 for coinciding points, which would turn the transform towards the x
    // axis, so it must stay put here.
    if (std::abs(d.x) < 0.00001f && std::abs(d.y) < 0.00001f) return;
    const float wanted = LookAt2D_Angle(*transform, target->Position());
    // The signed shortest turn from the current world rotation, in -180..180.
    float turn = std::fmod(wanted - transform->WorldRotation(), 360.0f);
    // From -170 to a wanted 170 the difference is 340, which becomes a turn of -20.
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    // A negative speed counts as 0; std::clamp needs a lower bound that is not above the upper
    // one.
    const float limit = std::max(rotSpeed, 0.0f);
    turn = std::clamp(turn, -limit, limit);
    // The turn is a difference, so adding it to the local rotation leaves the parent's share
    // alone.
    transform->SetLocalRotation(transform->LocalRotation() + turn);
}

void MotionExt::Translate(engine::RectTransform* transform, engine::Vector2 move) {
    if (!transform) return;
    transform->SetPosition(transform->Position() + move);
}

std::string MotionExt::ToStringFormatted(std::chrono::seconds duration) {
    const long long total = duration.count();
    const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    std::string out;
    if (hours > 0) out += std::to_string(hours) + ":";
    // An hour forces the minutes to appear: 3605 s gives "1:0:5", not "1:5".
    if (minutes > 0 || hours > 0) out += std::to_string(minutes) + ":";
    return out + std::to_string(seconds);
}

void MotionExt::SetActive(engine::GameObject* object, bool state, float delay) {
    if (!object || !engine::Engine::Current()) return;
    Coroutines::ActionDelayed(
        [ref = engine::ObjectRef<engine::GameObject>(object), state] {
            if (auto* o = ref.Get()) o->SetActive(state);
        },
        delay);
}

engine::Color MotionExt::Inverted(engine::Color c) {
    return {1 - c.r, 1 - c.g, 1 - c.b, 1};
}

engine::Color MotionExt::InvertedBW(engine::Color c) {
    // Green weighs most: pure green gives about 0.58 and so black, pure red about 0.33 and so
    // white.
    return (c.r + 1.75f * c.g + 0.75f * c.b) * 0.333f > 0.5f ? engine::Color(0, 0, 0, 1) : engine::Color(1, 1, 1, 1);
}

} // namespace kit

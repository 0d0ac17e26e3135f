#pragma once

// Small everyday helpers: clamping, interpolation and compound growth of values, coin flips and
// random colours, null-safe invocation, 2D vector and colour helpers, and duration texts.

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "kit/startup/TypeName.h"

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>

namespace engine {
class RectTransform;
}

namespace kit {

class MathfExt {
public:
    static int Clamp(int value, int min, int max) { return value < min ? min : value > max ? max : value; }
    static double Clamp(double value, double min, double max) { return value < min ? min : value > max ? max : value; }
    // Not clamped: f outside 0..1 extrapolates.
    static double Lerp(double a, double b, double f) { return a + (b - a) * f; }
    // `level` times: base = ceiling(base * coefficient).
    static int Grow(int base, int level, double coefficient);
    // `level` times: base grows by base * coefficient - base, an increase below 1 raised to 1 when
    // isMoreThanOne.
    static double Grow(double base, int level, double coefficient, bool isMoreThanOne);
};

class RandomExt {
public:
    static bool Random();
    static bool RandomBool() { return Random(); }
    // Red, green and blue uniform in 0..1, alpha 1.
    static engine::Color RandomColor();
};

class EventActionExt {
public:
    static void SafeInvoke(const std::function<void()>& action) {
        if (action) action();
    }
    template <typename T>
    static void SafeInvoke(const std::function<void(T)>& action, T value) {
        if (action) action(std::move(value));
    }
};

class MotionExt {
public:
    // The vector rotated counter-clockwise by the angle.
    static engine::Vector2 Rotate(engine::Vector2 vector, float degrees);
    // Turns the transform towards the target's position by at most rotSpeed degrees per call, the
    // shorter way round; its x axis is the one that looks. Nothing when either is missing.
    static void LookAt2D(engine::RectTransform* transform, const engine::RectTransform* target, float rotSpeed);
    // The angle in degrees (-180..180, counter-clockwise from the x axis) of the direction from the
    // transform's world position to the point; 0 when they coincide within 0.00001.
    static float LookAt2D_Angle(const engine::RectTransform& transform, engine::Vector2 point);
    // Moves the transform by the offset in world space.
    static void Translate(engine::RectTransform* transform, engine::Vector2 move);
    // Hours and ":" when above 0, minutes and ":" when minutes or hours are above 0, then seconds;
    // no leading zeros: 1 h 2 min 3 s gives "1:2:3", 45 s gives "45".
    static std::string ToStringFormatted(std::chrono::seconds duration);
    // Switches the object on or off after `delay` seconds of game time (nothing when it is gone by
    // then).
    static void SetActive(engine::GameObject* object, bool state, float delay);
    // (1 - r, 1 - g, 1 - b), alpha 1.
    static engine::Color Inverted(engine::Color c);
    // Black on light colours, white on dark ones; alpha 1.
    static engine::Color InvertedBW(engine::Color c);
    // Copies a settings record into a target of the same type; a target of another type is left
    // as it is, with a console error naming the type it needs.
    template <typename Source, typename Target>
    static void CopyConvertedTo(const Source& source, Target& target) {
        if constexpr (std::is_same_v<Source, Target>) {
            target = source;
        } else {
            (void)source;
            (void)target;
            engine::Log::Error("Settings type is invalid! (Need " + SimpleTypeName<Source>() + ")");
        }
    }
};

} // namespace kit

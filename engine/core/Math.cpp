#include "engine/core/Math.h"

namespace engine {

namespace {

// The closed-form approximation of a critically damped spring, shared by both forms.
struct Spring {
    float omega;
    float decay;

    Spring(float smoothTime, float deltaTime) {
        omega = 2.0f / std::max(0.0001f, smoothTime);
        const float x = omega * deltaTime;
        decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    }

    // One axis of the step towards current - change; returns the new position.
    float Step(float current, float change, float& velocity, float deltaTime) const {
        const float temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * decay;
        return (current - change) + (change + temp) * decay;
    }
};

} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    const Spring spring(smoothTime, deltaTime);
    float change = current - target;
    if (maxSpeed > 0.0f) {
        const float maxChange = maxSpeed * std::max(0.0001f, smoothTime);
        change = std::clamp(change, -maxChange, maxChange);
    }
    float result = spring.Step(current, change, velocity, deltaTime);
    // Never past the target: stop on it when the step crossed it.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    const Spring spring(smoothTime, deltaTime);
    Vector2 change = current - target;
    if (maxSpeed > 0.0f) {
        const float maxChange = maxSpeed * std::max(0.0001f, smoothTime);
        const float length = change.Magnitude();
        if (length > maxChange && length > 0.0f) change = change * (maxChange / length);
    }
    Vector2 result{spring.Step(current.x, change.x, velocity.x, deltaTime),
                   spring.Step(current.y, change.y, velocity.y, deltaTime)};
    // Never past the target: stop on it when the step crossed it along the line.
    const Vector2 toTarget = target - current, past = result - target;
    if (toTarget.x * past.x + toTarget.y * past.y > 0.0f) {
        result = target;
        velocity = Vector2();
    }
    return result;
}

} // namespace engine

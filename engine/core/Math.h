#pragma once
// The engine's small value types: 2-vectors, colours, rectangles and 2D affine matrices, and the
// critically damped follow. Every layer above uses them, so they include only the standard library.
// World space of the UI is screen pixels with the origin at the bottom-left corner and y growing
// upwards, as in the engine model the game is written against.

#include <algorithm>
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Half() { return {0.5f, 0.5f}; }

    constexpr float operator[](int axis) const { return axis == 0 ? x : y; }
    constexpr float& operator[](int axis) { return axis == 0 ? x : y; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;

    // Component-wise product (the engine's Vector2.Scale).
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
};

constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

// Colour with float channels 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color Lerp(const Color& p, const Color& q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
};

// Axis-aligned rectangle: (x, y) is the minimum corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool operator==(const Rect&) const = default;

    // Intersection; an empty overlap gives a rectangle of size 0.
    Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix2D Identity() { return {}; }
    static Matrix2D Translation(Vector2 t) {
        Matrix2D m;
        m.tx = t.x;
        m.ty = t.y;
        return m;
    }
    // Translation * Rotation(degrees, counter-clockwise) * Scale, the order of a transform's local matrix.
    static Matrix2D TRS(Vector2 t, float degrees, Vector2 s) {
        const float rad = degrees * 3.14159265358979323846f / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        Matrix2D m;
        m.a = cs * s.x;
        m.b = sn * s.x;
        m.c = -sn * s.y;
        m.d = cs * s.y;
        m.tx = t.x;
        m.ty = t.y;
        return m;
    }

    Matrix2D operator*(const Matrix2D& o) const {
        Matrix2D m;
        m.a = a * o.a + c * o.b;
        m.b = b * o.a + d * o.b;
        m.c = a * o.c + c * o.d;
        m.d = b * o.c + d * o.d;
        m.tx = a * o.tx + c * o.ty + tx;
        m.ty = b * o.tx + d * o.ty + ty;
        return m;
    }
    Vector2 MultiplyPoint(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 MultiplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // Inverse; a singular matrix (scale 0) inverts to the identity so that callers never divide by zero.
    Matrix2D Inverse() const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return Identity();
        Matrix2D m;
        m.a = d / det;
        m.b = -b / det;
        m.c = -c / det;
        m.d = a / det;
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        return m;
    }
    // Rotation in degrees of the x axis, and the lengths of both axes (no skew assumed).
    float RotationDegrees() const { return std::atan2(b, a) * 180.0f / 3.14159265358979323846f; }
    Vector2 AxisScale() const {
        float sx = std::sqrt(a * a + b * b);
        float sy = std::sqrt(c * c + d * d);
        if (Determinant() < 0) sy = -sy;
        return {sx, sy};
    }
};

// Critically damped follow of a target (card flights, elastic scrolling): moves current towards
// target with the given smoothing time, carrying velocity between calls and never passing the
// target; maxSpeed <= 0 means no limit.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
// The same follow of a point: the speed limit holds for the length of the step and the check
// against passing the target runs along the line to it.
Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                   float deltaTime);

} // namespace engine

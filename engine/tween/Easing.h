#pragma once

#include <vector>

namespace engine {

// The easings the game uses: linear, cubic in (t^3), cubic out (1 - (1 - t)^3), and a curve of
// keys for anything else.
enum class Ease {
    Linear,
    InCubic,
    OutCubic
};

// t in [0, 1] -> eased progress; values outside [0, 1] are clamped first.
float Evaluate(Ease ease, float t);

// A curve of keys with tangents, evaluated by cubic Hermite between neighbouring keys and held
// flat before the first and after the last key (so a curve may overshoot between keys).
class AnimationCurve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    void AddKey(Key key);
    const std::vector<Key>& Keys() const { return _keys; }
    // 0 for a curve without keys.
    float Evaluate(float time) const;

private:
    std::vector<Key> _keys; // sorted by time
};

} // namespace engine

/*
 * Turns a progress or a time into a value, by a fixed formula or by interpolating between keys.
 * The constructor and AddKey keep the keys in time order, and the curve's Evaluate depends on that
 * order for its end checks and its binary search.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    }
    return t;
}

AnimationCurve::AnimationCurve(std::vector<Key> keys) : _keys(std::move(keys)) {
    std::stable_sort(_keys.begin(), _keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero, so the slope is 0 then. Using the slope for all tangents
    // makes the Hermite form a straight line.
    float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

void AnimationCurve::AddKey(Key key) {
    auto at =
        std::upper_bound(_keys.begin(), _keys.end(), key.time, [](float time, const Key& k) { return time < k.time; });
    _keys.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are per unit of time while s runs from 0 to 1, hence the factor span. At s = 0.5
    // the weights are 0.5, 0.125, 0.5 and -0.125.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace engine

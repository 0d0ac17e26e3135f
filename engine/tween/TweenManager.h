#pragma once

#include "engine/tween/Tween.h"

#include <cstddef>

namespace engine {

// Runs the live tweens once per frame, on the frame's scaled or real time.
class TweenManager {
public:
    template <class T>
    std::shared_ptr<ValueTween<T>> To(typename ValueTween<T>::Getter getter, typename ValueTween<T>::Setter setter,
                                      T end, double duration) {
        return Keep(std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration));
    }
    template <class T>
    std::shared_ptr<ValueTween<T>> FromTo(typename ValueTween<T>::Setter setter, T from, T end, double duration) {
        return Keep(std::make_shared<ValueTween<T>>(std::move(setter), from, end, duration));
    }
    std::shared_ptr<Sequence> CreateSequence() { return Keep(std::make_shared<Sequence>()); }
    // Runs callback after seconds (of game time unless realTime).
    std::shared_ptr<Sequence> DelayedCall(double seconds, std::function<void()> callback, bool realTime = false);

    // scaledDelta: frame time times the time scale; unscaledDelta: real frame time.
    void Update(double scaledDelta, double unscaledDelta);

    // Kills every tween with that target; returns how many.
    int Kill(const void* target, bool complete = false);
    void KillAll(bool complete = false);
    bool IsTweening(const void* target) const;
    // Live tweens at top level (sequences count once).
    std::size_t ActiveCount() const;

private:
    template <class P>
    P Keep(P tween) {
        (_updating ? _added : _tweens).push_back(tween);
        return tween;
    }
    std::vector<std::shared_ptr<Tween>> _tweens;
    std::vector<std::shared_ptr<Tween>> _added; // made during Update; they start next frame
    bool _updating = false;
};

} // namespace engine

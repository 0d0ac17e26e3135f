#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Easing.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

enum class LoopType {
    Restart, // every loop runs from the start again
    Yoyo     // every second loop runs backwards
};

// Base of value tweens and sequences: delay, loops, easing, completion, kill. Time is kept in
// seconds since the first update, delay included, so one large step (time scale 50) lands on the
// same state as many small ones.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease ease);
    // A curve over [0, 1] instead of an easing; its values are not clamped, so it may overshoot.
    Tween& SetEase(AnimationCurve curve);
    Tween& SetDelay(double seconds);
    // loops: 1 plays once, -1 loops until killed (not inside a sequence, where it counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Real time: the tween ignores the time scale (runs while the game is paused or sped up).
    Tween& SetUnscaled(bool realTime);
    Tween& OnComplete(std::function<void()> callback);
    // An id to kill tweens by (TweenManager::Kill(target)); the object is never touched.
    Tween& SetTarget(const void* target);
    // The tween dies quietly (no completion) once the linked object is gone.
    Tween& SetLink(std::weak_ptr<const void> owner);

    // Stops the tween. With complete, it first jumps to its end state and runs its completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { _paused = true; }
    void Play() { _paused = false; }

    bool IsActive() const { return _state == State::Running; }
    bool IsComplete() const { return _state == State::Completed; }
    bool IsKilled() const { return _state == State::Killed; }
    bool IsPaused() const { return _paused; }
    bool IsUnscaled() const { return _unscaled; }
    bool InSequence() const { return _inSequence; }
    const void* Target() const { return _target; }
    double Delay() const { return _delay; }
    int Loops() const { return _loops; }
    // Length of one loop, delay excluded.
    virtual double Duration() const = 0;
    // Delay plus all loops; negative when the tween loops for ever.
    double FullDuration() const;
    double Elapsed() const { return _time; }

    // Moves the tween forward by dt seconds of its own time; true once it has ended.
    bool Advance(double dt);

protected:
    Tween() = default;
    // Called once, when the delay has passed: take the start values.
    virtual void OnStart() {}
    // Show the state at position [0, Duration()] of loop loopIndex.
    virtual void ApplyAt(long loopIndex, double position) = 0;
    // Back to the state before the first update (inside sequences that loop or run backwards).
    virtual void OnRewind() {}

    // Seeks to time t (delay included); runs the completion when the end is reached.
    void SeekTo(double t);
    void Rewind();
    bool Alive() const;

    Ease _ease = Ease::Linear;
    std::optional<AnimationCurve> _curve;
    float EasedProgress(float t) const;

private:
    friend class Sequence;
    friend class TweenManager;
    enum class State {
        Running,
        Completed,
        Killed
    };

    void ApplyEnd();
    void Finish();

    double _delay = 0.0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    bool _unscaled = false;
    bool _paused = false;
    bool _started = false;
    bool _inSequence = false;
    State _state = State::Running;
    double _time = 0.0;
    long _loopIndex = 0;
    const void* _target = nullptr;
    bool _linked = false;
    std::weak_ptr<const void> _link;
    std::function<void()> _onComplete;
};

// Linear interpolation used by value tweens; types without + - * (colours of other libraries)
// overload it next to their own definition.
template <class T>
T TweenLerp(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}
inline Color TweenLerp(const Color& from, const Color& to, float t) {
    return Color::Lerp(from, to, t);
}

template <class T>
class ValueTween : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // From the value the getter gives when the tween starts (after its delay) to end.
    ValueTween(Getter getter, Setter setter, T end, double duration)
        : _getter(std::move(getter)), _setter(std::move(setter)), _to(end), _duration(duration) {}
    // From a given value.
    ValueTween(Setter setter, T from, T end, double duration)
        : _setter(std::move(setter)), _from(from), _to(end), _duration(duration) {}

    double Duration() const override { return _duration; }
    const T& From() const { return _from; }
    const T& To() const { return _to; }

protected:
    void OnStart() override {
        if (_getter) _from = _getter();
    }
    void ApplyAt(long, double position) override {
        float t = _duration > 0.0 ? float(position / _duration) : 1.0f;
        if (_setter) _setter(TweenLerp(_from, _to, EasedProgress(t)));
    }
    void OnRewind() override {
        if (_setter) _setter(_from);
    }

private:
    Getter _getter;
    Setter _setter;
    T _from{};
    T _to;
    double _duration;
};

// Tweens, intervals and callbacks on one timeline. Each tween takes its start value when the
// timeline first reaches it, so appended moves chain from where the previous one ended.
class Sequence : public Tween {
public:
    Sequence() = default;
    // At the end of the timeline.
    Sequence& Append(std::shared_ptr<Tween> tween);
    // At the start of the item appended last.
    Sequence& Join(std::shared_ptr<Tween> tween);
    Sequence& Insert(double at, std::shared_ptr<Tween> tween);
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(double at, std::function<void()> callback);

    double Duration() const override { return _duration; }

protected:
    void ApplyAt(long loopIndex, double position) override;
    void OnRewind() override;

private:
    struct Item {
        double at = 0.0;
        std::shared_ptr<Tween> tween; // or a callback
        std::function<void()> callback;
        bool fired = false;
        double Length() const;
    };
    void Add(double at, std::shared_ptr<Tween> tween);
    void SeekLocal(double to);
    void RewindItems();

    std::vector<Item> _items;
    double _duration = 0.0;
    double _lastStart = 0.0;
    double _position = 0.0;
    long _appliedLoop = 0;
};

} // namespace engine

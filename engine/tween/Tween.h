#pragma once

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Easing.h"

#include <concepts>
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

// Tween's setters returning the tween they were called on as its own type, so that a chain begun
// on a value tween or a sequence stays one (`sequence->SetLoops(2).Append(...)`).
template <class Self>
class TypedTween : public Tween {
public:
    Self& SetEase(Ease ease) { return Chain(Tween::SetEase(ease)); }
    Self& SetEase(AnimationCurve curve) { return Chain(Tween::SetEase(std::move(curve))); }
    Self& SetDelay(double seconds) { return Chain(Tween::SetDelay(seconds)); }
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { return Chain(Tween::SetLoops(loops, type)); }
    Self& SetUnscaled(bool realTime) { return Chain(Tween::SetUnscaled(realTime)); }
    Self& OnComplete(std::function<void()> callback) { return Chain(Tween::OnComplete(std::move(callback))); }
    Self& SetTarget(const void* target) { return Chain(Tween::SetTarget(target)); }
    Self& SetLink(std::weak_ptr<const void> owner) { return Chain(Tween::SetLink(std::move(owner))); }

protected:
    TypedTween() = default;

private:
    Self& Chain(Tween&) { return static_cast<Self&>(*this); }
};

template <class T>
class ValueTween : public TypedTween<ValueTween<T>> {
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
        if (_setter) _setter(TweenLerp(_from, _to, this->EasedProgress(t)));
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
class Sequence : public TypedTween<Sequence> {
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

// Waits until a tween or a sequence has ended: completed, killed, or dropped with its link. A
// tween that loops for ever ends only when killed.
//     auto fade = TweenAlpha(group, 0, 0.3);
//     co_await fade;
// Await a named tween (or a reference a setter returns), never a tween made inside the co_await:
// g++ 12 would release that temporary twice (see engine/core/Routine.h).
class WaitForTween final : public WaitInstruction {
public:
    WaitForTween() = default;
    // Tweens made by the manager and the factories are owned by shared pointers; one that is not
    // has nothing to wait for.
    explicit WaitForTween(const Tween& tween) : _tween(tween.weak_from_this()) {}

    bool KeepWaiting(const Clock&) override {
        auto tween = _tween.lock();
        if (tween && tween->IsActive()) return true;
        _completed = tween && tween->IsComplete();
        return false;
    }
    // Whether it ran to its end (not killed or dropped) by the time the wait was over.
    bool Completed() const { return _completed; }

private:
    std::weak_ptr<const Tween> _tween;
    bool _completed = false;
};

inline WaitForTween AsWait(const Tween& tween) {
    return WaitForTween(tween);
}
template <class T>
requires std::derived_from<T, Tween> WaitForTween AsWait(const std::shared_ptr<T>& tween) {
    return tween ? WaitForTween(*tween) : WaitForTween();
}

} // namespace engine

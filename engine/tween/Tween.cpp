/*
 * Maps time onto a loop and a position in it, for single tweens and for timelines of them. Advance
 * feeds SeekTo, which waits out the delay, calls OnStart once and hands loop and position to the
 * virtual ApplyAt, or ends through ApplyEnd and Finish. A sequence is itself a tween whose ApplyAt
 * seeks its children, so nested ones take the same path. Seeking does nothing once the state has
 * left Running; Rewind revives a completed tween but not a killed one.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

Tween& Tween::SetEase(Ease ease) {
    _ease = ease;
    // EasedProgress prefers a curve, so an earlier one has to go for the easing to take effect.
    _curve.reset();
    return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
    _curve = std::move(curve);
    return *this;
}

Tween& Tween::SetDelay(double seconds) {
    _delay = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    _loops = loops < 0 ? -1 : std::max(1, loops);
    _loopType = type;
    return *this;
}

Tween& Tween::SetUnscaled(bool realTime) {
    _unscaled = realTime;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    _onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    _target = target;
    return *this;
}

Tween& Tween::SetLink(std::weak_ptr<const void> owner) {
    _link = std::move(owner);
    // An empty weak pointer also reports expired, so this flag tells a tween that was never linked
    // from one whose owner is gone.
    _linked = true;
    return *this;
}

double Tween::FullDuration() const {
    if (_loops < 0 && !_inSequence) return -1.0;
    // The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5.
    return _delay + Duration() * std::max(1, _loops);
}

bool Tween::Alive() const {
    return !_linked || !_link.expired();
}

float Tween::EasedProgress(float t) const {
    if (_curve) return _curve->Evaluate(t);
    return Evaluate(_ease, t);
}

void Tween::Kill(bool complete) {
    if (_state != State::Running) return;
    if (complete && Alive()) {
        // A tween still in its delay takes its start values first, since ApplyEnd may land on them
        // (an even yoyo count).
        if (!_started) {
            _started = true;
            OnStart();
        }
        ApplyEnd();
        Finish();
    } else {
        _state = State::Killed;
    }
}

bool Tween::Advance(double dt) {
    if (_state != State::Running) return true;
    if (_paused) return false;
    SeekTo(_time + std::max(0.0, dt));
    return _state != State::Running;
}

void Tween::SeekTo(double t) {
    if (_state != State::Running) return;
    if (!Alive()) {
        _state = State::Killed;
        return;
    }
    _time = t;
    if (t < _delay) return;
    if (!_started) {
        _started = true;
        OnStart();
    }
    double elapsed = t - _delay;
    double length = Duration();
    int loops = (_loops < 0 && !_inSequence) ? -1 : std::max(1, _loops);
    // Sums of frame times fall short of the exact end by rounding; a nanosecond counts as there.
    constexpr double kTimeEpsilon = 1e-9;
    if (loops > 0 && elapsed >= length * loops - kTimeEpsilon) {
        ApplyEnd();
        Finish();
        return;
    }
    if (length <= 0.0) { // a zero-length tween looping for ever rests on its end
        ApplyAt(0, 0.0);
        return;
    }
    // With length 2 and elapsed 3.5 the index is 1 and the position 1.5; a yoyo runs that loop
    // backwards and shows 0.5.
    auto index = long(std::floor(elapsed / length));
    double position = elapsed - double(index) * length;
    bool backwards = _loopType == LoopType::Yoyo && index % 2 == 1;
    _loopIndex = index;
    ApplyAt(index, backwards ? length - position : position);
}

void Tween::ApplyEnd() {
    // Two yoyo loops end on loop 1, so at position 0; an endless tween ends the loop it is in.
    long last = _loops > 0 ? _loops - 1 : _loopIndex;
    if (_loops < 0 && _inSequence) last = 0;
    bool backwards = _loopType == LoopType::Yoyo && last % 2 == 1;
    ApplyAt(last, backwards ? 0.0 : Duration());
}

void Tween::Finish() {
    if (_state != State::Running) return; // killed by a callback on the way to the end
    _state = State::Completed;
    auto callback = _onComplete; // a copy: the callback may replace or drop it
    if (callback) callback();
}

void Tween::Rewind() {
    if (_state == State::Killed) return;
    _state = State::Running;
    _time = 0.0;
    _loopIndex = 0;
    // _started stays set, so a replay does not call OnStart again and keeps the start values first
    // taken.
    if (_started) OnRewind();
}

double Sequence::Item::Length() const {
    return tween ? std::max(0.0, tween->FullDuration()) : 0.0;
}

void Sequence::Add(double at, std::shared_ptr<Tween> tween) {
    if (!tween) return;
    // Set before Length() is called below: an endless tween outside a sequence reports -1, which
    // would count as zero length.
    tween->_inSequence = true;
    Item item;
    item.at = std::max(0.0, at);
    item.tween = std::move(tween);
    // Not recomputed later, so give the child its delay and loops before adding it.
    _duration = std::max(_duration, item.at + item.Length());
    _lastStart = item.at;
    _items.push_back(std::move(item));
}

Sequence& Sequence::Append(std::shared_ptr<Tween> tween) {
    Add(_duration, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> tween) {
    Add(_lastStart, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(double at, std::shared_ptr<Tween> tween) {
    Add(at, std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    // A Join after an interval starts together with the interval, not after it.
    _lastStart = _duration;
    _duration += std::max(0.0, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(_duration, std::move(callback));
}

Sequence& Sequence::InsertCallback(double at, std::function<void()> callback) {
    Item item;
    item.at = std::max(0.0, at);
    item.callback = std::move(callback);
    _duration = std::max(_duration, item.at);
    _items.push_back(std::move(item));
    return *this;
}

void Sequence::ApplyAt(long loopIndex, double position) {
    // Every loop passed since the last update is run to its end in its direction, so a large
    // step (time scale 50) runs the same callbacks as many small ones.
    while (_appliedLoop < loopIndex && _state == State::Running) {
        bool backwards = _loopType == LoopType::Yoyo && _appliedLoop % 2 == 1;
        SeekLocal(backwards ? 0.0 : _duration);
        // Restart returns to position 0 and arms the callbacks again; a yoyo stays at the end it
        // reached, so the next loop seeks the other way.
        if (_loopType == LoopType::Restart) RewindItems();
        ++_appliedLoop;
    }
    if (_state == State::Running) SeekLocal(position);
}

void Sequence::OnRewind() {
    RewindItems();
    _appliedLoop = 0;
}

void Sequence::RewindItems() {
    // Last item first: where several tweens drive one value, the earliest item writes its start
    // value last and wins.
    for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
        if (it->tween) it->tween->Rewind();
        it->fired = false;
    }
    _position = 0.0;
}

void Sequence::SeekLocal(double to) {
    double from = _position;
    if (to >= from) {
        // Step through every start and end in between, so that callbacks and completions run in
        // timeline order even when one update crosses many of them.
        std::vector<double> stops;
        // With tweens at 0 to 1 and 1 to 3, a seek from 0.5 to 2.5 stops at 1 before 2.5, so the
        // second tween starts from the value the first ended on.
        for (const Item& item : _items) {
            for (double b : {item.at, item.at + item.Length()})
                if (b > from && b < to) stops.push_back(b);
        }
        std::sort(stops.begin(), stops.end());
        stops.push_back(to);
        for (double stop : stops) {
            for (Item& item : _items) {
                if (item.at > stop) continue;
                if (item.tween) {
                    item.tween->SeekTo(stop - item.at);
                } else if (!item.fired) {
                    item.fired = true;
                    if (item.callback) item.callback();
                }
                if (_state != State::Running) return; // a callback killed the sequence
            }
        }
    } else {
        // Backwards (a yoyo loop): values follow, callbacks do not run and are armed again.
        for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
            Item& item = *it;
            double local = to - item.at;
            if (!item.tween) {
                if (item.at > to) item.fired = false;
                continue;
            }
            Tween& tween = *item.tween;
            if (!tween._started) continue;
            if (local < tween._delay) {
                tween.Rewind();
                continue;
            }
            // SeekTo returns at once unless the tween is running, so a completed one is reopened
            // to follow; a killed one stays dead.
            if (tween._state == State::Completed) tween._state = State::Running;
            tween.SeekTo(local);
        }
    }
    _position = to;
}

} // namespace engine

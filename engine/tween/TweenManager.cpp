/*
 * Steps the top-level tweens on each update, and kills or counts them. Tweens made during an
 * update wait in _added, so _tweens does not grow under the loop; kills and queries therefore walk
 * both lists. Tweens inside a sequence are skipped, because the sequence moves them, and leave
 * _tweens when an update cleans up.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sequence> TweenManager::DelayedCall(double seconds, std::function<void()> callback, bool realTime) {
    auto sequence = CreateSequence();
    // The interval moves the end of the timeline to seconds, and the callback is placed there; a
    // negative delay counts as 0.
    sequence->AppendInterval(seconds).AppendCallback(std::move(callback));
    sequence->SetUnscaled(realTime);
    return sequence;
}

void TweenManager::Update(double scaledDelta, double unscaledDelta) {
    _updating = true;
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        std::shared_ptr<Tween> tween = _tweens[i]; // kept alive through its own callbacks
        if (tween->_inSequence) continue;
        tween->Advance(tween->_unscaled ? unscaledDelta : scaledDelta);
    }
    _updating = false;
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return t->_inSequence || !t->IsActive(); });
    for (auto& tween : _added) _tweens.push_back(std::move(tween));
    _added.clear();
}

int TweenManager::Kill(const void* target, bool complete) {
    int count = 0;
    for (auto* list : {&_tweens, &_added}) {
        // By index, with the size read again each turn: a completion callback run by Kill may
        // create a tween, and the push would invalidate iterators.
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::shared_ptr<Tween> tween = (*list)[i];
            if (tween->Target() == target && tween->IsActive() && !tween->_inSequence) {
                tween->Kill(complete);
                ++count;
            }
        }
    }
    return count;
}

void TweenManager::KillAll(bool complete) {
    for (auto* list : {&_tweens, &_added}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::shared_ptr<Tween> tween = (*list)[i];
            if (!tween->_inSequence) tween->Kill(complete);
        }
    }
}

bool TweenManager::IsTweening(const void* target) const {
    for (const auto* list : {&_tweens, &_added})
        for (const auto& tween : *list)
            if (tween->Target() == target && tween->IsActive() && !tween->_inSequence) return true;
    return false;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t count = 0;
    for (const auto* list : {&_tweens, &_added})
        for (const auto& tween : *list)
            if (tween->IsActive() && !tween->_inSequence) ++count;
    return count;
}

} // namespace engine

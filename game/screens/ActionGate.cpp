/*
 * Sorts each hint or undo press into one of four paths: free, after a video, counted against the
 * maximum, or a video that only resets the count. In the last path the action itself does not run,
 * so the player has to press again. Callbacks that run an action after a video test the gate's
 * lifetime token first, while those that only reset a count capture nothing and work without the
 * gate.
 */
#include "game/screens/ActionGate.h"

#include <string>

#include "engine/core/Log.h"
#include "kit/prefs/PlayerPrefsManager.h"

namespace screens {

namespace {

int Read(const char* key) {
    return kit::PlayerPrefsManager::GetInt(key, 0);
}
void Write(const char* key, int value) {
    kit::PlayerPrefsManager::SetInt(key, value);
}

} // namespace

int ActionGate::HintsUsed() {
    return Read(kHintKey);
}
int ActionGate::UndoUsed() {
    return Read(kUndoKey);
}
int ActionGate::SolutionsUsed() {
    return Read(kSolutionKey);
}

void ActionGate::Hint(const std::function<bool()>& hasHint, std::function<void()> play, std::function<void()> noHint) {
    int max = HintsMax();
    engine::Log::Info("xxx OnHintsPressed hints " + std::to_string(max) + " adshit " + std::to_string(HintsUsed()));
    if (max < 0) {
        GiveHint(true, hasHint, play, noHint);
    } else if (max == 0) {
        _video.ShowRewardedVideo([this, alive = std::weak_ptr<int>(_alive), hasHint, play, noHint](bool earned) {
            if (earned && !alive.expired()) GiveHint(true, hasHint, play, noHint);
        });
    } else if (HintsUsed() < max) {
        GiveHint(false, hasHint, play, noHint);
    } else {
        _video.ShowRewardedVideo([](bool earned) {
            if (earned) Write(kHintKey, 0);
        });
    }
}

void ActionGate::GiveHint(bool isFree, const std::function<bool()>& hasHint, const std::function<void()>& play,
                          const std::function<void()>& noHint) {
    if (hasHint && hasHint()) {
        // Counted only once the board is known to have a hint, so a press that ends in noHint
        // costs nothing.
        if (!isFree) Write(kHintKey, HintsUsed() + 1);
        if (play) play();
    } else if (noHint) {
        noHint();
    }
}

void ActionGate::Undo(std::function<void()> undo) {
    int max = UndoMax();
    if (max < 0) {
        GiveUndo(true, undo);
    } else if (max == 0) {
        _video.ShowRewardedVideo([this, alive = std::weak_ptr<int>(_alive), undo](bool earned) {
            if (earned && !alive.expired()) GiveUndo(true, undo);
        });
    } else if (UndoUsed() + 1 <= max) {
        GiveUndo(false, undo);
    } else {
        _video.ShowRewardedVideo([](bool earned) {
            if (earned) Write(kUndoKey, 0);
        });
    }
}

void ActionGate::GiveUndo(bool isFree, const std::function<void()>& undo) {
    if (!isFree) Write(kUndoKey, UndoUsed() + 1);
    if (undo) undo();
}

void ActionGate::Solution(const std::function<void()>& start) {
    int used = SolutionsUsed();
    // With a total of 3, used values 0, 1 and 2 replay without a video, and from 3 on one is
    // requested. The increment is written before that request because done may be called before
    // ShowRewardedVideo returns, and its reset to 0 must then be the last write.
    Write(kSolutionKey, used + 1);
    if (used >= kSolutionTotal)
        _video.ShowRewardedVideo([](bool earned) {
            if (earned) Write(kSolutionKey, 0);
        });
    if (start) start();
}

} // namespace screens

#pragma once

// Free hints, undos and solution replays, and the rewarded videos beyond them. The counts of uses
// since the last refill persist in the preferences store; a watched video refills them. A maximum
// of 0 asks a video for every use, a negative one makes every use free. Main thread only.

#include <functional>
#include <memory>

namespace screens {

// The ads facade's rewarded video, as the HUD needs it: done(true) once the reward is earned,
// done(false) when no video can be shown or it was not watched to the end.
class IRewardedVideo {
public:
    virtual ~IRewardedVideo() = default;
    virtual void ShowRewardedVideo(std::function<void(bool)> done) = 0;
};

// No ads service: no video is ever available.
class NoRewardedVideo final : public IRewardedVideo {
public:
    void ShowRewardedVideo(std::function<void(bool)> done) override {
        if (done) done(false);
    }
};

class ActionGate {
public:
    static constexpr int kSolutionTotal = 3;
    static constexpr const char* kHintKey = "countAdsHitHint";
    static constexpr const char* kUndoKey = "countAdsHitUndo";
    static constexpr const char* kSolutionKey = "countAdsSolution";

    ActionGate(IRewardedVideo& video, std::function<int()> hintsMax, std::function<int()> undoMax)
        : _video(video), _hintsMax(std::move(hintsMax)), _undoMax(std::move(undoMax)) {}

    // hasHint tells whether the board has a hint; play gives it, noHint shows that there is none.
    void Hint(const std::function<bool()>& hasHint, std::function<void()> play, std::function<void()> noHint);
    void Undo(std::function<void()> undo);
    // The replay starts at once; beyond the free ones a video is asked for as well.
    void Solution(const std::function<void()>& start);

    int HintsMax() const { return _hintsMax ? _hintsMax() : 5; }
    int UndoMax() const { return _undoMax ? _undoMax() : 5; }
    static int HintsUsed();
    static int UndoUsed();
    static int SolutionsUsed();
    int HintsAvailable() const { return HintsMax() - HintsUsed(); }
    int UndoAvailable() const { return UndoMax() - UndoUsed(); }
    static int SolutionsAvailable() { return kSolutionTotal - SolutionsUsed(); }

private:
    void GiveHint(bool isFree, const std::function<bool()>& hasHint, const std::function<void()>& play,
                  const std::function<void()>& noHint);
    void GiveUndo(bool isFree, const std::function<void()>& undo);

    IRewardedVideo& _video;
    // A video may answer after the gate is gone (the scene changed meanwhile): then nothing runs.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    std::function<int()> _hintsMax;
    std::function<int()> _undoMax;
};

} // namespace screens

#pragma once

// Automated play through the deal's solution (the command line's --autoplay and --autoplay-steps):
// each solution step is played as the player would play it (a drop on the step's destination, a
// press on the stock), at the fastest replay speed, one action every tenth frame. A resumed game
// plays on when its stored steps are the solution's first steps; otherwise the deal starts again.
// When the game's end has been reported, the summary line is written and the program quits.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace session {

class GameController;
class BoardView;

struct AutoplayOptions {
    bool enabled = false;
    int steps = -1; // play this many solution steps, then hold (< 0: to the end)
};

class Autoplay : public engine::Component {
public:
    static constexpr int kFramesPerAction = 10;
    static constexpr int kEndingFrames = 600;

    // One action of the player and the solution steps it covers.
    struct Action {
        enum class Kind {
            Move,
            Draw,
            Recycle
        } kind = Kind::Move;
        int id = 0;
        int destination = 0;
        int steps = 1;
    };

    void Setup(GameController& controller, BoardView& board, AutoplayOptions options,
               std::function<void(const std::string&)> out);

    // The exit code of the last automated game: 0 won, 3 ended without a win, -1 none ended.
    static int LastExitCode();
    static void ResetExitCode();

    int RestoredSteps() const { return _restoredSteps; }
    int PlayedSteps() const { return _playedSteps; }
    bool Paused() const { return _state == State::Paused; }
    bool Finished() const { return _state == State::Finished; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class State {
        Waiting,
        Restarting,
        Playing,
        Paused,
        Ending,
        Finished
    };
    void Plan();
    bool Perform(const Action& action);
    void OnGameEnded(bool won);
    std::string Summary(bool won) const;

    GameController* _controller = nullptr;
    BoardView* _board = nullptr;
    AutoplayOptions _options;
    std::function<void(const std::string&)> _out;
    State _state = State::Waiting;
    std::vector<Action> _actions;
    size_t _next = 0;
    int _playedSteps = 0;
    int _restoredSteps = 0;
    bool _resumed = false;
    int _endingFrames = 0;
    engine::CallbackId _ended;
    bool _hooked = false;
};

} // namespace session

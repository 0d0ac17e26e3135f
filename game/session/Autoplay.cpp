/*
 * Plays a deal's solution without a player, as a state machine stepped by Update. Waiting plans
 * the actions and compares them with the stored steps, leading to Playing directly or through
 * Restarting; Playing ends in Paused or Ending. The controller's GameEnded event moves it to
 * Finished, where the exit code is set and the engine told to quit. Setup must run first, as
 * Update does nothing without a controller.
 */
#include "game/session/Autoplay.h"

#include "engine/core/Log.h"
#include "game/session/BoardView.h"
#include "game/session/GameController.h"
#include "game/session/GameSettings.h"

namespace session {

namespace {
// Kept outside the component so that the code can still be read after the component is destroyed.
int g_exitCode = -1;
}

int Autoplay::LastExitCode() {
    return g_exitCode;
}

void Autoplay::ResetExitCode() {
    g_exitCode = -1;
}

void Autoplay::Setup(GameController& controller, BoardView& board, AutoplayOptions options,
                     std::function<void(const std::string&)> out) {
    _controller = &controller;
    _board = &board;
    _options = options;
    _out = std::move(out);
    // The handler captures this, so the id is kept for OnDestroy to remove it; the controller must
    // still exist at that point.
    _ended = controller.GameEnded.Add([this](bool won) { OnGameEnded(won); });
    _hooked = true;
}

void Autoplay::OnDestroy() {
    if (_hooked && _controller) _controller->GameEnded.Remove(_ended);
    _hooked = false;
}

// Turns solution steps into player actions. A TurnCard is no action of its own but adds to the
// step count of the action after it: Move, TurnCard, Move becomes two moves of 1 and 2 steps.
// Turns after the last action are counted nowhere.
void Autoplay::Plan() {
    using State = game::ContractCommand::State;
    _actions.clear();
    const std::vector<game::ContractCommand>& solution = _controller->GetSolitaire()->GetSolution();
    int pendingTurns = 0;
    for (const game::ContractCommand& step : solution) {
        switch (step.action) {
        case State::TurnCard:
            ++pendingTurns; // turned by the move that uncovers the card
            break;
        case State::Move:
            _actions.push_back({Action::Kind::Move, step.idFrom, step.idTo, 1 + pendingTurns});
            pendingTurns = 0;
            break;
        case State::ShiftDeckOnece:
        case State::ShiftDeckTwice:
        case State::ShiftDeckThird:
            _actions.push_back({Action::Kind::Draw, 0, 0, 1 + pendingTurns});
            pendingTurns = 0;
            break;
        case State::ReverseDeck:
            _actions.push_back({Action::Kind::Recycle, 0, 0, 1 + pendingTurns});
            pendingTurns = 0;
            break;
        default:
            break;
        }
    }
}

// Success is read from the undo history: a played action adds exactly one entry, so an unchanged
// count means that the board refused it.
bool Autoplay::Perform(const Action& action) {
    size_t before = _controller->UndoCount();
    switch (action.kind) {
    case Action::Kind::Move:
        _board->DropCard(action.id, {action.destination});
        break;
    case Action::Kind::Draw:
    // Both are the same press on the stock; the kinds are kept apart for the comparison with the
    // stored steps in Update.
    case Action::Kind::Recycle:
        _board->PressStock();
        break;
    }
    return _controller->UndoCount() == before + 1;
}

void Autoplay::Update() {
    if (!_controller || !_options.enabled) return;
    switch (_state) {
    case State::Waiting: {
        if (!_controller->IsReady()) return;
        Plan();
        _resumed = _controller->WasResumed();
        // How much of the solution the position holds: the stored steps, in order, as actions.
        const std::vector<DataCardResume>& recorded = _controller->Steps().dataCardResumes;
        // Counted apart, because matched is an index into the actions while steps counts solution
        // steps, and one action may cover several.
        size_t matched = 0;
        int steps = 0;
        for (; matched < recorded.size() && matched < _actions.size(); ++matched) {
            const DataCardResume& r = recorded[matched];
            const Action& a = _actions[matched];
            bool same = a.kind == Action::Kind::Move
                            ? (!r.ShiftDeck() && !r.TurnDeck() && r.id == a.id && r.bestPlaceId == a.destination)
                        : a.kind == Action::Kind::Draw ? r.ShiftDeck()
                                                       : r.TurnDeck();
            if (!same) break;
            steps += a.steps;
        }
        _restoredSteps = steps;
        // A record longer than the plan fails here too, since the loop stops at the shorter list.
        // An empty record passes with 0 matched, and play begins at the first action.
        if (matched != recorded.size()) {
            engine::Log::Info("[Autoplay] the stored steps are not the solution's first steps; the deal starts again");
            _state = State::Restarting;
            _controller->OnRestartPressed();
            return;
        }
        _next = matched;
        _playedSteps = steps;
        _state = State::Playing;
        return;
    }
    case State::Restarting:
        // Waits for the old steps to be gone as well, so that play does not begin on the position
        // being abandoned.
        if (!_controller->IsReady() || !_controller->Steps().dataCardResumes.empty()) return;
        _next = 0;
        _playedSteps = 0;
        _state = State::Playing;
        return;
    case State::Playing: {
        if (GetEngine().FrameCount() % kFramesPerAction != 0 || !_controller->IsReady()) return;
        _board->movementManager.SetMovingSpeed(SmoothMovementManager::Speed::Solution3x);
        // An action is not split, so the hold may come early: with a limit of 5, 4 steps played
        // and a next action of 2, it pauses at 4. With a limit set, a finished plan also pauses
        // here and does not go on to Ending.
        if (_options.steps >= 0 &&
            (_next >= _actions.size() || _playedSteps + _actions[_next].steps > _options.steps)) {
            _state = State::Paused;
            if (_out) _out("autoplay: paused at step " + std::to_string(_playedSteps));
            return;
        }
        if (_next >= _actions.size()) {
            _state = State::Ending; // the win follows once the checks see it
            return;
        }
        const Action& action = _actions[_next];
        if (!Perform(action)) {
            engine::Log::Warning("[Autoplay] solution step " + std::to_string(_playedSteps + 1) +
                                 " cannot be played; the game ends");
            // Set before the call: if the end is reported during it, OnGameEnded sets Finished,
            // and a later assignment would overwrite that.
            _state = State::Ending;
            _controller->OnNoUsefulHintsPressed();
            return;
        }
        _playedSteps += action.steps;
        ++_next;
        return;
    }
    case State::Ending:
        // The win follows within a second of the last step; a game that is not won by then ends. A
        // won game waits for its end (the win screen and the card dance).
        if (_controller->GetManagerLogic().isGameWin) return;
        if (++_endingFrames > kEndingFrames) {
            // Starting the count again repeats the request after another 600 frames if no end has
            // been reported by then.
            _endingFrames = 0;
            _controller->OnNoUsefulHintsPressed();
        }
        return;
    default:
        return;
    }
}

void Autoplay::OnGameEnded(bool won) {
    // The first reported end counts; later ones would otherwise write a second summary. The
    // handler is subscribed even with autoplay off, hence the test of enabled.
    if (_state == State::Finished || !_options.enabled) return;
    _state = State::Finished;
    g_exitCode = won ? 0 : 3;
    if (_out) _out(Summary(won));
    GetEngine().Quit();
}

std::string Autoplay::Summary(bool won) const {
    const GameSettings& s = GameSettings::Instance();
    ManagerLogic& logic = _controller->GetManagerLogic();
    // The first flag set wins, in this order, and with none set the mode is reported as standard.
    std::string scoring = s.isStandardSet          ? "standard"
                          : s.isVegasSet           ? "vegas"
                          : s.isCumulativeVegasSet ? "cumulative"
                                                   : "standard";
    return std::string("result: ") + (won ? "won" : "lost") + ", resumed: " + (_resumed ? "yes" : "no") +
           ", restored-steps: " + std::to_string(_restoredSteps) + ", draw: " + (s.isOneCardSet ? "1" : "3") +
           ", scoring: " + scoring + ", score: " + std::to_string(logic.score) +
           ", moves: " + std::to_string(logic.moves) + ", seconds: " + std::to_string(static_cast<int>(logic.timer));
}

} // namespace session

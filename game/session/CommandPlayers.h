#pragma once

// The players of commands: the undo history of the player's actions, a cursor over a list, and the
// list player of hints and solution replay (one command every tenth frame, with pause).

#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "game/rules/Commands.h"

namespace session {

class CommandExecutor {
public:
    // Runs after every undo (the resume drops its last step).
    std::function<void()> onUnexecuted;

    void Execute(game::CommandPtr command, bool canUndo);
    // Takes back the last command; nothing on an empty history.
    void Unexecute();
    bool HasCommands() const { return !_executedCommands.empty(); }
    std::size_t Count() const { return _executedCommands.size(); }
    void Reset() { _executedCommands.clear(); }

private:
    std::vector<game::CommandPtr> _executedCommands;
};

class CommandListExecutor {
public:
    void Add(game::CommandPtr command) { _listCommands.push_back(std::move(command)); }
    bool HasNext() const { return _iterator < _listCommands.size(); }
    void ExecuteNext();
    void Reset() {
        _listCommands.clear();
        _iterator = 0;
    }
    std::size_t Position() const { return _iterator; }

private:
    std::size_t _iterator = 0;
    std::vector<game::CommandPtr> _listCommands;
};

class CommandListUpdater : public engine::Component {
public:
    static constexpr int kFramesPerCommand = 10;

    // Appends the list (callers reset first) and clears the pause.
    void ExecuteList(const std::vector<game::CommandPtr>& list, std::function<void()> onCommandExecuted,
                     std::function<void()> onListExecuted);
    void Pause() { _pause = true; }
    void Continue() { _pause = false; }
    bool IsPaused() const { return _pause; }
    // Empties the list and forgets both actions (a reset list ends without its final action).
    void Reset();
    bool IsPlaying() const { return _isHintsAnim; }

protected:
    void Update() override;

private:
    CommandListExecutor _executor;
    std::function<void()> _onCommandExecuted;
    std::function<void()> _onCommandsListExecuted;
    bool _pause = false;
    bool _isHintsAnim = false;
};

} // namespace session

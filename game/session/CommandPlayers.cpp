/*
 * Runs game commands with an undo stack, through a cursor, or timed by the frame counter. The
 * timed player feeds the cursor, whose list is emptied only by a reset.
 */
#include "game/session/CommandPlayers.h"

namespace session {

void CommandExecutor::Execute(game::CommandPtr command, bool canUndo) {
    if (!command) return;
    command->execute();
    if (canUndo) _executedCommands.push_back(std::move(command));
}

void CommandExecutor::Unexecute() {
    if (_executedCommands.empty()) return;
    game::CommandPtr last = _executedCommands.back();
    _executedCommands.pop_back();
    last->unexecute();
    if (onUnexecuted) onUnexecuted();
}

void CommandListExecutor::ExecuteNext() {
    if (!HasNext()) return;
    game::CommandPtr command = _listCommands[_iterator];
    // The cursor moves on first, so a reset made by the command itself is not undone afterwards.
    ++_iterator;
    command->execute();
}

void CommandListUpdater::ExecuteList(const std::vector<game::CommandPtr>& list, std::function<void()> onCommandExecuted,
                                     std::function<void()> onListExecuted) {
    _onCommandExecuted = std::move(onCommandExecuted);
    _onCommandsListExecuted = std::move(onListExecuted);
    for (const game::CommandPtr& command : list) _executor.Add(command);
    _pause = false;
}

void CommandListUpdater::Reset() {
    _executor.Reset();
    _onCommandExecuted = nullptr;
    _onCommandsListExecuted = nullptr;
    _isHintsAnim = false;
}

void CommandListUpdater::Update() {
    if (GetEngine().FrameCount() % kFramesPerCommand != 0 || _pause) return;
    if (_executor.HasNext()) {
        _executor.ExecuteNext();
        _isHintsAnim = true;
        if (_onCommandExecuted) {
            // A copy is called, since the action may reset this player and so clear the member.
            auto action = _onCommandExecuted;
            action();
        }
    } else if (_isHintsAnim) {
        _isHintsAnim = false;
        if (_onCommandsListExecuted) {
            auto action = _onCommandsListExecuted;
            action();
        }
    }
}

} // namespace session

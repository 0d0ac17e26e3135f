/*
 * Runs commands one after another and polls each until it is done or has failed. Enqueue hooks
 * CheckAndClean onto the checker's onCompleted, then runs or queues it; Run waits, Check sends,
 * and OnError either fails the command or calls Run again. The final status is set before
 * onCompleted, and that call releases the checker and starts the next.
 */
#include "platform/client/CommandsExecutor.h"

#include "engine/core/Log.h"
#include "kit/log/ZeoLogger.h"
#include "kit/startup/Coroutines.h"

namespace platform {

CommandCheckerBase::CommandCheckerBase(std::string commandId, CommandSender sender, std::function<void()> onFail)
    : _commandId(std::move(commandId)), _sender(std::move(sender)), _onFail(std::move(onFail)) {}

void CommandCheckerBase::Log(const std::string& message, bool isError) const {
    const std::string line = "[Command] " + _commandId + " : " + message;
    if (isError)
        kit::ZeoLogger::LogError(line);
    else
        kit::ZeoLogger::Log(line);
}

void CommandCheckerBase::Run() {
    _status = CommandIdStatus::RUNNING;
    // The waiting action does not keep the checker alive: if its owner drops it during the delay,
    // no request is sent.
    std::weak_ptr<CommandCheckerBase> self = shared_from_this();
    kit::Coroutines::ActionDelayed(
        [self] {
            if (auto checker = self.lock()) checker->Check();
        },
        DELAY_IN_SECONDS + _attempt * TIME_DELAY_ADD_ON_FAIL);
}

void CommandCheckerBase::Check() {
    // The reply callbacks hold a strong reference, so the checker outlives a release by the
    // executor while they run.
    auto self = shared_from_this();
    _sender(
        _commandId,
        [self](const std::string& body, std::string* error) {
            if (!self->Deliver(body, error)) return false;
            self->Log("Command executed.");
            // Set before onCompleted, because CheckAndClean reads the status and would otherwise
            // wait another 0.5 s.
            self->_status = CommandIdStatus::DONE;
            if (self->onCompleted) self->onCompleted();
            return true;
        },
        [self](const RequestError& error) { self->OnError(error); });
}

void CommandCheckerBase::OnError(const RequestError& error) {
    if (error.status == 404 || error.status == 400 || error.status == 500) {
        Log("Stopped by " + std::to_string(error.status) + ": " + error.message +
                (error.status == 404 ? std::string() : ". Check request."),
            true);
        return Fail();
    }
    Log("ERROR: " + error.message, true);
    // _attempt counts from 0, so the fifth failed check arrives with 4 and ends the command.
    if (_attempt >= ATTEMPTS_MAX - 1) {
        Log("Command is NOT executed, max attempts reached.", true);
        return Fail();
    }
    ++_attempt;
    if (error.status == 425) Log("Command is not executed, wait and retry...");
    Run();
}

void CommandCheckerBase::Fail() {
    _status = CommandIdStatus::FAILED;
    // The caller learns of the failure before onCompleted lets the next command start.
    if (_onFail) _onFail();
    if (onCompleted) onCompleted();
}

CommandsExecutor::CommandsExecutor(CommandSender sender) : _sender(std::move(sender)) {
    Log("Command executor inited.");
}

void CommandsExecutor::Log(const std::string& message) {
    kit::ZeoLogger::Log("[CommandExecutor]: " + message);
}

void CommandsExecutor::Enqueue(std::shared_ptr<CommandCheckerBase> checker) {
    std::weak_ptr<bool> alive = _alive;
    checker->onCompleted = [this, alive] {
        // Does nothing once the executor is destroyed, so the raw this is not used after its end.
        if (auto a = alive.lock(); a && *a) CheckAndClean();
    };
    if (_current) {
        Log("Enqueue command");
        _commands.push_back(std::move(checker));
        return;
    }
    Log("Run command now");
    _current = std::move(checker);
    _current->Run();
}

void CommandsExecutor::CheckAndClean() {
    if (_current && _current->Status() != CommandIdStatus::DONE && _current->Status() != CommandIdStatus::FAILED) {
        Log("!!! Command is still not completed after callback!");
        std::weak_ptr<bool> alive = _alive;
        kit::Coroutines::ActionDelayed(
            [this, alive] {
                if (auto a = alive.lock(); a && *a) CheckAndClean();
            },
            0.5);
        return;
    }
    _current.reset();
    if (_commands.empty()) {
        Log("All commands completed.");
        return;
    }
    _current = std::move(_commands.front());
    _commands.pop_front();
    Log("Run next");
    _current->Run();
}

} // namespace platform

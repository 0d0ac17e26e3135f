#pragma once

// Command polling: a request that does not answer at once returns a command id whose result is
// fetched later from "commands/" + id. The executor runs one command at a time in arrival order;
// each is checked after 1 s, then 0.5 s longer after every failed check, at most five checks.
// HTTP 404, 400 and 500 end a command at once (classified by the status, not by the error text);
// other failures, 425 pending among them, are checked again. Main thread only.

#include "platform/client/WebRequestHelper.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class CommandIdStatus {
    WAITING = 0,
    RUNNING = 1,
    DONE = 2,
    FAILED = 3,
};

// Sends one check of a command: GET of its id, the body to the first callback, failure to the second.
using CommandSender = std::function<void(const std::string& commandId, BodyCallback, ErrorCallback)>;

class ICommandChecker {
public:
    virtual ~ICommandChecker() = default;
    virtual CommandIdStatus Status() const = 0;
    virtual void Run() = 0;
};

class CommandCheckerBase : public ICommandChecker, public std::enable_shared_from_this<CommandCheckerBase> {
public:
    static constexpr double DELAY_IN_SECONDS = 1;
    static constexpr double TIME_DELAY_ADD_ON_FAIL = 0.5;
    static constexpr int ATTEMPTS_MAX = 5;

    CommandCheckerBase(std::string commandId, CommandSender sender, std::function<void()> onFail);
    CommandIdStatus Status() const override { return _status; }
    void Run() override;
    int Attempt() const { return _attempt; }
    std::function<void()> onCompleted;

protected:
    // Maps the reply and hands it over; false when it does not map.
    virtual bool Deliver(const std::string& body, std::string* error) = 0;

private:
    void Check();
    void OnError(const RequestError& error);
    void Fail();
    void Log(const std::string& message, bool isError = false) const;

    std::string _commandId;
    CommandSender _sender;
    std::function<void()> _onFail;
    int _attempt = 0;
    CommandIdStatus _status = CommandIdStatus::WAITING;
};

template <typename T>
class CommandChecker final : public CommandCheckerBase {
public:
    CommandChecker(std::string commandId, CommandSender sender, std::function<void(const T&)> onSuccess,
                   std::function<void()> onFail)
        : CommandCheckerBase(std::move(commandId), std::move(sender), std::move(onFail)),
          _onSuccess(std::move(onSuccess)) {}

protected:
    bool Deliver(const std::string& body, std::string* error) override { return MapReply<T>(_onSuccess)(body, error); }

private:
    std::function<void(const T&)> _onSuccess;
};

class CommandsExecutor {
public:
    explicit CommandsExecutor(CommandSender sender);

    template <typename T>
    void Execute(const std::string& commandId, std::function<void(const T&)> onSuccess, std::function<void()> onFail) {
        Enqueue(std::make_shared<CommandChecker<T>>(commandId, _sender, std::move(onSuccess), std::move(onFail)));
    }
    bool IsIdle() const { return !_current && _commands.empty(); }
    std::size_t Waiting() const { return _commands.size(); }

private:
    void Enqueue(std::shared_ptr<CommandCheckerBase> checker);
    void CheckAndClean();
    static void Log(const std::string& message);

    CommandSender _sender;
    std::deque<std::shared_ptr<CommandCheckerBase>> _commands;
    std::shared_ptr<CommandCheckerBase> _current;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~CommandsExecutor() { *_alive = false; }
};

} // namespace platform

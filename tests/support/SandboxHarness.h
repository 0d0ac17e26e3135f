#pragma once

// The platform sandbox for integration tests, always on 127.0.0.1 and a port the kernel picks:
// - InProcessSandbox runs it on a thread of the test process with an in-memory database;
// - SandboxProcess runs the tx_sandbox program (the test target calls tx_use_sandbox_program).
// Both read the credentials from the test process's data folder (secrets.json, made when absent),
// which is where the game's code under test reads them too.

#include "tools/sandbox/Sandbox.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace sandboxtest {

class InProcessSandbox {
public:
    explicit InProcessSandbox(sandbox::SandboxOptions options = {}) : _sandbox(Prepare(std::move(options))) {
        std::string error;
        _started = _sandbox.Start(&error);
        EXPECT_TRUE(_started) << error;
    }
    bool Started() const { return _started; }
    sandbox::Sandbox& operator*() { return _sandbox; }
    sandbox::Sandbox* operator->() { return &_sandbox; }
    std::string BaseUrl() const { return _sandbox.BaseUrl(); }

private:
    static sandbox::SandboxOptions Prepare(sandbox::SandboxOptions options) {
        options.port = 0;
        return options;
    }
    sandbox::Sandbox _sandbox;
    bool _started = false;
};

class SandboxProcess {
public:
#ifdef TX_SANDBOX_PROGRAM
    explicit SandboxProcess(std::vector<std::string> extraArgs = {}) : SandboxProcess(TX_SANDBOX_PROGRAM, extraArgs) {}
#endif
    SandboxProcess(const std::string& program, const std::vector<std::string>& extraArgs) {
        std::vector<std::string> args{program, "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _stdout = out[0];
        if (_pid > 0) ReadPort();
        EXPECT_GT(_port, 0) << "the sandbox program did not report its port";
    }
    ~SandboxProcess() {
        Stop();
        if (_stdout >= 0) close(_stdout);
    }
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    int Port() const {
        return _port;
    }
    std::string BaseUrl() const {
        return "http://127.0.0.1:" + std::to_string(_port);
    }
    // Asks the program to stop (SIGTERM) and waits for it; its exit status, or -1.
    int Stop() {
        if (_pid <= 0) return _exit;
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        _exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _exit;
    }

private:
    // Reads the program's first lines until the one that names the port (bounded: a guard against
    // a program that never starts, not a timing assumption).
    void ReadPort() {
        const std::string marker = "listening on http://127.0.0.1:";
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{_stdout, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[256];
            const ssize_t n = read(_stdout, buf, sizeof buf);
            if (n <= 0) return;
            text.append(buf, static_cast<std::size_t>(n));
            const auto at = text.find(marker);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                _port = std::atoi(text.c_str() + at + marker.size());
                return;
            }
        }
    }

    pid_t _pid = -1;
    int _stdout = -1;
    int _port = 0;
    int _exit = -1;
};

} // namespace sandboxtest

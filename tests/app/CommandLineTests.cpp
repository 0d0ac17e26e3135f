// The program as a user starts it: values that make no sense stop it with a clear message and
// exit code 2 before anything runs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is passed on so that the child runs with the
// test's own environment.
extern char** environ;

namespace {

// The code stays -1 if the pipe or the start fails, which matches none of the expected exit codes.
struct Outcome {
    int code = -1;
    std::string err;
};

// Runs the program with the arguments (no shell) and collects its exit code and standard error.
Outcome RunProgram(const std::vector<std::string>& args) {
    // posix_spawn wants pointers to non-const char and a null at the end. The pointers lead into
    // args, which outlives the call.
    std::vector<char*> argv{const_cast<char*>(TX_KLONDIKE_PROGRAM)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TX_KLONDIKE_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or the read below would not see the end
    // of the output after the child exits.
    close(pipeFds[1]);
    Outcome out;
    // A program that accepted the values would run on: bounded, so the test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waits at most 100 ms at a time, so the deadline is checked even while the program writes
        // nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            ended = true;
        else
            out.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    // Without a child pid is still 0, and kill or waitpid with 0 would address the test's own
    // process group.
    if (spawned != 0) return out;
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program that ran on and was killed gives 128 + 9 = 137, so it cannot be taken for the
    // expected 2.
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
}

TEST(CommandLine, ValuesThatMakeNoSenseExitWithCodeTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // 18446744073709551616 is 2 to the power 64, the first value too large for an unsigned 64-bit
    // count, and 1e999 is beyond the range of a double. Most cases ask for a single frame, so a
    // value accepted by mistake would not run for long.
    const Case cases[] = {
        {{"--headless", "--frames", "99999999999999999999"}, "beyond a 64-bit count"},
        {{"--headless", "--frames", "18446744073709551616"}, "beyond a 64-bit count"},
        {{"--headless", "--frames", "-3"}, "--frames"},
        {{"--headless", "--frames", "ten"}, "--frames"},
        {{"--headless", "--frames", "1", "--fps", "nan"}, "finite number above 0"},
        {{"--headless", "--frames", "1", "--fps", "inf"}, "finite number above 0"},
        {{"--headless", "--frames", "1", "--fps", "1e999"}, "finite number above 0"},
        {{"--headless", "--frames", "1", "--fps", "0"}, "finite number above 0"},
        {{"--headless", "--frames", "1", "--fps", "-60"}, "finite number above 0"},
        {{"--headless", "--frames", "1", "--draw", "2"}, "--draw"},
        {{"--no-such-option"}, "--no-such-option"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        Outcome out = RunProgram(c.args);
        EXPECT_EQ(out.code, 2) << out.err;
        EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
    }
    EXPECT_EQ(RunProgram({"--help"}).code, 0);
}

TEST(CommandLine, ARequiredAssetThatIsAFolderSaysSo) {
    const auto assets = std::filesystem::path(std::getenv("TX_DATA_DIR")) / "assets-with-a-folder";
    // Creates a folder with the name of the required file, so the path exists but cannot be read
    // as a file.
    std::filesystem::create_directories(assets / "Configs.json");
    Outcome out = RunProgram({"--headless", "--frames", "1", "--assets", assets.string()});
    EXPECT_EQ(out.code, 2) << out.err;
    EXPECT_NE(out.err.find("is a folder"), std::string::npos) << out.err;
    // The path does exist, so the message for a missing asset would mislead the user.
    EXPECT_EQ(out.err.find("not found"), std::string::npos) << out.err;
}

} // namespace

// The real program killed with SIGKILL in the middle of an automated game and started again: the
// game comes back from the preferences store and is played on to a win.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1; // the child's standard output
    int err = -1; // its error output, when asked for
};

Child Start(const std::vector<std::string>& args, bool readErrors = false) {
    std::vector<char*> argv;
    std::string program = KLONDIKE_BIN;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2], errFds[2] = {-1, -1};
    if (pipe(pipeFds) != 0 || (readErrors && pipe(errFds) != 0)) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (readErrors)
        posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    if (readErrors) posix_spawn_file_actions_addclose(&actions, errFds[0]);
    Child child;
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    child.out = pipeFds[0];
    if (readErrors) {
        close(errFds[1]);
        child.err = errFds[0];
    }
    return child;
}

// Reads the child's output until a line starts with prefix (or the output ends); the lines read.
std::vector<std::string> ReadUntil(Child& child, const std::string& prefix, bool errors = false) {
    std::vector<std::string> lines;
    std::string line;
    char c;
    while (read(errors ? child.err : child.out, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        if (line.rfind(prefix, 0) == 0) break;
        line.clear();
    }
    return lines;
}

int Wait(Child& child) {
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (child.out >= 0) close(child.out);
    if (child.err >= 0) close(child.err);
    child.out = child.err = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

struct Finished {
    int code = -1;
    std::string last;
};

// Plays the stored (or a new) game to its end. Without waitExit the program is killed once it has
// written its result, instead of waiting while it hands its last reports to the platform.
Finished PlayToTheEnd(bool waitExit = true) {
    Child child = Start({"--headless", "--autoplay"});
    std::vector<std::string> lines = ReadUntil(child, "result: ");
    Finished finished;
    if (!waitExit) kill(child.pid, SIGKILL);
    finished.code = Wait(child);
    finished.last = lines.empty() ? "" : lines.back();
    return finished;
}

TEST(KillResume, KilledAtAKnownStepResumesThereAndWins) {
    Child child = Start({"--headless", "--draw", "1", "--deal", "12", "--autoplay-steps", "36"});
    ASSERT_GT(child.pid, 0);
    std::vector<std::string> lines = ReadUntil(child, "autoplay: paused at step ");
    ASSERT_FALSE(lines.empty());
    std::string paused = lines.back();
    ASSERT_EQ(paused.rfind("autoplay: paused at step ", 0), 0u) << paused;
    std::string steps = paused.substr(std::string("autoplay: paused at step ").size());
    kill(child.pid, SIGKILL);
    EXPECT_EQ(Wait(child), -SIGKILL);

    Finished finished = PlayToTheEnd();
    EXPECT_EQ(finished.code, 0) << finished.last;
    EXPECT_EQ(finished.last.rfind("result: won, resumed: yes, restored-steps: " + steps + ", draw: 1, scoring: ", 0),
              0u)
        << finished.last;
}

// The moment of each kill is a random point of the game's progress: after a random number of the
// log lines the program writes as it deals and plays.
TEST(KillResume, KilledAtRandomMomentsStillEndsInAWin) {
    std::random_device device;
    unsigned seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, 120);
    int resumed = 0;
    for (int round = 0; round < 5; ++round) {
        Child child = Start({"--headless", "--draw", round % 2 ? "3" : "1", "--autoplay"}, true);
        ASSERT_GT(child.pid, 0);
        int lines = moment(random);
        for (int k = 0; k < lines; ++k)
            if (ReadUntil(child, "", true).empty()) break;
        kill(child.pid, SIGKILL);
        Wait(child);
        Finished finished = PlayToTheEnd(false);
        EXPECT_EQ(finished.last.rfind("result: won, ", 0), 0u)
            << "seed " << seed << " round " << round << " after " << lines << " lines: " << finished.last;
        if (finished.last.find("resumed: yes") != std::string::npos) ++resumed;
    }
    RecordProperty("resumed", resumed);
}

} // namespace

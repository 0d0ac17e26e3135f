/*
 * Checks a link, then starts the opener program as a child process with the link as its last
 * argument. Started links go into a history and child process ids into a list, from which ended
 * children are collected at the next Open or in WaitForOpeners. One mutex guards the opener
 * setting, the history and the child list. MailtoLink is separate from that state and only builds
 * text that Open can take.
 */
#include "engine/device/UrlLauncher.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    // Unset means the default opener, looked up at each use; a set but empty list makes Open fail.
    std::optional<std::vector<std::string>> opener;
    std::vector<std::string> history;
    std::vector<pid_t> children;
};

State& S() {
    static State state;
    return state;
}

std::vector<std::string> DefaultOpener() {
    // An empty variable counts as unset. The value is taken whole as the program name and is not
    // split into arguments.
    if (const char* program = std::getenv("TX_URL_OPENER"); program && *program) return {program};
    return {"xdg-open"};
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Finished openers are collected so they do not linger as zombies.
void ReapFinished(State& state) {
    std::erase_if(state.children, [](pid_t pid) {
        int status = 0;
        // With WNOHANG, 0 means the child still runs, so it stays in the list. Its own pid means
        // it was collected just now and -1 that it cannot be waited for; both drop it.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

void AppendEncoded(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    // Read as unsigned so that bytes from 0x80 up index the digit table correctly. A space, 0x20,
    // gives "%20"; a UTF-8 letter of bytes C3 A9 gives "%C3%A9".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

} // namespace

bool UrlLauncher::IsOpenableLink(std::string_view url) {
    if (!(StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "mailto:") ||
          StartsWithNoCase(url, "market://")))
        return false;
    // Unsigned again: as signed char, bytes from 0x80 up could be negative and be refused as
    // control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool UrlLauncher::Open(std::string_view url) {
    if (!IsOpenableLink(url)) return false;
    State& state = S();
    std::lock_guard lock(state.mutex);
    ReapFinished(state);
    std::vector<std::string> args = state.opener ? *state.opener : DefaultOpener();
    if (args.empty() || args.front().empty()) return false;
    // Must come before the pointers are gathered, since growing args may move its strings and
    // leave argv dangling.
    args.emplace_back(url);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns an error number rather than setting errno. A failed start leaves neither a child nor
    // a history entry.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    state.children.push_back(pid);
    state.history.emplace_back(url);
    return true;
}

void UrlLauncher::SetOpener(std::vector<std::string> programAndArguments) {
    std::lock_guard lock(S().mutex);
    S().opener = std::move(programAndArguments);
}

std::vector<std::string> UrlLauncher::Opener() {
    std::lock_guard lock(S().mutex);
    return S().opener ? *S().opener : DefaultOpener();
}

std::vector<std::string> UrlLauncher::History() {
    std::lock_guard lock(S().mutex);
    return S().history;
}

void UrlLauncher::ClearHistory() {
    std::lock_guard lock(S().mutex);
    S().history.clear();
}

// The mutex stays held during the waits, so Open and the other calls that lock it block in other
// threads until the last opener has ended.
void UrlLauncher::WaitForOpeners() {
    std::lock_guard lock(S().mutex);
    for (pid_t pid : S().children) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    S().children.clear();
}

std::string UrlLauncher::MailtoLink(std::string_view address, std::string_view subject, std::string_view body) {
    std::string link = "mailto:";
    // The address keeps its '@'; everything else that could end the address part is encoded.
    for (char c : address) {
        if (c == '@')
            link += c;
        else
            AppendEncoded(link, std::string_view(&c, 1));
    }
    // The first field present takes '?', a later one '&': subject "Hi" with body "a b" gives
    // "?subject=Hi&body=a%20b", while the body alone gives "?body=a%20b".
    char separator = '?';
    if (!subject.empty()) {
        link += separator;
        link += "subject=";
        AppendEncoded(link, subject);
        separator = '&';
    }
    if (!body.empty()) {
        link += separator;
        link += "body=";
        AppendEncoded(link, body);
    }
    return link;
}

} // namespace engine

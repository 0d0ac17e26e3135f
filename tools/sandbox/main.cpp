// tx_sandbox: runs the platform sandbox until it is stopped (SIGINT or SIGTERM).
//   tx_sandbox [--port N] [--db FILE] [--secrets FILE] [--fail path:kind[:status][:count]]...
//   tx_sandbox --balances [--db FILE]     prints every player's coin balance and exits
// The port also comes from TX_SANDBOX_PORT; the database defaults to sandbox.db in the data folder.
// Once it listens it prints "[Sandbox] listening on http://127.0.0.1:<port>" on a line of its own.

#include "engine/core/Paths.h"
#include "tools/sandbox/Sandbox.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

int PrintBalances(const std::filesystem::path& database) {
    if (!std::filesystem::exists(database)) {
        std::cerr << "[Sandbox] no database at " << database.string() << "\n";
        return 1;
    }
    sandbox::Store db(database);
    auto rows = db.Query("SELECT user_id, balance FROM players ORDER BY user_id");
    if (!rows) {
        std::cerr << "[Sandbox] the database holds no players yet\n";
        return 1;
    }
    for (const sandbox::DbRow& row : *rows)
        std::cout << sandbox::AsText(row[0]) << " " << sandbox::AsInt(row[1]) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"The platform sandbox: a local stand-in of the platform's server on 127.0.0.1"};
    sandbox::SandboxOptions options;
    if (const char* env = std::getenv("TX_SANDBOX_PORT"); env && *env) options.port = std::atoi(env);
    std::string database, secrets;
    std::vector<std::string> faults;
    app.add_option("--port", options.port, "Port on 127.0.0.1 (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--db", database, "SQLite file of the sandbox's state (default: sandbox.db in the data folder)");
    app.add_option("--secrets", secrets, "secrets.json with the Basic credentials (default: the data folder's)");
    app.add_option("--fail", faults,
                   "Failure switch path:kind[:status][:count] (kinds: status, hang, malformed, "
                   "empty-user-id, ads-empty, ads-partial, booster-empty, booster-zero, identity-empty, "
                   "identity-bad-stamps)");
    bool balances = false;
    app.add_flag("--balances", balances, "Print every player's coin balance (from the database) and exit");
    CLI11_PARSE(app, argc, argv);

    options.database = database.empty() ? engine::Paths::DataDir() / "sandbox.db" : std::filesystem::path(database);
    options.secretsFile = secrets;
    if (balances) return PrintBalances(options.database);
    for (const std::string& text : faults) {
        auto fault = sandbox::Faults::Parse(text);
        if (!fault) {
            std::cerr << "[Sandbox] bad --fail switch: " << text << "\n";
            return 2;
        }
        options.faults.push_back(*fault);
    }

    // The signals are taken by sigwait below, not by a handler, so the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sandbox::Sandbox server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "[Sandbox] " << error << "\n";
        return 1;
    }
    std::cout << "[Sandbox] listening on " << server.BaseUrl() << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}

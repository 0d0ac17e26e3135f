#pragma once

// The platform sandbox: a local stand-in of the platform's server for tests and development runs.
// An HTTP server on 127.0.0.1 only (never another address), its state in SQLite, requests checked
// against the deployment's Basic credentials (the same secrets.json the game reads), endpoints
// from the route table, and failure switches set by flags or by the admin endpoint.

#include "tools/sandbox/Faults.h"
#include "tools/sandbox/Routes.h"
#include "tools/sandbox/Store.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

struct SandboxOptions {
    int port = 8080;                        // 0: a free port the kernel picks
    std::filesystem::path database;         // empty: in memory
    std::filesystem::path secretsFile;      // empty: the data folder's secrets.json
    std::optional<Credentials> credentials; // set: used instead of the secrets file (tests)
    std::vector<Fault> faults;              // switched on at start
    // Installed after the route table (tests of code that talks to a server of its own kind).
    std::function<void(Routes&)> extraRoutes;
};

class Sandbox {
public:
    explicit Sandbox(SandboxOptions options);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Loads the credentials, opens the database, installs the routes, binds and starts serving on
    // a thread of its own. False with `error` when any of it fails.
    bool Start(std::string* error = nullptr);
    // Releases hung replies and stops; also done by the destructor.
    void Stop();

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    Store& Db() { return *_db; }
    Faults& GetFaults() { return _faults; }
    const Credentials& GetCredentials() const { return _credentials; }

    // Reads the Basic credentials from a secrets file (created when absent, as the game does).
    static std::optional<Credentials> LoadCredentials(const std::filesystem::path& secretsFile, std::string* error);

private:
    SandboxOptions _options;
    Credentials _credentials;
    std::unique_ptr<Store> _db;
    Faults _faults;
    std::unique_ptr<httplib::Server> _server;
    std::unique_ptr<Routes> _routes;
    std::thread _thread;
    int _port = 0;
};

} // namespace sandbox

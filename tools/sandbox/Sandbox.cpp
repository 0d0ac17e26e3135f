#include "tools/sandbox/Sandbox.h"

#include "kit/settings/DeploymentSecrets.h"
#include "kit/utils/CryptographyHelper.h"
#include "tools/sandbox/RouteTable.h"

#include <chrono>

namespace sandbox {
namespace {

constexpr const char* kHost = "127.0.0.1";

bool IsLoopbackPeer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

} // namespace

Sandbox::Sandbox(SandboxOptions options) : _options(std::move(options)) {}

Sandbox::~Sandbox() {
    Stop();
}

std::optional<Credentials> Sandbox::LoadCredentials(const std::filesystem::path& secretsFile, std::string* error) {
    auto secrets = kit::DeploymentSecrets::LoadOrCreate(
        secretsFile.empty() ? kit::DeploymentSecrets::DefaultFile() : secretsFile, error);
    if (!secrets) return std::nullopt;
    auto user = kit::CryptographyHelper::UselessDecode(secrets->authName, secrets->scramblerKey);
    auto password = kit::CryptographyHelper::UselessDecode(secrets->authPass, secrets->scramblerKey);
    if (!user || !password || user->empty()) {
        if (error) *error = "the credentials in the secrets file do not decode with its scrambler key";
        return std::nullopt;
    }
    return Credentials{*user, *password};
}

bool Sandbox::Start(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (_thread.joinable()) return fail("already running");
    if (_options.credentials) {
        _credentials = *_options.credentials;
    } else {
        auto loaded = LoadCredentials(_options.secretsFile, error);
        if (!loaded) return false;
        _credentials = *loaded;
    }
    _db = std::make_unique<Store>(_options.database);
    if (!_db->IsOpen()) return fail("cannot open the database: " + _db->OpenError());
    for (const Fault& f : _options.faults) _faults.Add(f);

    _server = std::make_unique<httplib::Server>();
    // One request per connection: an idle kept-alive connection would otherwise hold a server
    // thread, and so a stop, for the keep-alive time-out. Hung replies hold threads of their own,
    // so the pool is larger than the default.
    _server->set_keep_alive_max_count(1);
    // Address reuse, but not port sharing: a second sandbox on a port in use must fail to start
    // rather than take half of the first one's requests.
    _server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    _server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    _server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (IsLoopbackPeer(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        return httplib::Server::HandlerResponse::Handled;
    });
    _routes = std::make_unique<Routes>(*_server, *_db, _faults, _credentials);
    InstallRoutes(*_routes);
    if (_options.extraRoutes) _options.extraRoutes(*_routes);
    _server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) ReplyError(res, res.status, "not found");
    });

    _port = _options.port == 0 ? _server->bind_to_any_port(kHost)
                               : (_server->bind_to_port(kHost, _options.port) ? _options.port : -1);
    if (_port <= 0) {
        _port = 0;
        return fail("cannot listen on " + std::string(kHost) + ":" + std::to_string(_options.port));
    }
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Binding already listens, so clients may connect at once; but a stop before the accept loop
    // runs would be lost, so wait for it (bounded).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!_server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return true;
}

void Sandbox::Stop() {
    if (!_thread.joinable()) return;
    _faults.Release();
    _server->stop();
    _thread.join();
}

std::string Sandbox::BaseUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(_port);
}

} // namespace sandbox

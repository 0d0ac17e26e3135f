#pragma once

// Loopback servers and a completion queue for tests of networking code. Everything binds to
// 127.0.0.1 on a port the kernel picks; nothing leaves the machine.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A TCP socket bound to 127.0.0.1 on a port the kernel picks, listening with `backlog` when it is
// not negative. Returns the socket; `port` gets the port and `address` the bound address.
inline int BindLoopback(int backlog, int& port, sockaddr_in& address) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (backlog >= 0) listen(fd, backlog);
    socklen_t len = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
    port = ntohs(address.sin_port);
    return fd;
}

// Stands in for the main-thread queue: the worker posts, the test pumps.
class CompletionQueue {
public:
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> fn) {
            {
                std::lock_guard lock(_mutex);
                _items.push_back(std::move(fn));
            }
            _cv.notify_all();
        };
    }
    // Runs what is queued; returns how many ran.
    int Drain() {
        std::vector<std::function<void()>> items;
        {
            std::lock_guard lock(_mutex);
            items.swap(_items);
        }
        for (auto& f : items) f();
        return static_cast<int>(items.size());
    }
    // Runs completions as they arrive until the predicate holds or the bound passes (a guard
    // against a hung test, not a timing assumption).
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            Drain();
            if (done()) return true;
            std::unique_lock lock(_mutex);
            if (!_cv.wait_until(lock, deadline, [&] { return !_items.empty(); })) return done();
        }
    }

    // Waits, without running anything, until at least n completions are queued.
    bool WaitQueued(std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(_mutex);
        return _cv.wait_for(lock, bound, [&] { return _items.size() >= n; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    std::vector<std::function<void()>> _items;
};

// For non-blocking pollers (no queue to wait on): polls until done, with a bound against a hung test.
inline bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A cpp-httplib server on 127.0.0.1 running on its own thread for the lifetime of the object.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() : LoopbackHttpServer(std::make_unique<httplib::Server>()) {}
    explicit LoopbackHttpServer(std::unique_ptr<httplib::Server> server) : _server(std::move(server)) {}
    ~LoopbackHttpServer() { Stop(); }

    httplib::Server& Server() { return *_server; }
    // Call after the routes are set.
    void Start() {
        // One request per connection: a client's idle kept-alive connection would otherwise hold
        // a server thread, and so the server's stop, for the keep-alive time-out.
        _server->set_keep_alive_max_count(1);
        _port = _server->bind_to_any_port("127.0.0.1");
        // Binding already listens, so clients may connect before the accept loop runs; but a stop
        // before the loop is running would be lost, so wait for it (bounded).
        _thread = std::thread([this] { _server->listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    void Stop() {
        if (_thread.joinable()) {
            _server->stop();
            _thread.join();
        }
    }
    int Port() const { return _port; }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
};

// A bare TCP listener that misbehaves: it either closes every connection at once without a
// byte, or accepts and never answers until it is destroyed.
class RawTcpServer {
public:
    enum class Mode {
        CloseAtOnce,
        Hang
    };
    explicit RawTcpServer(Mode mode) : _mode(mode) {
        sockaddr_in a{};
        _fd = BindLoopback(16, _port, a);
        if (pipe(_wake) != 0) _wake[0] = _wake[1] = -1;
        _thread = std::thread([this] { Loop(); });
    }
    ~RawTcpServer() {
        _stop = true;
        if (write(_wake[1], "x", 1) < 0) {}
        _thread.join();
        for (int c : _held) close(c);
        close(_fd);
        close(_wake[0]);
        close(_wake[1]);
    }
    int Port() const { return _port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    int Accepted() const { return _accepted.load(); }

private:
    void Loop() {
        while (!_stop) {
            pollfd p[2] = {{_fd, POLLIN, 0}, {_wake[0], POLLIN, 0}};
            if (poll(p, 2, -1) <= 0) continue;
            if (p[1].revents) break;
            int c = accept(_fd, nullptr, nullptr);
            if (c < 0) continue;
            ++_accepted;
            if (_mode == Mode::CloseAtOnce) {
                // Read what the client sent first so the close is a clean FIN, not a reset.
                char buf[4096];
                pollfd r{c, POLLIN, 0};
                if (poll(&r, 1, 1000) > 0 && read(c, buf, sizeof buf) < 0) {}
                close(c);
            } else {
                _held.push_back(c);
            }
        }
    }
    Mode _mode;
    int _fd = -1;
    int _wake[2] = {-1, -1};
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _accepted{0};
    std::vector<int> _held;
    std::thread _thread;
};

// A bare HTTP/1.1 server on 127.0.0.1 that keeps connections alive: a GET is answered "ok" on the
// same connection, a POST is counted and its connection closed without an answer, as a server does
// when it drops an idle kept-alive connection just as the next request arrives.
class DroppingPostServer {
public:
    DroppingPostServer() {
        sockaddr_in a{};
        _fd = BindLoopback(16, _port, a);
        _thread = std::thread([this] { Loop(); });
    }
    ~DroppingPostServer() {
        _stop = true;
        shutdown(_fd, SHUT_RDWR);
        _thread.join();
        for (auto& t : _connections) t.join();
        close(_fd);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    int Posts() const { return _posts.load(); }
    int Connections() const { return _accepted.load(); }

private:
    void Loop() {
        while (!_stop) {
            int c = accept(_fd, nullptr, nullptr);
            if (c < 0) break;
            ++_accepted;
            _connections.emplace_back([this, c] { Serve(c); });
        }
    }
    // Reads one request (headers and a Content-Length body); false when the peer went away.
    bool ReadRequest(int c, std::string& pending, std::string& method) {
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            char buf[4096];
            pollfd p{c, POLLIN, 0};
            if (_stop || poll(&p, 1, 200) < 0) return false;
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
        }
        method = pending.substr(0, pending.find(' '));
        std::size_t length = 0;
        if (auto at = pending.find("Content-Length: "); at != std::string::npos && at < end)
            length = std::stoul(pending.substr(at + 16));
        while (pending.size() < end + 4 + length) {
            char buf[4096];
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
        }
        pending.erase(0, end + 4 + length);
        return true;
    }
    void Serve(int c) {
        std::string pending, method;
        while (ReadRequest(c, pending, method)) {
            if (method == "POST") {
                ++_posts;
                break;
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";
            if (write(c, reply.data(), reply.size()) < 0) break;
        }
        close(c);
    }
    int _fd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _posts{0};
    std::atomic<int> _accepted{0};
    std::vector<std::thread> _connections; // accept thread only, joined after it ends
    std::thread _thread;
};

// A listening port whose accept queue is full: the kernel drops further handshakes, so a connect
// to it neither succeeds nor fails until the client gives up. Used to test connect time-outs.
class UnansweredPort {
public:
    UnansweredPort() {
        sockaddr_in a{};
        _fd = BindLoopback(0, _port, a);
        _filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connect(_filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~UnansweredPort() {
        close(_filler);
        close(_fd);
    }
    int Port() const { return _port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    int _fd = -1;
    int _filler = -1;
    int _port = 0;
};

// A port with nothing listening (bound, then closed): connections are refused.
inline int ClosedPort() {
    int port = 0;
    sockaddr_in a{};
    close(BindLoopback(-1, port, a));
    return port;
}

} // namespace nettest

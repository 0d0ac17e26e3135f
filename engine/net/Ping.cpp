/*
 * Times a TCP handshake without blocking. The constructor parses the address and starts the
 * connection; IsDone then checks the pending socket on each call, records the time and closes it.
 * Once _done is set the result is final, and _time stays -1 unless the connection was made.
 */
#include "engine/net/Ping.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace engine {

Ping::Ping(std::string address, std::uint16_t port) : _address(std::move(address)) {
    _start = std::chrono::steady_clock::now();
    sockaddr_storage storage{};
    socklen_t len = 0;
    int family = AF_INET;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, _address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, _address.c_str(), &v6->sin6_addr) == 1) {
        family = AF_INET6;
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof(sockaddr_in6);
    } else {
        _done = true;
        return;
    }
    _fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        _done = true;
        return;
    }
    int rc = connect(_fd, reinterpret_cast<sockaddr*>(&storage), len);
    if (rc == 0) {
        _time = 0;
        _done = true;
        Close();
    } else if (errno != EINPROGRESS) {
        // EINPROGRESS is the normal case: the socket stays open for IsDone to watch.
        _done = true;
        Close();
    }
}

Ping::~Ping() {
    Close();
}

void Ping::Close() {
    if (_fd >= 0) ::close(_fd);
    // The reset keeps the destructor from closing the descriptor again after IsDone has closed it.
    _fd = -1;
}

bool Ping::IsDone() {
    if (_done) return true;
    pollfd p{_fd, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    int error = 0;
    socklen_t len = sizeof(error);
    // A refused connection also wakes poll, so SO_ERROR decides whether the host accepted.
    getsockopt(_fd, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error == 0) {
        // The clock is read here, not at the handshake: an answer after 20 ms first polled at 33
        // ms gives 33.
        auto elapsed = std::chrono::steady_clock::now() - _start;
        _time = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    _done = true;
    Close();
    return true;
}

} // namespace engine

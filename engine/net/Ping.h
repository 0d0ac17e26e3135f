#pragma once

// The engine's "ping": an ICMP echo needs raw sockets and so privileges a game does not have, so
// this measures a TCP connection set-up to the address and port instead. The host answered only when
// the connection was accepted: a refusal may come from anything on the way (the loopback always
// refuses at once), so it proves nothing. The time is the round trip of the handshake.
// Non-blocking: construct it, then poll IsDone() once per frame.

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {

class Ping {
public:
    // address: a numeric IPv4 or IPv6 address (no host names: resolving would block).
    explicit Ping(std::string address, std::uint16_t port = 443);
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    // True once the host answered or the attempt failed (refused, bad address, unreachable network).
    // An unanswered ping stays not done; the caller decides how long to wait.
    bool IsDone();
    // Round-trip time in milliseconds once answered; -1 otherwise.
    int Time() const { return _time; }
    const std::string& Address() const { return _address; }

private:
    void Close();
    std::string _address;
    int _fd = -1;
    bool _done = false;
    int _time = -1;
    std::chrono::steady_clock::time_point _start;
};

} // namespace engine

#pragma once

// The device's network interfaces with their operational status and unicast addresses, read from
// the operating system (getifaddrs) in the system's order. Tests replace the list.

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AddressFamily {
    IPv4,
    IPv6
};

struct UnicastAddress {
    AddressFamily family = AddressFamily::IPv4;
    std::string address; // numeric form
};

struct NetworkInterfaceInfo {
    std::string name;
    bool isUp = false; // operational: up and running
    std::vector<UnicastAddress> unicastAddresses;
};

class NetworkInterfaces {
public:
    // The injected list when one is set, else the system's interfaces (empty when they cannot be read).
    static std::vector<NetworkInterfaceInfo> All();
    // Tests: a fixed list instead of the system's (nullopt: the system's again).
    static void SetOverride(std::optional<std::vector<NetworkInterfaceInfo>> interfaces);
    // How many times the list was asked for (tests check that callers cache).
    static int ReadCount();
};

} // namespace engine

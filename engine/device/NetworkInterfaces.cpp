/*
 * Builds a list of interfaces from getifaddrs, which reports one node per address, by merging
 * nodes that share a name. An injected list, when set, is returned in place of the system read.
 * The override is guarded by a mutex and the counter is atomic, so calls may come from several
 * threads.
 */
#include "engine/device/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <mutex>

namespace engine {

namespace {

std::mutex overrideMutex;
// An empty vector is still an override and means a device without interfaces; only nullopt leads
// to the system read.
std::optional<std::vector<NetworkInterfaceInfo>> overrideList;
std::atomic<int> readCount{0};

// Finds the interface by name or appends it; the flags count only on first sight. The reference
// points into the vector, so it holds only until the next append.
NetworkInterfaceInfo& Entry(std::vector<NetworkInterfaceInfo>& list, const char* name, unsigned flags) {
    for (auto& info : list)
        if (info.name == name) return info;
    NetworkInterfaceInfo info;
    info.name = name;
    // Operational status: administratively up and with a running link.
    info.isUp = (flags & IFF_UP) && (flags & IFF_RUNNING);
    list.push_back(std::move(info));
    return list.back();
}

std::vector<NetworkInterfaceInfo> ReadSystem() {
    std::vector<NetworkInterfaceInfo> list;
    ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0) return list;
    for (ifaddrs* it = head; it; it = it->ifa_next) {
        if (!it->ifa_name) continue;
        NetworkInterfaceInfo& info = Entry(list, it->ifa_name, it->ifa_flags);
        // An interface may come without an address. It has been listed by now, so it is still
        // reported, with no addresses from this node.
        if (!it->ifa_addr) continue;
        // The IPv6 text length is the larger of the two, so one buffer serves both families.
        char text[INET6_ADDRSTRLEN] = {};
        if (it->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(it->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                info.unicastAddresses.push_back({AddressFamily::IPv4, text});
        } else if (it->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(it->ifa_addr);
            if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text))
                info.unicastAddresses.push_back({AddressFamily::IPv6, text});
        }
    }
    freeifaddrs(head);
    return list;
}

} // namespace

std::vector<NetworkInterfaceInfo> NetworkInterfaces::All() {
    // Counted before the override is looked at, so reads of an injected list count too.
    ++readCount;
    {
        std::lock_guard lock(overrideMutex);
        if (overrideList) return *overrideList;
    }
    return ReadSystem();
}

void NetworkInterfaces::SetOverride(std::optional<std::vector<NetworkInterfaceInfo>> interfaces) {
    std::lock_guard lock(overrideMutex);
    overrideList = std::move(interfaces);
}

int NetworkInterfaces::ReadCount() {
    return readCount.load();
}

} // namespace engine

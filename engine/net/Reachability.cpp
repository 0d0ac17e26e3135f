#include "engine/net/Reachability.h"

#include <atomic>

namespace engine {
namespace {
// Read by the main thread and by SDK stand-ins' threads alike.
std::atomic<NetworkReachability> g_reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
} // namespace

NetworkReachability GetNetworkReachability() {
    return g_reachability.load();
}
void SetNetworkReachability(NetworkReachability value) {
    g_reachability.store(value);
}

} // namespace engine

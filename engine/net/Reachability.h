#pragma once

// What the device reports about its network: whether any network is configured at all. It is not
// a probe of a server. On the desktop the value is a setting of the program (and tests set it);
// nothing here looks at the machine's interfaces.

namespace engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

NetworkReachability GetNetworkReachability();
void SetNetworkReachability(NetworkReachability value);

} // namespace engine

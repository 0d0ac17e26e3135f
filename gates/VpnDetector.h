#pragma once

// Whether a VPN network interface is up: an operational interface with an IPv4 unicast address
// whose name contains one of "tap", "tun", "ppp", "ipsec", "pptp", "utun" (ignoring case). The
// answer is kept for the rest of the frame, so the interfaces are read at most once a frame.

#include <array>
#include <string>

namespace gates {

class VpnDetector {
public:
    static constexpr std::array<const char*, 6> interfacesToDetect{"tap", "tun", "ppp", "ipsec", "pptp", "utun"};

    static bool IsVpnDetected();
    static const std::string& FoundVpnInterfaceName() { return _foundVpnInterfaceName; }
    // Forgets the frame's answer.
    static void ResetCache();

private:
    static inline std::string _foundVpnInterfaceName;
    static inline bool _cachedVpnFound = false;
    static inline double _cachedTimestamp = 0;
    static inline bool _hasCache = false;
};

} // namespace gates

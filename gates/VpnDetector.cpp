/*
 * Scans the network interfaces for a name that matches a pattern and stores the answer, the
 * matching name and the time of the scan in static members. Calls with the same time stamp reuse
 * the answer.
 */
#include "gates/VpnDetector.h"

#include "engine/core/Engine.h"
#include "engine/device/NetworkInterfaces.h"

#include <algorithm>
#include <cctype>

namespace gates {

namespace {

// Only the text is lowered, so the part must be given in lower case.
bool ContainsIgnoringCase(const std::string& text, const char* part) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

// Without an engine the time is always 0, so the first answer then stays until ResetCache().
double UnscaledTime() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->RealTime() : 0.0;
}

} // namespace

void VpnDetector::ResetCache() {
    _hasCache = false;
    _cachedVpnFound = false;
    _cachedTimestamp = 0;
    _foundVpnInterfaceName.clear();
}

bool VpnDetector::IsVpnDetected() {
    const double now = UnscaledTime();
    if (_hasCache && _cachedTimestamp == now) return _cachedVpnFound;
    // Cleared before each scan, so a name never outlasts the detection it came from.
    _foundVpnInterfaceName.clear();
    _hasCache = true;
    _cachedTimestamp = now;
    for (const auto& info : engine::NetworkInterfaces::All()) {
        if (!info.isUp) continue;
        for (const auto& address : info.unicastAddresses) {
            if (address.family != engine::AddressFamily::IPv4) continue;
            // The first match ends the scan: "utun3" already matches "tun".
            for (const char* pattern : interfacesToDetect)
                if (ContainsIgnoringCase(info.name, pattern)) {
                    _foundVpnInterfaceName = info.name;
                    _cachedVpnFound = true;
                    return true;
                }
        }
    }
    _cachedVpnFound = false;
    return false;
}

} // namespace gates

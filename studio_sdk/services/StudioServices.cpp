/*
 * Resets the registry of services and copies the platform's remote variables into a map of
 * overrides.
 */
#include "studio_sdk/services/StudioServices.h"

namespace norrel {

void StudioServices::Clear() {
    _consent = nullptr;
    _remoteVariables = nullptr;
    _platformClient = nullptr;
    _identifiers = nullptr;
    _appOpenAds = nullptr;
    _adsFacade = nullptr;
    _adImpressions = nullptr;
}

RemoteOverrides StudioServices::PlatformOverrides() {
    RemoteOverrides overrides;
    // When a name occurs twice, the later value wins.
    if (_remoteVariables)
        for (auto& [name, value] : _remoteVariables->Variables()) overrides[name] = std::move(value);
    return overrides;
}

} // namespace norrel

/*
 * Holds one process-wide set of three interface pointers and forwards the ads calls to whichever
 * facade is installed. Each call looks the pointer up again, so installing or removing an object
 * takes effect on the next call.
 */
#include "gates/GateLinks.h"

#include <algorithm>

namespace gates {

namespace {

struct Links {
    IAdsFacade* ads = nullptr;
    IPlayerIdentifiers* identifiers = nullptr;
    IPlatformStatus* status = nullptr;
};

Links& L() {
    // Created on first use, so a setter called during static initialisation elsewhere still finds
    // it ready.
    static Links links;
    return links;
}

} // namespace

void GateLinks::SetAds(IAdsFacade* ads) {
    L().ads = ads;
}
void GateLinks::SetIdentifiers(IPlayerIdentifiers* identifiers) {
    L().identifiers = identifiers;
}
void GateLinks::SetPlatformStatus(IPlatformStatus* status) {
    L().status = status;
}
IAdsFacade* GateLinks::Ads() {
    return L().ads;
}
IPlayerIdentifiers* GateLinks::Identifiers() {
    return L().identifiers;
}
IPlatformStatus* GateLinks::PlatformStatus() {
    return L().status;
}

void GateLinks::SetMaxConsent(bool isConsentAds, bool isCppaOptedOut) {
    if (auto* ads = Ads()) ads->SetMaxConsent(isConsentAds, isCppaOptedOut);
}
void GateLinks::SetATEFlag() {
    if (auto* ads = Ads()) ads->SetATEFlag();
}
bool GateLinks::IsAdsInitialized() {
    auto* ads = Ads();
    // A missing facade reads as not initialised, so code polling this simply keeps waiting.
    return ads && ads->IsInitialized();
}
bool GateLinks::IsShowingInterstitial() {
    auto* ads = Ads();
    return ads && ads->IsShowingInterstitial();
}
void GateLinks::ShowBanner(const std::string& unitName, const std::string& placement, bool isForced) {
    if (auto* ads = Ads()) ads->ShowBanner(unitName, placement, isForced);
}
void GateLinks::HideBanner() {
    if (auto* ads = Ads()) ads->HideBanner();
}

void AddParams(kit::UrlParams& target, const kit::UrlParams& add) {
    for (const auto& [key, value] : add) {
        // Searches the target for each pair, so a key repeated in add ends with its last value:
        // a=1 plus a=2, a=3 gives a=3 in its old place.
        auto it = std::find_if(target.begin(), target.end(), [&](const auto& pair) { return pair.first == key; });
        if (it != target.end())
            it->second = value;
        else
            target.emplace_back(key, value);
    }
}

} // namespace gates

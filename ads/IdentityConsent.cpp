/*
 * Answers consent questions for single ad services and passes unified ids on to one SDK. Each
 * consent answer is false until consent has been set. The ids live in one static map keyed by
 * source, and Reset empties it without telling the SDK.
 */
#include "ads/IdentityConsent.h"

#include "ads/AdsEnvironment.h"
#include "sdk/identity/Identity.h"

namespace ads {

bool IdentityConsent::Mediation() {
    return env::IsConsentSet() && env::IsConsentAds();
}
bool IdentityConsent::InMobi() {
    return env::IsConsentSet() && env::ConsentByVendorId(INMOBI_CONSENT_VENDOR_ID);
}
bool IdentityConsent::MobileFuse() {
    return env::IsConsentSet() && env::ConsentByName(MOBILEFUSE_SERVICE);
}
bool IdentityConsent::OpenWrap() {
    return env::IsConsentSet() && env::ConsentByName(OPENWRAP_SERVICE);
}

namespace {
std::map<std::string, std::string>& UnifiedIds() {
    static std::map<std::string, std::string> ids;
    return ids;
}
} // namespace

void IdentityConsent::SetInMobiUnifiedId(const std::string& source, const std::string& id) {
    auto& ids = UnifiedIds();
    auto it = ids.find(source);
    // Skips the SDK call when nothing would change: removing an unknown source or storing the same
    // id again.
    if (id.empty() ? it == ids.end() : it != ids.end() && it->second == id) return;
    if (id.empty())
        ids.erase(it);
    else
        ids[source] = id;
    sdk::identity::Sdks::InMobi().SetPublisherProvidedUnifiedId(ids);
}

void IdentityConsent::Reset() {
    UnifiedIds().clear();
}

} // namespace ads

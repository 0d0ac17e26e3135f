#pragma once

// Identity data (hashed e-mails, identity envelopes, UID2 tokens, the player's spend) goes to an
// SDK only while the player's consent for that SDK's vendor allows it: the mediation SDK and the
// networks it mediates under the ads consent, InMobi under its TCF vendor consent (333), MobileFuse
// and PubMatic OpenWrap under the consent for their services. The settings records of the
// identity services live here too.

#include <map>
#include <string>

#include "kit/settings/ConfigScriptable.h"

namespace ads {

struct IdentityConsent {
    static constexpr int INMOBI_CONSENT_VENDOR_ID = 333;
    static constexpr const char* MOBILEFUSE_SERVICE = "MobileFuse";
    static constexpr const char* OPENWRAP_SERVICE = "PubMatic";

    static bool Mediation();
    static bool InMobi();
    static bool MobileFuse();
    static bool OpenWrap();

    // The InMobi SDK takes one map of unified ids: each source's entry is kept here, so the
    // envelope and the token do not replace each other. An empty id removes the entry.
    static void SetInMobiUnifiedId(const std::string& source, const std::string& id);
    static void Reset();
};

// LiveRamp: the configuration id used when the remote one is blank, and LiveRamp's domain, the
// source name under which the envelope is handed on.
struct LiveRampSettings : kit::SerializableSettings<LiveRampSettings> {
    static constexpr const char* kConfigMember = "liveRampSettings";
    std::string ConfigID;
    std::string sourceDomain = "liveramp.com";
};
TX_JSON_RECORD(LiveRampSettings, ConfigID, sourceDomain)

// UID2: the operator's domain, the source name under which the token is handed on.
struct UnifiedIdSettings : kit::SerializableSettings<UnifiedIdSettings> {
    static constexpr const char* kConfigMember = "unifiedIdSettings";
    std::string sourceDomain = "uidapi.com";
};
TX_JSON_RECORD(UnifiedIdSettings, sourceDomain)

struct InmobiPublisherSignalsSettings : kit::SerializableSettings<InmobiPublisherSignalsSettings> {
    static constexpr const char* kConfigMember = "inmobiPublisherSignalsSettings";
    std::string AccountId;
};
TX_JSON_RECORD(InmobiPublisherSignalsSettings, AccountId)

} // namespace ads

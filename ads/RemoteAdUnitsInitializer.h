#pragma once

// Asks the platform's games API which ad-unit ids this player should use, falls back to the
// platform's public configuration file, and as a last resort keeps the settings record's ids.
// Ready exactly once: with ids, or without after both requests failed.

#include <optional>
#include <string>

#include "ads/AdsSettings.h"

namespace ads {

// The reply of the id queries; a field the reply does not carry stays absent.
struct RemoteAdIdsData {
    std::optional<std::string> banner_ad_unit_id;
    std::optional<std::string> rewarded_ad_unit_id;
    std::optional<std::string> interstitial_ad_unit_id;
    std::optional<std::string> interstitial_high_ad_unit_id;
    std::optional<std::string> interstitial_medium_ad_unit_id;

    // A JSON object gives a record (fields that are not text are absent); anything else none.
    static std::optional<RemoteAdIdsData> Parse(const std::string& body);
};

class RemoteAdUnitsInitializer {
public:
    static constexpr const char* ENDPOINT = "get/adUnitIds";

    RemoteAdUnitsInitializer(); // starts at once
    ~RemoteAdUnitsInitializer();
    RemoteAdUnitsInitializer(const RemoteAdUnitsInitializer&) = delete;
    RemoteAdUnitsInitializer& operator=(const RemoteAdUnitsInitializer&) = delete;

    bool IsReady() const { return _state->isReady; }
    const std::optional<RemoteAdIdsData>& Data() const { return _state->dataRemote; }
    // The ids received replace the settings' ids; a field missing or empty in the reply keeps the
    // settings' id for it.
    AdNetworksSettings& ApplySettings(AdNetworksSettings& settings) const {
        return Apply(settings, _state->dataRemote);
    }
    static AdNetworksSettings& Apply(AdNetworksSettings& settings, const std::optional<RemoteAdIdsData>& data);
    static std::string FallbackUrl();

private:
    struct State {
        bool isReady = false;
        std::optional<RemoteAdIdsData> dataRemote;
    };
    static void Request(std::shared_ptr<State> state);
    static void RequestFallback(std::shared_ptr<State> state);
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace ads

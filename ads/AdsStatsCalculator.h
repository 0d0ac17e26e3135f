#pragma once

// Impression ids of loaded ads and per-format show and click counters of the run, with a debug
// report. An impression id belongs to the ad last loaded under its key (ad unit id + "_" +
// creative id). Main thread only; nothing is ever pruned.

#include <map>
#include <string>
#include <vector>

#include "sdk/mediation/Mediation.h"

namespace ads {

using ReportedAd = sdk::mediation::AdInfo;

struct AdImpressionStats {
    int ClickCount = 0;
    std::string ImpressionId;
    int FreeSpaceOnClick = 0;        // MB
    int FreeSpacePostImpression = 0; // MB
    bool HasFreeSpaceOnClick() const { return FreeSpaceOnClick > 0; }
    bool HasFreeSpacePostAd() const { return FreeSpacePostImpression > 0; }
};

class AdsStatsCalculator {
public:
    static constexpr std::size_t MAX_FIREBASE_EVENT_PARAMETER_VALUE_LENGTH = 100;

    explicit AdsStatsCalculator(bool isDeviceStorageCheckEnabled)
        : _isDeviceStorageCheckEnabled(isDeviceStorageCheckEnabled) {}

    // adUnitId + "_" + creativeId + "_" + 32 random hex digits, cut to 100 characters.
    static std::string BuildImpressionId(const std::string& adUnitId, const std::string& creativeId);
    static std::string AdKey(const ReportedAd& ad) { return ad.adUnitIdentifier + "_" + ad.creativeIdentifier; }

    void OnAdLoaded(const ReportedAd& ad);
    // Counts the paid impression; false (with a console warning) when the ad's load was not seen.
    bool OnRevenuePaid(const ReportedAd& ad);
    // Counts the click; false (with a console warning) when the ad's load was not seen.
    bool OnClicked(const ReportedAd& ad);
    AdImpressionStats GetImpressionStats(const ReportedAd& ad) const;

    void SetFreeSpaceOnClick(const std::string& impressionId, int mb) { freeSpaceOnClick[impressionId] = mb; }
    void SetFreeSpacePostAd(const std::string& impressionId, int mb) { freeSpacePostAd[impressionId] = mb; }
    // The impression id of the ad's key, or "" with the console warning "[<where>] Unknown impression: ...".
    std::string ImpressionIdOrWarn(const ReportedAd& ad, const std::string& where) const;

    std::string Report() const;

private:
    std::map<std::string, std::string> impressionId;
    std::map<std::string, std::string> adFormatByImPressionId;
    std::map<std::string, int> freeSpaceOnClick;
    std::map<std::string, int> freeSpacePostAd;
    std::vector<std::string> paidImpressions;
    std::map<std::string, int> adClickCount;
    std::map<std::string, int> adShowCountByFormat;
    std::map<std::string, int> adClickCountByFormat;
    bool _isDeviceStorageCheckEnabled = false;
};

} // namespace ads

#pragma once

// Reports every paid ad impression ("ad_impression") and every ad click ("ad_clicked") to Firebase
// Analytics with the ad's revenue data, the player's identifiers and the ad's impression id. With
// the device-storage check on, the first click of an impression also measures the free storage,
// and the measurement after a delay goes out as "ad_post_impression_stats".
//
// The SDK's loaded callbacks are handled where they arrive (the main thread); revenue and click
// callbacks may come from any thread and are re-queued onto the main thread, where the reports
// and their routines run.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "ads/AdsStatsCalculator.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/utils/StorageChecker.h"
#include "sdk/firebase/Firebase.h"

namespace ads {

// The player's identifiers and trust flag, for the ad reports.
struct UserInfo {
    std::string userId;
    std::string advertisingId; // idfa
    std::string appSetId;      // idfv
    bool isHT = false;
};

// What the reporter reads of the world; every hook left empty takes the real service.
struct AdReportHooks {
    std::function<bool()> isSendImpressionEvent; // the ads settings' switch; empty: on
    std::function<bool()> isSendClickEvent;      // the ads settings' switch; empty: on
    std::function<bool(kit::StorageChecker::StorageInfo&)> storage;
    std::function<sdk::firebase::IAnalytics&()> analytics;
    // The SDK's callbacks to subscribe to (interstitial, rewarded, banner); none: the caller
    // hands the callbacks on itself.
    sdk::mediation::Callbacks* events = nullptr;
};

class AdNetworksSendStats {
public:
    static constexpr int MAX_ATTEMPTS_TO_CHECK_DEVICE_STORAGE = 3;
    static constexpr double COOLDOWN_BETWEEN_ATTEMPTS_TO_CHECK_DEVICE_STORAGE = 1.0;

    using Hooks = AdReportHooks;

    AdNetworksSendStats(int adPostImpressionStatsDelay, bool isDeviceStorageCheckEnabled, Hooks hooks = {});
    ~AdNetworksSendStats();
    AdNetworksSendStats(const AdNetworksSendStats&) = delete;
    AdNetworksSendStats& operator=(const AdNetworksSendStats&) = delete;

    // The SDK callbacks, for each format. OnAdLoaded: main thread. The others: any thread.
    void OnAdLoaded(const ReportedAd& ad);
    void OnAdRevenuePaid(const ReportedAd& ad);
    void OnAdClicked(const ReportedAd& ad);

    void UpdateUserInfo(std::optional<UserInfo> adUserInfo) { _adUserInfoOrNull = std::move(adUserInfo); }
    void SetMessageImpression(AdUnitType type, const std::string& message) { _lastShowedAdUnits[type] = message; }
    std::string StatsReport() const { return _statsCalculator.Report(); }
    // Unsubscribes from the SDK and drops the user info.
    void Dispose();

    // "REWARDED" before "INTER" before "BANNER"; anything else is none.
    static AdUnitType GetAdTypeByFormat(const std::string& adFormat);
    // The impression report's parameters, in order; "free_space" only when freeSpace > 0.
    // Takes the pending "CalledFrom" text of the ad's format.
    std::vector<sdk::firebase::Parameter> BuildImpressionParameters(const ReportedAd& ad, int freeSpace);

private:
    void ReportImpression(const ReportedAd& ad);
    engine::Routine ReportClick(ReportedAd ad);
    engine::Routine PostImpression(ReportedAd ad, std::string impressionId);
    void ValidateStorageOnClick(const ReportedAd& ad);
    void ValidateStoragePostAd(const std::string& impressionId);
    std::optional<std::string> PickMessage(AdUnitType type);
    void Log(const std::string& name, const std::vector<sdk::firebase::Parameter>& parameters);

    std::optional<UserInfo> _adUserInfoOrNull;
    std::map<AdUnitType, std::string> _lastShowedAdUnits;
    std::set<std::string> isFreeSpaceMeasurementScheduledForImpression;
    AdsStatsCalculator _statsCalculator;
    int _adPostImpressionStatsDelay;
    bool _isDeviceStorageCheckEnabled;
    Hooks _hooks;
    // Reports queued from the SDK's threads run only while the reporter exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<std::pair<sdk::mediation::IdEvent*, engine::CallbackId>> _subscriptions;
};

} // namespace ads

/*
 * Turns the mediation SDK's load, payment and click callbacks into analytics events. Loads go
 * straight to the statistics calculator, while payments and clicks are first moved to the main
 * thread. A payment is logged at once; a click may first wait for a free-space measurement and
 * later lead to a second, delayed event. The impression id from the calculator ties these events
 * together, and one shared builder produces their parameters.
 */
#include "ads/AdNetworksSendStats.h"

#include "engine/core/Log.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/MainThreadDispatcher.h"

namespace ads {

using sdk::firebase::Parameter;

// Fills in the real storage check and analytics only where the caller left those hooks empty, so
// substitutes can be passed in. Without an event source it subscribes to nothing.
AdNetworksSendStats::AdNetworksSendStats(int adPostImpressionStatsDelay, bool isDeviceStorageCheckEnabled, Hooks hooks)
    : _statsCalculator(isDeviceStorageCheckEnabled),
      _adPostImpressionStatsDelay(adPostImpressionStatsDelay),
      _isDeviceStorageCheckEnabled(isDeviceStorageCheckEnabled),
      _hooks(std::move(hooks)) {
    if (!_hooks.storage)
        _hooks.storage = [](kit::StorageChecker::StorageInfo& info) {
            return kit::StorageChecker::TryGetStorageInfo(info);
        };
    // The return type is spelled out because a lambda would otherwise deduce a value and try to
    // copy the analytics object.
    if (!_hooks.analytics)
        _hooks.analytics = []() -> sdk::firebase::IAnalytics& { return sdk::firebase::Firebase::Get().Analytics(); };
    if (!_hooks.events) return;
    for (sdk::mediation::FormatCallbacks* format :
         {&_hooks.events->Interstitial, &_hooks.events->Rewarded, &_hooks.events->Banner}) {
        // Each entry pairs the event with its subscription id for Dispose. The callbacks capture
        // this and the entries point into the event source, so that source must outlive the
        // subscriptions.
        _subscriptions.emplace_back(
            &format->Loaded, format->Loaded.Add([this](const std::string&, const ReportedAd& ad) { OnAdLoaded(ad); }));
        _subscriptions.emplace_back(
            &format->RevenuePaid,
            format->RevenuePaid.Add([this](const std::string&, const ReportedAd& ad) { OnAdRevenuePaid(ad); }));
        _subscriptions.emplace_back(
            &format->Clicked,
            format->Clicked.Add([this](const std::string&, const ReportedAd& ad) { OnAdClicked(ad); }));
    }
}

AdNetworksSendStats::~AdNetworksSendStats() {
    Dispose();
}

// Can be called more than once: the list is cleared after the removals, so the destructor's call
// finds nothing left to do.
void AdNetworksSendStats::Dispose() {
    for (auto& [event, id] : _subscriptions) event->Remove(id);
    _subscriptions.clear();
    _adUserInfoOrNull.reset();
}

AdUnitType AdNetworksSendStats::GetAdTypeByFormat(const std::string& adFormat) {
    // Tested before "INTER", so a format holding both words, such as "REWARDED_INTER", counts as
    // rewarded.
    if (adFormat.find("REWARDED") != std::string::npos) return AdUnitType::rewarded_video;
    if (adFormat.find("INTER") != std::string::npos) return AdUnitType::interstitial;
    if (adFormat.find("BANNER") != std::string::npos) return AdUnitType::banner;
    return AdUnitType::none;
}

// Hands a message out once. The entry stays in the map with an empty text, so if it held "shop",
// the first pick returns "shop" and the next an empty string; nullopt means that the type has no
// entry.
std::optional<std::string> AdNetworksSendStats::PickMessage(AdUnitType type) {
    auto it = _lastShowedAdUnits.find(type);
    if (it == _lastShowedAdUnits.end()) return std::nullopt;
    std::string message = std::move(it->second);
    it->second.clear();
    return message;
}

// Not a pure builder: it takes the pending message for the ad's format, so a later event of that
// format no longer carries it.
std::vector<Parameter> AdNetworksSendStats::BuildImpressionParameters(const ReportedAd& ad, int freeSpace) {
    std::vector<Parameter> p = {
        {"ad_platform", std::string("MaxAds")},
        {"ad_source", ad.networkName},
        {"ad_unit_name", ad.adUnitIdentifier},
        {"ad_format", ad.adFormat},
        {"value", ad.revenue},
        {"currency", std::string("USD")},
        {"precision", ad.revenuePrecision},
        {"NetworkPlacement", ad.networkPlacement},
        {"Placement", ad.placement},
        {"CreativeIdentifier", ad.creativeIdentifier},
    };
    // A format with nothing pending sends no "CalledFrom" at all.
    if (auto calledFrom = PickMessage(GetAdTypeByFormat(ad.adFormat))) p.push_back({"CalledFrom", *calledFrom});
    if (_adUserInfoOrNull) {
        const UserInfo& user = *_adUserInfoOrNull;
        if (!user.userId.empty()) p.push_back({"user_id", user.userId});
        if (!user.appSetId.empty()) p.push_back({"idfv", user.appSetId});
        if (!user.advertisingId.empty()) p.push_back({"idfa", user.advertisingId});
        p.push_back({"isHT", std::string(user.isHT ? "True" : "False")});
    }
    p.push_back({"tx_impression_id", _statsCalculator.GetImpressionStats(ad).ImpressionId});
    // Zero or less stands for "not measured", and the parameter is then left out.
    if (freeSpace > 0) p.push_back({"free_space", static_cast<std::int64_t>(freeSpace)});
    return p;
}

void AdNetworksSendStats::Log(const std::string& name, const std::vector<Parameter>& parameters) {
    _hooks.analytics().LogEvent(name, parameters);
}

void AdNetworksSendStats::OnAdLoaded(const ReportedAd& ad) {
    _statsCalculator.OnAdLoaded(ad);
}

// The ad is copied into the task because the callback's reference may be gone when the task runs.
// The weak pointer drops the task if this object has been destroyed by then.
void AdNetworksSendStats::OnAdRevenuePaid(const ReportedAd& ad) {
    kit::MainThreadDispatcher::Enqueue([this, alive = std::weak_ptr<bool>(_alive), ad] {
        if (alive.lock()) ReportImpression(ad);
    });
}

void AdNetworksSendStats::OnAdClicked(const ReportedAd& ad) {
    kit::MainThreadDispatcher::Enqueue([this, alive = std::weak_ptr<bool>(_alive), ad] {
        if (!alive.lock()) return;
        // Checked when the task runs, not when the click arrives. An empty hook counts as enabled;
        // a refusal skips the statistics and the measurement too.
        if (_hooks.isSendClickEvent && !_hooks.isSendClickEvent()) return;
        kit::Coroutines::StartRoutine(ReportClick(ad));
    });
}

void AdNetworksSendStats::ReportImpression(const ReportedAd& ad) {
    if (_hooks.isSendImpressionEvent && !_hooks.isSendImpressionEvent()) return;
    // The calculator hears of the payment first, since the parameters read the impression's
    // statistics back from it.
    _statsCalculator.OnRevenuePaid(ad);
    Log("ad_impression", BuildImpressionParameters(ad, 0));
}

// Takes the ad by value because the coroutine goes on after its caller's copy is gone. The event
// is logged even when no measurement succeeds, only without free space.
engine::Routine AdNetworksSendStats::ReportClick(ReportedAd ad) {
    _statsCalculator.OnClicked(ad);
    ValidateStorageOnClick(ad);
    int attemptsLeft = MAX_ATTEMPTS_TO_CHECK_DEVICE_STORAGE;
    AdImpressionStats stats = _statsCalculator.GetImpressionStats(ad);
    // Each impression is measured for one click only; further clicks on it are logged at once,
    // without free space or a delayed event.
    if (!_isDeviceStorageCheckEnabled || isFreeSpaceMeasurementScheduledForImpression.count(stats.ImpressionId) > 0) {
        Log("ad_clicked", BuildImpressionParameters(ad, 0));
        co_return;
    }
    // Marked before the first wait, so that a second click arriving during the retries takes the
    // short path above.
    isFreeSpaceMeasurementScheduledForImpression.insert(stats.ImpressionId);
    // The first check was made above, so there are at most one more checks than the attempt limit.
    // The statistics are a copy and must be fetched again after each check.
    while (stats.FreeSpaceOnClick <= 0 && attemptsLeft > 0) {
        --attemptsLeft;
        co_await engine::WaitSeconds(COOLDOWN_BETWEEN_ATTEMPTS_TO_CHECK_DEVICE_STORAGE);
        ValidateStorageOnClick(ad);
        stats = _statsCalculator.GetImpressionStats(ad);
    }
    Log("ad_clicked", BuildImpressionParameters(ad, stats.FreeSpaceOnClick));
    co_await PostImpression(ad, stats.ImpressionId);
}

// Runs after a measured click has been logged. A negative delay turns this event off. It retries
// like the click measurement and logs even if every check fails.
engine::Routine AdNetworksSendStats::PostImpression(ReportedAd ad, std::string impressionId) {
    if (!_isDeviceStorageCheckEnabled || _adPostImpressionStatsDelay < 0) co_return;
    co_await engine::WaitSeconds(_adPostImpressionStatsDelay);
    ValidateStoragePostAd(impressionId);
    int attemptsLeft = MAX_ATTEMPTS_TO_CHECK_DEVICE_STORAGE;
    AdImpressionStats stats = _statsCalculator.GetImpressionStats(ad);
    while (stats.FreeSpacePostImpression <= 0 && attemptsLeft > 0) {
        --attemptsLeft;
        co_await engine::WaitSeconds(COOLDOWN_BETWEEN_ATTEMPTS_TO_CHECK_DEVICE_STORAGE);
        ValidateStoragePostAd(impressionId);
        stats = _statsCalculator.GetImpressionStats(ad);
    }
    Log("ad_post_impression_stats", BuildImpressionParameters(ad, stats.FreeSpacePostImpression));
}

void AdNetworksSendStats::ValidateStorageOnClick(const ReportedAd& ad) {
    if (!_isDeviceStorageCheckEnabled) return;
    const std::string id = _statsCalculator.ImpressionIdOrWarn(ad, "ValidateStorage][onClick");
    kit::StorageChecker::StorageInfo info;
    if (_hooks.storage(info)) {
        // An ad whose load was not seen has no impression to attach the measurement to.
        if (!id.empty()) _statsCalculator.SetFreeSpaceOnClick(id, info.FreeMB());
    } else
        engine::Log::Warning("[ValidateStorage][onClick] Storage check failed");
}

void AdNetworksSendStats::ValidateStoragePostAd(const std::string& impressionId) {
    if (!_isDeviceStorageCheckEnabled) return;
    kit::StorageChecker::StorageInfo info;
    if (_hooks.storage(info))
        _statsCalculator.SetFreeSpacePostAd(impressionId, info.FreeMB());
    else
        engine::Log::Warning("[ValidateStorage][postAd] Storage check failed");
}

} // namespace ads

#pragma once

// The gates that count and time ads: per-unit persistent counters with their daily and short-time
// resets, the remote show cap of a unit, and the clock of the last interstitial and rewarded
// displays. Main thread only.

#include <memory>
#include <string>

#include "ads/AdTypes.h"
#include "engine/core/Event.h"
#include "engine/device/WallClock.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace ads {

// An integer in the preferences store under a raw key, read once and then kept in memory.
class CounterSaveable {
public:
    explicit CounterSaveable(std::string key) : _key(std::move(key)) {}
    int Value();
    void Set(int value);

private:
    std::string _key;
    bool _isCached = false;
    int _counter = 0;
};

// Show, click or reward counts of one ad unit: total, daily, short-time (the count the caps use)
// and this run's. The daily count resets on a new local day after "adShowCounterResetHour"; the
// short-time count after "adShowTimeReset" minutes away from the app.
class AdsCounter {
public:
    AdsCounter(const std::string& id, const std::string& name);
    ~AdsCounter();
    AdsCounter(const AdsCounter&) = delete;
    AdsCounter& operator=(const AdsCounter&) = delete;

    void Add();
    int ValueTotal() { return _total.Value(); }
    int ValueDaily() { return _daily.Value(); }
    int ValueShortTime() { return _shortTime.Value(); }
    int ValueSession() const { return _session; }
    int ValueCounterForRestrictions() { return ValueShortTime(); }
    const std::string& Key() const { return _key; }

    void CheckResets();
    // The daily rule alone: reset when the day changed and the hour has reached the reset hour.
    static bool CheckResetCounters(int daySet, int dayNow, int hourReset, int hourNow);
    // The reset hour as the rule uses it: below 0 is 0, 24 or more wraps.
    static int NormalizedResetHour(int hour);
    // Whole minutes, rounded half to even, from whole seconds.
    static long long MinutesRounded(long long seconds);
    // Forgets the shared remote values (a fresh start in tests).
    static void ResetStatics();

private:
    void OnPause(bool pause);

    std::string _key;
    std::string _keyDaylyCounterLastResetDay;
    CounterSaveable _total, _daily, _shortTime;
    int _session = 0;
    engine::CallbackId _pause;
};

// The remote show cap of one unit: "adShowCap_" + the type word, unless remote configuration holds
// no value for it, then "adShowCap_" + the unit's id. 999999 means no cap.
class AdUnitShowCapMultiKey {
public:
    static constexpr int CAP_DEFAULT = 999999;
    AdUnitShowCapMultiKey(const std::string& identifier, AdUnitType adType);
    int Value();
    static std::string TypeWord(AdUnitType type);

private:
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _byId, _byType;
};

// The ad stack's clock of displays, in UTC seconds.
class AdsIntervals {
public:
    static void CheckInit();
    static void OnAdsWatch();      // an interstitial or app-open ad was displayed
    static void OnRewardedWatch(); // a rewarded ad was displayed
    static double secondsAfterInit();
    static double secondsAfterLastAds();
    static double secondsAfterRewarded();
    // At least `delay` seconds since the start, the last interstitial and the last rewarded ad.
    static bool IsAllowedToShow(double delay);
    // The first launch of the install, kept under the raw key "FIRST_LAUNCH_DATE" as ISO 8601 UTC
    // text: written at the first read from this run's start time. A stored text that does not read
    // as a date is replaced the same way.
    static engine::WallClock::TimePoint firstLauncDate();
    static double secondsAfterFirstLaunch();
    static constexpr const char* FIRST_LAUNCH_DATE_KEY = "FIRST_LAUNCH_DATE";
    static bool IsInited() { return _isInitied; }
    static void Reset();

private:
    static inline bool _isInitied = false;
    static inline double _initTime = 0;
    static inline double _lashShowTime = 0;
    static inline double _lastShowRewardedTime = -1e18; // no rewarded ad yet
};

} // namespace ads

/*
 * Counts one ad unit's events, works out its remote show cap and measures the time since ads were
 * displayed. AdsCounter::Add raises the session count in memory and three stored counts through
 * CounterSaveable; CheckResets, run at construction and when the app pauses, may zero the daily
 * and short-time ones. The two remote reset settings are shared by the counters and created by the
 * first CheckResets. AdsIntervals keeps static times, so CheckInit has to run before its delays
 * are measured from the start of the run.
 */
#include "ads/ShowGates.h"

#include <cmath>

#include "ads/AdsUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "kit/startup/EngineEventHub.h"
#include "kit/utils/TimeUtils.h"

namespace ads {

namespace {

std::unique_ptr<kit::FirebaseRemoteCachedValue<int>>& ResetHourValue() {
    static std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> value;
    return value;
}
std::unique_ptr<kit::FirebaseRemoteCachedValue<int>>& ResetMinutesValue() {
    static std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> value;
    return value;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DayOfYear(const engine::LocalDateTime& date) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The table holds the days before each month in a common year. For 1 March of a leap year this
    // gives 59 + 1, and the leap day below makes it 61.
    int day = before[(date.month - 1) % 12] + date.day;
    if (date.month > 2 && IsLeap(date.year)) ++day;
    return day;
}

} // namespace

int CounterSaveable::Value() {
    if (!_isCached) {
        _counter = engine::PlayerPrefs::GetInt(_key, 0);
        _isCached = true;
    }
    return _counter;
}

void CounterSaveable::Set(int value) {
    _counter = value;
    // Marking the value as cached keeps a later Value() from reading the store over it.
    _isCached = true;
    engine::PlayerPrefs::SetInt(_key, value);
}

// The later members are built from _key, so it must stay declared first in the class. For id "a"
// and name "show" the keys are "c__a_show", "c__a_show_d" and "c__a_show_st"; changing the pattern
// would lose the counts already stored.
AdsCounter::AdsCounter(const std::string& id, const std::string& name)
    : _key("c__" + id + "_" + name),
      _keyDaylyCounterLastResetDay(_key + "d_id"),
      _total(_key),
      _daily(_key + "_d"),
      _shortTime(_key + "_st") {
    CheckResets();
    // The handler captures this, so the destructor has to remove it.
    _pause = kit::EngineEventHub::OnPauseEvent.Add([this](bool pause) { OnPause(pause); });
}

AdsCounter::~AdsCounter() {
    kit::EngineEventHub::OnPauseEvent.Remove(_pause);
}

void AdsCounter::Add() {
    ++_session;
    _total.Set(_total.Value() + 1);
    _daily.Set(_daily.Value() + 1);
    _shortTime.Set(_shortTime.Value() + 1);
}

void AdsCounter::OnPause(bool pause) {
    if (pause) CheckResets();
}

int AdsCounter::NormalizedResetHour(int hour) {
    // The remote default of -1 becomes 0, which lets the reset happen as soon as the day changes;
    // 26 becomes 2.
    return hour < 0 ? 0 : hour % 24;
}

long long AdsCounter::MinutesRounded(long long seconds) {
    // 150 s is 2.5 and rounds to 2, while 151 s rounds to 3. With the default limit of 3 minutes
    // the short-time reset therefore starts just past two and a half minutes.
    return static_cast<long long>(std::nearbyint(static_cast<double>(seconds) / 60.0));
}

bool AdsCounter::CheckResetCounters(int daySet, int dayNow, int hourReset, int hourNow) {
    // The days are tested for difference, not order, so the step from day 365 to day 1 counts as a
    // change. With reset hour 4, a new day keeps the old count at 03:59 and drops it at 04:00.
    return daySet != dayNow && hourNow >= NormalizedResetHour(hourReset);
}

void AdsCounter::CheckResets() {
    if (!ResetHourValue())
        ResetHourValue() = std::make_unique<kit::FirebaseRemoteCachedValue<int>>("adShowCounterResetHour", -1);
    if (!ResetMinutesValue())
        ResetMinutesValue() = std::make_unique<kit::FirebaseRemoteCachedValue<int>>("adShowTimeReset", 3);

    engine::LocalDateTime now = engine::WallClock::ToLocal(engine::WallClock::UtcNow());
    int today = DayOfYear(now);
    int daySet = kit::PlayerPrefsManagerCached::GetInt(_keyDaylyCounterLastResetDay, today);
    if (CheckResetCounters(daySet, today, ResetHourValue()->Value(), now.hour)) {
        _daily.Set(0);
        // Storing today beside the zero keeps later checks on the same day from clearing the new
        // count.
        kit::PlayerPrefsManagerCached::SetInt(_keyDaylyCounterLastResetDay, today);
        engine::PlayerPrefs::Save();
    }

    if (MinutesRounded(AdsUtils::SecondsSinceLastSessionEnd()) >= ResetMinutesValue()->Value()) _shortTime.Set(0);
}

void AdsCounter::ResetStatics() {
    ResetHourValue().reset();
    ResetMinutesValue().reset();
}

AdUnitShowCapMultiKey::AdUnitShowCapMultiKey(const std::string& identifier, AdUnitType adType)
    : _byId(std::make_unique<kit::FirebaseRemoteCachedValue<int>>("adShowCap_" + identifier, CAP_DEFAULT)),
      _byType(std::make_unique<kit::FirebaseRemoteCachedValue<int>>("adShowCap_" + TypeWord(adType), CAP_DEFAULT)) {
    if (TypeWord(adType) == "universal") engine::Log::Error("WRONG AD SETTINGS FOR " + identifier);
}

std::string AdUnitShowCapMultiKey::TypeWord(AdUnitType type) {
    switch (type) {
    case AdUnitType::banner:
        return "banner";
    case AdUnitType::interstitial:
        return "inter";
    case AdUnitType::rewarded_video:
        return "rewarded";
    default:
        return "universal";
    }
}

int AdUnitShowCapMultiKey::Value() {
    int byType = _byType->Value();
    // The id's cap is read when the type's value reports itself both set and default. In the other
    // cases the type's value stands, even if it is CAP_DEFAULT.
    if (_byType->IsSet() && _byType->IsDefault()) return _byId->Value();
    return byType;
}

void AdsIntervals::CheckInit() {
    if (_isInitied) return;
    _isInitied = true;
    double gameTime = engine::Engine::Current() ? engine::Engine::Current()->Time() : 0;
    // Subtracting the engine's running time moves the start back to the engine's own: at 1000 s
    // with 12 s run, it is 988. Without an engine the start is the present moment.
    _initTime = UtcSeconds() - gameTime;
    // The start counts as a display, so the interstitial delay runs from there until an ad is
    // watched.
    _lashShowTime = _initTime;
}

void AdsIntervals::OnAdsWatch() {
    _lashShowTime = UtcSeconds();
}
void AdsIntervals::OnRewardedWatch() {
    _lastShowRewardedTime = UtcSeconds();
}
double AdsIntervals::secondsAfterInit() {
    return UtcSeconds() - _initTime;
}
double AdsIntervals::secondsAfterLastAds() {
    return UtcSeconds() - _lashShowTime;
}
double AdsIntervals::secondsAfterRewarded() {
    return UtcSeconds() - _lastShowRewardedTime;
}

bool AdsIntervals::IsAllowedToShow(double delay) {
    // All three ages must reach the delay. With a delay of 30, an interstitial 40 s ago and a
    // rewarded ad 20 s ago, the answer is false.
    return secondsAfterLastAds() >= delay && secondsAfterRewarded() >= delay && secondsAfterInit() >= delay;
}

engine::WallClock::TimePoint AdsIntervals::firstLauncDate() {
    using namespace std::chrono;
    const std::string stored = engine::PlayerPrefs::GetString(FIRST_LAUNCH_DATE_KEY);
    if (!stored.empty()) {
        if (auto date = kit::TimeUtils::ParseRoundTrip(stored)) return *date;
        engine::Log::Warning(std::string("[AdsIntervals] unreadable ") + FIRST_LAUNCH_DATE_KEY +
                             ", the start of this run stands in for it");
    }
    CheckInit();
    // The fraction is dropped before the conversion to clock ticks, so 988.7 is kept as 988.
    const engine::WallClock::TimePoint date{
        duration_cast<engine::WallClock::TimePoint::duration>(duration<double>(std::floor(_initTime)))};
    engine::PlayerPrefs::SetString(FIRST_LAUNCH_DATE_KEY, engine::WallClock::ToIso8601(date));
    return date;
}

double AdsIntervals::secondsAfterFirstLaunch() {
    using namespace std::chrono;
    return UtcSeconds() - duration<double>(firstLauncDate().time_since_epoch()).count();
}

void AdsIntervals::Reset() {
    _isInitied = false;
    _initTime = 0;
    _lashShowTime = 0;
    // A time this far in the past lets the rewarded check pass at ordinary delays until a rewarded
    // ad is watched.
    _lastShowRewardedTime = -1e18;
}

} // namespace ads

/*
 * Loads one app-open ad at a time and shows it after launch or on a return from the background.
 * The start is a chain: PreInitialization waits for the network and the prerequisites, Initialize
 * decides whether this player takes part, Initialization waits for the SDK, then loads an ad and
 * starts ColdStart. Pause changes go to StateHandler, which counts returns and may reach
 * TrySoftLaunch; both paths meet in ShowAd and Showing, and OnAdEnded loads the next ad. Setup has
 * to run first, because it creates the remote values the other steps read.
 */
#include "ads/AppOpenAdsController.h"

#include <cstdlib>

#include "ads/AdNetworksManager.h"
#include "ads/AdsEnvironment.h"
#include "ads/ShowGates.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/Coroutines.h"
#include "sdk/analytics/Analytics.h"

namespace ads {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// 0001-01-01 to 1970-01-01 in ticks.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

engine::WallClock::TimePoint Now() {
    return engine::WallClock::UtcNow();
}

// The extreme time points are markers and are caught before the subtraction, which could overflow
// on them. max means no time was noted and gives -1, below a cooldown of 0 or more; min as the
// start stands for an unreadable stored time and gives 1e300, longer than any limit.
double SecondsBetween(engine::WallClock::TimePoint from, engine::WallClock::TimePoint to) {
    if (from == engine::WallClock::TimePoint::max() || to == engine::WallClock::TimePoint::max()) return -1;
    if (from == engine::WallClock::TimePoint::min()) return 1e300;
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

AppOpenAdsController::~AppOpenAdsController() {
    *_alive = false;
}

void AppOpenAdsController::Setup() {
    _adUnitId = std::make_unique<kit::FirebaseRemoteCachedValue<std::string>>("app_open_ad_unit_id", "unused");
    // The switches default to false, so no app-open ad is offered until the remote config turns
    // them on.
    _isAppOpenAdsEnabled = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("app_open_ads_enabled", false);
    _isColdLaunchEnabled =
        std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("app_open_ads_cold_start_enabled", false);
    _isSoftLaunchEnabled =
        std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("app_open_ads_soft_launch_enabled", false);
    _softLaunchCooldownInSec =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>("app_open_ads_soft_launch_cooldown", 0);
    _minAmountOfWakeUpsToActivate =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>("app_open_ads_min_amount_of_wake_ups_to_activate", 0);
    _minSessionsToActivate =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>("app_open_ads_min_sessions_to_activate", 0);
    _maxAbsenceIntervalInSec =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>("app_open_ads_max_absence_interval", 0);
    _timeWaitStart = std::make_unique<kit::FirebaseRemoteCachedValue<float>>("app_open_ads_time_wait_start", 5.0f);
    _isWaitingColdStart = true;
    _isWaitingSoftLaunch = true;
}

void AppOpenAdsController::StartService() {
    StartRoutine(PreInitialization(_alive));
}

void AppOpenAdsController::Tick() {
    sdk::appopen::MobileAds::Get().Update();
}

void AppOpenAdsController::OnPauseChanged(bool isPaused) {
    StateHandler(!isPaused);
}

void AppOpenAdsController::OnDispose() {
    // The condition captures this without the alive flag, so it must leave the facade before the
    // controller is gone. Id 0 means none was added.
    if (_facadeCondition) AdNetworksManager::RemoveAdsAllowChecker(_facadeCondition);
    _facadeCondition = 0;
    if (_appOpenAd) _appOpenAd->Destroy();
    _appOpenAd.reset();
    *_alive = false;
}

bool AppOpenAdsController::Enabled() {
    // The pointer test makes this false, rather than a null access, before Setup has run.
    return _isAppOpenAdsEnabled && _isAppOpenAdsEnabled->Value();
}

bool AppOpenAdsController::IsAdAvailable() const {
    return _appOpenAd && _appOpenAd->CanShowAd() && Now() < _expireTime;
}

bool AppOpenAdsController::IsReady() {
    return Enabled() && _initialized && !_isWaitingColdStart && IsAdAvailable();
}

bool AppOpenAdsController::IsInternetConnectionAvailable() {
    return engine::GetNetworkReachability() != engine::NetworkReachability::NotReachable;
}

engine::CallbackId AppOpenAdsController::AddAdsAllowChecker(kit::ConditionChecker::Condition condition) {
    return _isShowingAllowed.AddCondition(std::move(condition));
}

bool AppOpenAdsController::RemoveAdsAllowChecker(const engine::CallbackId& id) {
    return _isShowingAllowed.RemoveCondition(id);
}

void AppOpenAdsController::IncTotalSessionsPlayed() {
    _totalSessionsPlayed = engine::PlayerPrefs::GetInt(PREFS_KEY_TOTAL_SESSIONS, 0) + 1;
    engine::PlayerPrefs::SetInt(PREFS_KEY_TOTAL_SESSIONS, _totalSessionsPlayed);
    engine::PlayerPrefs::Save();
}

std::optional<engine::WallClock::TimePoint> AppOpenAdsController::ParseLoginTicks(const std::string& text) {
    // A signed 64-bit number has at most 19 digits. The digits-only test below also refuses signs
    // and leading spaces, which strtoll would accept.
    if (text.empty() || text.size() > 19) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const std::int64_t ticks = std::strtoll(text.c_str(), nullptr, 10);
    const auto sinceUnix = Ticks(ticks - kUnixEpochTicks);
    return engine::WallClock::TimePoint(std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(sinceUnix));
}

std::string AppOpenAdsController::FormatLoginTicks(engine::WallClock::TimePoint time) {
    // The cast drops anything finer than 100 ns. One second after the Unix epoch is 10,000,000
    // ticks, so the text is 621355968010000000; ParseLoginTicks subtracts the same offset to get
    // back.
    const auto sinceUnix = std::chrono::duration_cast<Ticks>(time.time_since_epoch());
    return std::to_string(sinceUnix.count() + kUnixEpochTicks);
}

bool AppOpenAdsController::CanInitialize() const {
    return env::IsConsentSet() && env::IsVpnTestPassed() && kit::FirebaseRemoteConfigController::IsUpdated() &&
           env::Summary().has_value();
}

// The routines hold the service's alive flag and end once it is disposed.
engine::Routine AppOpenAdsController::PreInitialization(std::shared_ptr<bool> alive) {
    // This limit covers only the wait for a network. With the default of 5, an offline start is
    // held for about five seconds of unscaled time.
    const double limit = _timeWaitStart->Value();
    double elapsed = 0;
    while (!IsInternetConnectionAvailable() && elapsed < limit) {
        co_await engine::NextFrame();
        if (!*alive) co_return;
        if (engine::Engine* engine = engine::Engine::Current()) elapsed += engine->GetClock().UnscaledDeltaTime();
    }
    // Still offline after the limit and prerequisites missing: the cold start is settled so that
    // those waiting for it go on, and the SDK is not initialized in this run. If the network came
    // back or the prerequisites are already there, the chain continues.
    if (!CanInitialize() && !IsInternetConnectionAvailable() && elapsed >= limit) {
        SettleColdStart();
        co_return;
    }
    while (!CanInitialize()) {
        co_await engine::NextFrame();
        if (!*alive) co_return;
    }
    Initialize();
}

void AppOpenAdsController::Initialize() {
    const std::optional<StatusSummary> status = env::Summary();
    if (Enabled() && status && status->isHT) {
        // Only starts that pass the test above are counted, and the count rises before the
        // comparison: with a minimum of 3, the third counted start is the first to qualify.
        IncTotalSessionsPlayed();
        if (_totalSessionsPlayed >= _minSessionsToActivate->Value()) {
            _facadeCondition = AdNetworksManager::AddAdsAllowChecker([this] { return !IsShowing(); });
            std::weak_ptr<bool> alive = _alive;
            // The callback only sets a flag, which Initialization polls once a frame; loading and
            // ColdStart therefore run from the routine and not inside the SDK's callback.
            sdk::appopen::MobileAds::Get().Initialize([this, alive] {
                if (alive.lock() && *alive.lock()) _initialized = true;
            });
            StartRoutine(Initialization(_alive));
            return;
        }
    }
    // Reached when the player does not take part; without it the start-up code would wait on the
    // cold start for the whole run.
    SettleColdStart();
}

engine::Routine AppOpenAdsController::Initialization(std::shared_ptr<bool> alive) {
    while (!_initialized) {
        co_await engine::NextFrame();
        if (!*alive) co_return;
    }
    LoadAd();
    StartRoutine(ColdStart(alive));
}

void AppOpenAdsController::LoadAd() {
    // The old ad is dropped before the request, so IsAdAvailable is false until OnAdLoaded stores
    // the new one.
    if (_appOpenAd) _appOpenAd->Destroy();
    _appOpenAd.reset();
    std::weak_ptr<bool> alive = _alive;
    sdk::appopen::MobileAds::Get().LoadAppOpenAd(
        _adUnitId->Value(),
        [this, alive](std::shared_ptr<sdk::appopen::IAppOpenAd> ad, const std::optional<sdk::appopen::AdError>& error) {
            auto flag = alive.lock();
            if (!flag || !*flag) return;
            if (ad) return OnAdLoaded(std::move(ad));
            engine::Log::Info("app open ad failed to load an ad with error : " + (error ? error->message : ""));
        });
}

void AppOpenAdsController::OnAdLoaded(std::shared_ptr<sdk::appopen::IAppOpenAd> ad) {
    _appOpenAd = std::move(ad);
    _expireTime = Now() + AD_LIFETIME;
    sdk::analytics::Sdks::GameAnalytics().SubscribeAdMobImpressions(_appOpenAd->AdUnitId());
    std::weak_ptr<bool> alive = _alive;
    // Held weakly because the handlers below are stored in the ad's own events; a shared pointer
    // there would make the ad keep itself alive.
    std::weak_ptr<sdk::appopen::IAppOpenAd> self = _appOpenAd;
    // Only the ad held now counts: a replaced ad's late events change nothing.
    auto current = [this, alive, self] {
        auto flag = alive.lock();
        return flag && *flag && !self.expired() && self.lock() == _appOpenAd;
    };
    sdk::appopen::AppOpenAdEvents& events = _appOpenAd->Events();
    events.FullScreenContentClosed.Add([this, current] {
        if (!current()) return;
        // Only a closed ad counts as watched for the ad intervals; a failed show goes straight to
        // OnAdEnded.
        AdsIntervals::OnAdsWatch();
        OnAdEnded();
    });
    events.FullScreenContentFailed.Add([this, current](const sdk::appopen::AdError& error) {
        if (!current()) return;
        engine::Log::Info("App open ad failed to open full screen content with error : " + error.message);
        OnAdEnded();
    });
}

void AppOpenAdsController::OnAdEnded() {
    // The ad is over: interstitials may show again at once (a failed show included), and on the
    // desktop no return to the foreground follows to end it.
    _isShowing = false;
    LoadAd();
    // Raised after a failed show as well, so listeners can't take it as proof that an ad was seen.
    OnAdClosed.Raise();
    kit::Coroutines::ActionDelayed([] { AdNetworksManager::ShowBanner("", "", false); }, BANNER_DELAY);
}

engine::Routine AppOpenAdsController::ColdStart(std::shared_ptr<bool> alive) {
    if (!Enabled() || !_isColdLaunchEnabled->Value()) {
        SettleColdStart();
        co_return;
    }
    const engine::WallClock::TimePoint now = Now();
    // With no stored start the absence is 0 seconds. A stored text that cannot be parsed becomes
    // min, which SecondsBetween turns into an endless absence, so no cold-start ad follows.
    engine::WallClock::TimePoint lastLogin = now;
    if (engine::PlayerPrefs::HasKey(PREFS_KEY_LAST_LOGIN_TIME))
        lastLogin = ParseLoginTicks(engine::PlayerPrefs::GetString(PREFS_KEY_LAST_LOGIN_TIME))
                        .value_or(engine::WallClock::TimePoint::min());
    // Written before the checks below, so the next run measures from this start even if no ad is
    // shown.
    engine::PlayerPrefs::SetString(PREFS_KEY_LAST_LOGIN_TIME, FormatLoginTicks(now));
    engine::PlayerPrefs::Save();
    // The limit itself is already too long. With 86400, a player back after 3600 seconds goes on
    // and one back after exactly a day does not; the default of 0 refuses everyone, a first start
    // included.
    if (SecondsBetween(lastLogin, now) >= _maxAbsenceIntervalInSec->Value()) {
        SettleColdStart();
        co_return;
    }
    double waited = 0;
    while (!IsAdAvailable() && waited < WAIT_ADS_TRESHOLD_IN_SEC) {
        co_await engine::NextFrame();
        if (!*alive) co_return;
        if (engine::Engine* engine = engine::Engine::Current()) waited += engine->DeltaTime();
    }
    // Settled before the ad is tried and whether or not one arrived, so start-up is held for at
    // most about ten seconds of game time here. An ad that loads later can still serve a soft
    // launch.
    SettleColdStart();
    if (IsAdAvailable())
        ShowAd();
    else
        Log("[TryShowColdLaunchAds] App open ad not available");
}

void AppOpenAdsController::StateHandler(bool active) {
    if (!_initialized) return;
    // Interstitials and rewarded ads can send the app to the background themselves; those changes
    // are neither absences nor wake-ups.
    if (AdNetworksManager::IsShowingInterstitial() || AdNetworksManager::IsShowingRewarded()) return;
    // While a condition forbids ads, the flag remembers the direction of the last change. Leaving
    // while forbidden sets it to false, so the matching return is skipped even if ads are allowed
    // again by then; that return sets it back to true.
    if (!_isWaitingSoftLaunch || !_isShowingAllowed.AreAllConditionsMet()) {
        _isWaitingSoftLaunch = active;
        return;
    }
    if (!active) {
        _cooldownStartTimeStamp = Now();
        if (_isShowing) _pausedByAd = true;
        return;
    }
    // Either flag is enough, since the close event may clear _isShowing before the app returns.
    // Both are cleared so that the next return counts as a wake-up.
    if (_isShowing || _pausedByAd) {
        _isShowing = false;
        _pausedByAd = false;
        return;
    }
    _wakeUpTimeStamp = Now();
    ++_wakeUpsPerformed;
    TrySoftLaunch();
}

void AppOpenAdsController::TrySoftLaunch() {
    if (!Enabled() || !_isSoftLaunchEnabled->Value()) return;
    // Measures the time spent away: with a cooldown of 30, leaving at 12:00:00 and returning at
    // 12:00:20 shows nothing. The wake-up stays counted, so a later, longer absence can still use
    // it.
    if (SecondsBetween(_cooldownStartTimeStamp, _wakeUpTimeStamp) < _softLaunchCooldownInSec->Value()) return;
    const int needed = _minAmountOfWakeUpsToActivate->Value();
    // A minimum of 0, the default, turns soft launches off. With 3, the third return may show an
    // ad, and ShowAd then restarts the count.
    if (needed == 0 || _wakeUpsPerformed < needed) return;
    ShowAd();
}

void AppOpenAdsController::ShowAd() {
    if (!_appOpenAd) {
        Log("App open ad is not ready yet.");
        return;
    }
    if (!_isShowingAllowed.AreAllConditionsMet() || env::IsFraudBlocked() || !_appOpenAd->CanShowAd()) return;
    engine::Log::Info("[AppOpenAdsController] showing the app-open ad of " + _appOpenAd->AdUnitId());
    OnReadyToShow.Raise();
    _wakeUpsPerformed = 0;
    // Set before Showing starts its waits, so the facade's interstitials are already held back
    // while the banner is going away.
    _isShowing = true;
    StartRoutine(Showing(_alive));
}

engine::Routine AppOpenAdsController::Showing(std::shared_ptr<bool> alive) {
    if (AdNetworksManager::Instance()) {
        AdNetworksManager::HideBanner();
        // The wait is bounded, so a banner that never reports itself hidden delays the ad but
        // cannot block it.
        kit::WaitUntilWithTimeout hidden([] { return !AdNetworksManager::IsBannerShowing(); }, BANNER_HIDE_LIMIT);
        co_await hidden;
        co_await engine::WaitSeconds(SHOW_DELAY);
        if (!*alive) co_return;
    }
    // Tested again because both can change during the waits: a return to the foreground clears
    // _isShowing in StateHandler, and the show is then given up.
    if (_appOpenAd && _isShowing) _appOpenAd->Show();
}

void AppOpenAdsController::Log(const std::string& message) const {
    engine::Log::Error("[AppOpenAdsController] " + message);
}

} // namespace ads

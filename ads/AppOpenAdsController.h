#pragma once

// Full-screen app-open ads of the mobile ads SDK (outside the mediation SDK) at two moments: at a
// cold start, right after launch, and at a soft launch, when the app comes back from the
// background. Both are switched and tuned remotely and offered only to players the platform marks
// as highly trusted who have started the app often enough. The first loader and the ads start-up
// chain wait until the cold start is settled (exactly once per run). While an app-open ad is up,
// the facade's interstitials are held back and the banner is hidden. Main thread only.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/device/WallClock.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/ConditionChecker.h"
#include "kit/startup/SingletonMonoless.h"
#include "sdk/appopen/AppOpen.h"

namespace ads {

class AppOpenAdsController : public kit::SingletonMonoless<AppOpenAdsController> {
public:
    static constexpr double WAIT_ADS_TRESHOLD_IN_SEC = 10;
    static constexpr const char* PREFS_KEY_TOTAL_SESSIONS = "app_open_total_sessions";
    static constexpr const char* PREFS_KEY_LAST_LOGIN_TIME = "app_open_last_login_time";
    // A loaded ad serves a cold start this long.
    static constexpr std::chrono::hours AD_LIFETIME{4};
    // The banner is asked for again this long after an ad ends (game time).
    static constexpr double BANNER_DELAY = 0.5;
    static constexpr double SHOW_DELAY = 0.3;
    // How long a show waits for the banner to go (real time).
    static constexpr double BANNER_HIDE_LIMIT = 2;

    ~AppOpenAdsController() override;

    bool Enabled();
    bool IsInitialized() const { return _initialized; }
    bool IsWaitingColdStart() const { return _isWaitingColdStart; }
    bool IsShowing() const { return _isShowing; }
    // An ad is loaded, the SDK can show it and it has not expired.
    bool IsAdAvailable() const;
    bool IsReady();
    static bool IsInternetConnectionAvailable();

    // Conditions that must hold before an app-open ad is shown.
    engine::CallbackId AddAdsAllowChecker(kit::ConditionChecker::Condition condition);
    bool RemoveAdsAllowChecker(const engine::CallbackId& id);

    void IncTotalSessionsPlayed();
    void OnAppOpen() {}
    void ValidateShowingStateAfterAds() {}
    int WakeUpsPerformed() const { return _wakeUpsPerformed; }

    // The stored last start, in UTC ticks of 100 ns since 0001-01-01; nullopt when the text is not
    // such a number.
    static std::optional<engine::WallClock::TimePoint> ParseLoginTicks(const std::string& text);
    static std::string FormatLoginTicks(engine::WallClock::TimePoint time);

    // Read by the first loader and the ads start-up chain: false while the service does not exist.
    static bool WaitingColdStart() { return Instance() && Instance()->IsWaitingColdStart(); }

    static inline engine::Event<> OnAdClosed{"AppOpenAdsController.OnAdClosed"};
    static inline engine::Event<> OnReadyToShow{"AppOpenAdsController.OnReadyToShow"};

protected:
    void Setup() override;
    void StartService() override;
    void Tick() override;
    void OnPauseChanged(bool isPaused) override;
    void OnDispose() override;

private:
    bool CanInitialize() const;
    void Initialize();
    void SettleColdStart() { _isWaitingColdStart = false; }
    void LoadAd();
    void OnAdLoaded(std::shared_ptr<sdk::appopen::IAppOpenAd> ad);
    void OnAdEnded();
    void StateHandler(bool active);
    void TrySoftLaunch();
    void ShowAd();
    engine::Routine PreInitialization(std::shared_ptr<bool> alive);
    engine::Routine Initialization(std::shared_ptr<bool> alive);
    engine::Routine ColdStart(std::shared_ptr<bool> alive);
    engine::Routine Showing(std::shared_ptr<bool> alive);
    void Log(const std::string& message) const;

    std::unique_ptr<kit::FirebaseRemoteCachedValue<std::string>> _adUnitId;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isAppOpenAdsEnabled;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isColdLaunchEnabled;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isSoftLaunchEnabled;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _softLaunchCooldownInSec;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _minAmountOfWakeUpsToActivate;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _minSessionsToActivate;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _maxAbsenceIntervalInSec;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<float>> _timeWaitStart;

    int _totalSessionsPlayed = 0;
    int _wakeUpsPerformed = 0;
    engine::WallClock::TimePoint _cooldownStartTimeStamp = engine::WallClock::TimePoint::max();
    engine::WallClock::TimePoint _wakeUpTimeStamp = engine::WallClock::TimePoint::max();
    std::shared_ptr<sdk::appopen::IAppOpenAd> _appOpenAd;
    engine::WallClock::TimePoint _expireTime{};
    bool _initialized = false;
    bool _isWaitingColdStart = true;
    bool _isShowing = false;
    // The app went to the background while an ad was up (on a phone the ad covers the app): the
    // next return is the end of that ad, not a wake-up.
    bool _pausedByAd = false;
    bool _isWaitingSoftLaunch = true;
    kit::ConditionChecker _isShowingAllowed{"AppOpenAdsController"};
    int _facadeCondition = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

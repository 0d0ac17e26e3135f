#pragma once

// At most one interstitial early in a run, timed by its own remote delay. The platform's games API
// says whether this player gets it; then a timer runs, and the ad is shown by the timer itself or
// at the next game action that asks for it, if no interstitial or rewarded ad was displayed yet.

#include <functional>
#include <memory>
#include <vector>

#include "ads/AdTypes.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

namespace ads {

class EarlyInters : public kit::SingletonMonoless<EarlyInters> {
public:
    static constexpr const char* EARLY_INTER_ENABLED = "early_inter";
    static constexpr const char* EARLY_INTER_DELAY = "early_interstitial_delay";
    static constexpr const char* REMOTE_KEY_IS_FIRE_BY_TIMER = "early_behaviour_type";
    static constexpr const char* ENDPOINT = "get/shouldShowEarlyInterstitial";
    static constexpr double TIME_CHECK_AFTER_INTER = 2.0;
    static constexpr double TIME_CHECK_AFTER_REWARDED = 2.0;

    ~EarlyInters() override;

    // The game's request.
    void ShowInter();
    bool IsReadyToShow();
    bool IsShowByTimer();
    bool IsEarlyEnabled();
    int TimeEarlyDelay();
    bool IsInterShowedlready() const { return isInterShowedAlready; }
    static bool IsDataRetrieved() { return _isDataRetrieved; }
    static bool IsHasTavrix() { return _isDataRetrieved; }
    bool IsEarlySet() const { return isEarlySet; }
    bool IsEarlyShow() const { return isEarlyShow; }
    bool IsTimerRun() const { return isTimerRun; }
    bool IsTimerDone() const { return isTimerDone; }

    int AddAdsAllowChecker(BoolDelegate condition);
    void RemoveAdsAllowChecker(int token);
    bool IsAdsAllowed() const;
    void ExecuteOnDataRetrieved(std::function<void()> action);

    bool TimerPaused = false; // the meta-game holds the timer's own show
    bool isInterShowedAlready = false;

    // Answers the game's question without the service: false when it does not exist.
    static bool InterShowedAlready() { return Instance() && Instance()->isInterShowedAlready; }

protected:
    void StartService() override;
    void Tick() override;
    void OnFocusChanged(bool hasFocus) override;
    void OnDispose() override;

private:
    void RemoteStep();
    void Query();
    void OnAnswer(bool show);
    void StartTimer();
    void TimerStep();
    void TryToShow();
    engine::Routine Showing(std::string name);
    engine::Routine WaitingForData();
    static int RunCount();

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _earlyIterEnabled;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _earlyIterDelay;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _earlyBehaviourType;
    bool isEarlySet = false;
    bool isEarlyShow = false;
    static inline bool _isDataRetrieved = false;
    double timer = 0;
    bool isTimerRun = false;
    bool isTimerDone = false;
    double closeTime = -1e18;
    bool isSub = false;
    engine::CallbackId _remoteUpdated;
    std::vector<std::pair<int, BoolDelegate>> _isAdsAllowedConditions;
    int _nextToken = 1;
    std::vector<std::function<void()>> _listActions;
    bool isWaiting = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ads

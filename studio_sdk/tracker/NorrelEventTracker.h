#pragma once

// The studio SDK's analytics facade: static report operations that any code may call. Behind them
// one tracker object, made on first use, owns the backends (Firebase always, GameAnalytics and
// Amplitude when their remote switches "game_analytics_enabled" and "amplitude_enabled" are on) and
// the session and game counters, and forwards each report to every backend in list order. Until
// Init there are no backends, so reports are dropped; Init runs once per run (a second call does
// nothing). Main thread only.
//
//   NorrelEventTracker::Init();        // the loaders, once remote configuration is known
//   NorrelEventTracker::GameLoaded();  // right after the game scene was asked for
//   NorrelEventTracker::UIClick("new_game");

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "studio_sdk/tracker/AnalyticsBackend.h"
#include "studio_sdk/tracker/PlayerStatsController.h"
#include "studio_sdk/utils/Singletons.h"

namespace norrel {

class NorrelEventTracker : public SingletonWithUpdate<NorrelEventTracker> {
public:
    static void Init();
    static void GameLoaded();
    static void UIClick(const std::string& name);
    static void ScreenOpened(const std::string& screenName);
    static void TutorialStepStart(const std::string& stepName, Difficulty difficulty);
    static void TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int timeSpendInSec);
    static void TutorialSkipped(const std::string& stepName, Difficulty difficulty, int timeSpendInSec);
    static void TutorialComplete(Difficulty difficulty);
    static void CurrencyAdd(const std::string& typeId, int num, const std::string& reason);
    static void CurrencySpent(const std::string& typeId, int num, const std::string& reason);
    static void LevelStart(int levelIdx, bool isBoss);
    static void LevelComplete(int levelIdx, bool isBoss, int score, int stars);
    static void LevelFailed(int levelIdx, bool isBoss, int score, int stars);
    // The game reports pass the count at that difficulty, this game included, to the backends.
    static void GameStart(Difficulty difficulty);
    static void GameFail(int score, bool isHighScore, Difficulty difficulty, int timeSpendInSec);
    static void GameComplete(int score, bool isHighScore, Difficulty difficulty, int timeSpendInSec);
    static void ReportScore(int score, bool sendImmediately);
    static void SetChallengeScoreLimit(int value);
    static void IapSuccess(const std::string& packageId, const std::string& price);
    static void IapFailed(const std::string& packageId, const std::string& price, const std::string& reason);
    static void CustomEventInt(const std::string& eventName, int value);
    static void CustomEventString(const std::string& eventName, const std::string& value);
    static void CustomEvent(const std::string& eventName);
    static void CustomEvent(const std::string& eventName, const std::optional<AnalyticsProperties>& data);
    static void CustomDesignEvent(const std::string& eventName, const std::string& subDomain01,
                                  const std::string& subDomain02, const std::string& subDomain03);
    static void CustomProgressionStart(const std::string& stepName);
    static void CustomProgressionComplete(const std::string& progression01, const std::string& progression02,
                                          const std::string& progression03);
    static void CustomProgressionFail(const std::string& progression01, const std::string& progression02,
                                      const std::string& progression03);
    static void SetUserProperty(const std::string& propertyName, const std::string& value);
    static void SetTXUserId(const std::string& value);

    // Inspection (the cheats panel, tests).
    static bool IsInitialized() { return HasInstance() && Instance().initialized; }
    const std::vector<std::unique_ptr<AnalyticsBackendBase>>& Backends() const { return backends; }
    PlayerStatsController& Stats() { return stats; }

protected:
    void OnUpdate() override;

private:
    friend class SingletonWithUpdate<NorrelEventTracker>;
    friend class detail::LazyInstance<NorrelEventTracker>;
    NorrelEventTracker() = default;

    template <typename F>
    static void ForEach(F&& f) {
        for (const auto& backend : Instance().backends) f(*backend);
    }

    std::vector<std::unique_ptr<AnalyticsBackendBase>> backends;
    PlayerStatsController stats;
    kit::FirebaseRemoteCachedValue<bool> isGameAnalyticsEnabled{"game_analytics_enabled", false};
    kit::FirebaseRemoteCachedValue<bool> isAmplitudeEnabled{"amplitude_enabled", false};
    bool initialized = false;
};

// Reports a click of the control it sits on; Do may be bound to the control.
class ActionTrackUIClick : public engine::Component {
public:
    explicit ActionTrackUIClick(std::string uiName_ = {}) : uiName(std::move(uiName_)) {}
    std::string uiName;
    void Do() { NorrelEventTracker::UIClick(uiName); }
};

} // namespace norrel

/*
 * Declares the GameAnalytics backend and the record it uses to hold progression events. The
 * overridden reports all lead to a few logging methods, which send once Init has run. The base
 * class holds early design events and properties; progression events have a status and up to three
 * parts, so they are held in a buffer of their own, and FlushData is overridden to empty both. The
 * static helpers build names from their arguments alone, so equal input gives equal names between
 * runs.
 */
#pragma once

// GameAnalytics: design events for loads, clicks, custom events and user properties; progression
// events for tutorial steps, levels and games, with the difficulty and a coarse time bucket in their
// names. It sets the SDK's three custom dimensions from remote configuration and lets the SDK track
// the advertising id only with the consent for the platform firm's service.

#include <string>
#include <vector>

#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "studio_sdk/tracker/AnalyticsBackend.h"

namespace norrel {

// One progression event waiting for Init. It owns copies of its strings, because the caller's
// references may be gone by the time it is replayed; parts that were not given are empty.
struct LevelProgressioEventData {
    sdk::analytics::ProgressionStatus status;
    std::string progression01;
    std::string progression02;
    std::string progression03;
};

// As _self records the address of this object, an instance must not be copied or moved; the
// tracker creates it in place and holds it by pointer.
class AnalyticsBackendGA final : public AnalyticsBackendWithBuffer {
public:
    // Both limits are inclusive and are checked by the level and game reports, not by
    // LogProgressionEvent, so custom progressions and tutorial steps pass without a cap.
    static constexpr int MAX_LEVELS_TO_TRACK = 1000;
    static constexpr int MAX_GAMES_TO_TRACK = 1000;

    // The time bucket of t seconds: 1 below 120 s, else the whole minutes rounded up to a multiple of 5.
    static int TimeBucket(int seconds);
    // Puts the total into the name unchecked; GameStart and GameEnd compare it with
    // MAX_GAMES_TO_TRACK first.
    static std::string GameStep(int total, Difficulty difficulty);
    static std::string TimeStep(int seconds, Difficulty difficulty);
    // With seconds at zero or below the time part is left off, which is how the start of a step
    // gets its name.
    static std::string TutorialName(const std::string& stepName, Difficulty difficulty, int seconds);

    AnalyticsBackendGA();
    ~AnalyticsBackendGA() override;

    void Init() override;
    void FlushData() override;
    void LogEvent(const std::string& eventStr, const std::optional<AnalyticsProperties>& properties) override;
    void SetUserProperty(const std::string& propertyName, const std::string& value) override;
    void SetTXUserId(const std::string& userId) override;
    // The last two parts default to empty, since levels and games are named by the first part
    // alone.
    void LogProgressionEvent(sdk::analytics::ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02 = {}, const std::string& progression03 = {});
    void LogResourceEvent(sdk::analytics::ResourceFlowType flowType, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId);

    void GameLoaded() override;
    void UIClick(const std::string& name) override;
    void CustomEventInt(const std::string& eventName, int value) override;
    void CustomEventString(const std::string& eventName, const std::string& value) override;
    void CustomEvent(const std::string& eventName) override;
    void CustomDesignEvent(const std::string& eventName, const std::string& subDomain01, const std::string& subDomain02,
                           const std::string& subDomain03) override;
    void TutorialComplete(Difficulty difficulty) override;
    void CustomProgressionStart(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomProgressionComplete(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomProgressionFail(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CurrencyAdd(const std::string& typeId, int num, const std::string& reason) override;
    void CurrencySpent(const std::string& typeId, int num, const std::string& reason) override;
    void LevelStart(int levelIdx, bool isBoss) override;
    void LevelComplete(int levelIdx, bool isBoss, int score, int stars) override;
    void LevelFailed(int levelIdx, bool isBoss, int score, int stars) override;
    // The count is supplied by the tracker's statistics; this class keeps no count of its own and
    // only turns it into a name.
    void GameStart(int totalGamesPlayed, Difficulty difficulty) override;
    // The score and the high score flag are accepted for the interface but do not reach
    // GameAnalytics.
    void GameComplete(int score, bool isHighScore, int totalGamesPlayed, Difficulty difficulty,
                      int timeSpendInSec) override;
    void GameFail(int score, bool isHighScore, int totalGamesPlayed, Difficulty difficulty,
                  int timeSpendInSec) override;
    void TutorialStepStart(const std::string& stepName, Difficulty difficulty) override;
    void TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int timeSpendInSec) override;
    void TutorialSkipped(const std::string& stepName, Difficulty difficulty, int timeSpendInSec) override;

    // Turns true near the start of Init, before the SDK itself is started, so it says that Init
    // has begun rather than that it has finished.
    bool Inited() const { return inited; }

private:
    void ApplyAdvertisingIdRule();
    void GameEnd(sdk::analytics::ProgressionStatus status, int total, Difficulty difficulty, int time);
    void TutorialEnd(sdk::analytics::ProgressionStatus status, const std::string& stepName, Difficulty difficulty,
                     int time);

    // Grows only while Init has not run, and FlushData empties it.
    std::vector<LevelProgressioEventData> progressionEventBuffer;
    // The three dimensions are read once, in Init, and Init refuses a second run. A remote value
    // that changes later has no effect on this object.
    kit::FirebaseRemoteCachedValue<std::string> gameAnalyticsDimension01{"game_analytics_custom_dimension_01", ""};
    kit::FirebaseRemoteCachedValue<std::string> gameAnalyticsDimension02{"game_analytics_custom_dimension_02", ""};
    kit::FirebaseRemoteCachedValue<std::string> gameAnalyticsDimension03{"game_analytics_custom_dimension_03", ""};
    bool inited = false;
    std::string userId;
    // The cell is shared so that callbacks can watch it weakly, and the destructor nulls the
    // pointer inside it.
    std::shared_ptr<AnalyticsBackendGA*> _self = std::make_shared<AnalyticsBackendGA*>(this);
};

} // namespace norrel

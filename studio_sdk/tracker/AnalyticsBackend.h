#pragma once

// The analytics tracker's backends: one per analytics service. Every report operation of the base
// does nothing; each backend overrides what its service receives. A buffered backend holds events
// and user properties until it is ready, then replays them in order, properties first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/analytics/Analytics.h"

namespace norrel {

enum class Difficulty {
    None = 0,
    Easy = 1,
    Medium = 2,
    Hard = 3,
    Expert = 4
};
// "None", "Easy", ...: how a difficulty is written into event names and counter keys.
std::string_view DifficultyName(Difficulty difficulty);

using AnalyticsValue = sdk::analytics::Value;
// Named values in the order given.
using AnalyticsProperties = sdk::analytics::Properties;

class AnalyticsBackendBase {
public:
    virtual ~AnalyticsBackendBase() = default;

    virtual void Update(float /*timeDelta*/) {}
    virtual void Init() = 0;
    virtual void GameLoaded() {}
    virtual void UIClick(const std::string& /*name*/) {}
    virtual void TutorialStepStart(const std::string& /*stepName*/, Difficulty /*difficulty*/) {}
    virtual void TutorialStepComplete(const std::string& /*stepName*/, Difficulty /*difficulty*/,
                                      int /*timeSpendInSec*/) {}
    virtual void TutorialSkipped(const std::string& /*stepName*/, Difficulty /*difficulty*/, int /*timeSpendInSec*/) {}
    virtual void TutorialComplete(Difficulty /*difficulty*/) {}
    virtual void CurrencyAdd(const std::string& /*typeId*/, int /*num*/, const std::string& /*reason*/) {}
    virtual void CurrencySpent(const std::string& /*typeId*/, int /*num*/, const std::string& /*reason*/) {}
    virtual void LevelStart(int /*levelIdx*/, bool /*isBoss*/) {}
    virtual void LevelComplete(int /*levelIdx*/, bool /*isBoss*/, int /*score*/, int /*stars*/) {}
    virtual void LevelFailed(int /*levelIdx*/, bool /*isBoss*/, int /*score*/, int /*stars*/) {}
    virtual void GameStart(int /*totalGamesPlayed*/, Difficulty /*difficulty*/) {}
    virtual void GameFail(int /*score*/, bool /*isHighScore*/, int /*totalGamesPlayed*/, Difficulty /*difficulty*/,
                          int /*timeSpendInSec*/) {}
    virtual void GameComplete(int /*score*/, bool /*isHighScore*/, int /*totalGamesPlayed*/, Difficulty /*difficulty*/,
                              int /*timeSpendInSec*/) {}
    virtual void ScreenOpened(const std::string& /*screenName*/) {}
    virtual void IapSuccess(const std::string& /*packageId*/, const std::string& /*price*/) {}
    virtual void IapFailed(const std::string& /*packageId*/, const std::string& /*price*/,
                           const std::string& /*reason*/) {}
    virtual void CustomEventInt(const std::string& /*eventName*/, int /*value*/) {}
    virtual void CustomEventString(const std::string& /*eventName*/, const std::string& /*value*/) {}
    virtual void CustomEvent(const std::string& /*eventName*/, const std::optional<AnalyticsProperties>& /*data*/) {}
    virtual void CustomEvent(const std::string& /*eventName*/) {}
    virtual void CustomProgressionFail(const std::string& /*progression01*/, const std::string& /*progression02*/,
                                       const std::string& /*progression03*/) {}
    virtual void CustomProgressionStart(const std::string& /*progression01*/, const std::string& /*progression02*/,
                                        const std::string& /*progression03*/) {}
    virtual void CustomProgressionComplete(const std::string& /*progression01*/, const std::string& /*progression02*/,
                                           const std::string& /*progression03*/) {}
    virtual void CustomDesignEvent(const std::string& /*eventName*/, const std::string& /*subDomain01*/,
                                   const std::string& /*subDomain02*/, const std::string& /*subDomain03*/) {}
    virtual void SetUserProperty(const std::string& /*propertyName*/, const std::string& /*value*/) {}
    virtual void SetTXUserId(const std::string& /*userId*/) {}
    virtual void SetChallengeScoreLimit(int /*limit*/) {}
    virtual void ReportScore(int /*score*/, bool /*sendImmediately*/) {}
};

struct EventData {
    std::string name;
    std::optional<AnalyticsProperties> properties;
};

struct UserPropertyData {
    std::string propertyName;
    std::string value;
};

class AnalyticsBackendWithBuffer : public AnalyticsBackendBase {
public:
    virtual void FlushData();
    // Sends one event, or holds it.
    virtual void LogEvent(const std::string& eventStr, const std::optional<AnalyticsProperties>& properties) = 0;

    std::size_t HeldEvents() const { return eventsBuffer.size(); }
    std::size_t HeldProperties() const { return propertiesBuffer.size(); }

protected:
    void PostponeEvent(EventData data) { eventsBuffer.push_back(std::move(data)); }
    void PostponeProperty(UserPropertyData data) { propertiesBuffer.push_back(std::move(data)); }
    void DropHeld() {
        eventsBuffer.clear();
        propertiesBuffer.clear();
    }

    std::vector<EventData> eventsBuffer;
    std::vector<UserPropertyData> propertiesBuffer;
};

// Firebase Analytics carries the user properties and the user id; no report becomes an event.
class AnalyticsBackendFirebase final : public AnalyticsBackendWithBuffer {
public:
    void Init() override;
    void SetUserProperty(const std::string& propertyName, const std::string& value) override;
    void SetTXUserId(const std::string& userId) override;
    void LogEvent(const std::string& eventStr, const std::optional<AnalyticsProperties>& properties) override;

private:
    bool inited = false;
    std::string userId;
};

// Writes every report as a line of the console log (for development; the tracker does not make it).
class AnalyticsBackendEditor final : public AnalyticsBackendBase {
public:
    AnalyticsBackendEditor(std::string sessionId, std::string prevSessionId, int prevSessionLength,
                           int totalSessionsCount);

    void Init() override;
    void GameLoaded() override;
    void UIClick(const std::string& name) override;
    void TutorialStepStart(const std::string& stepName, Difficulty difficulty) override;
    void TutorialStepComplete(const std::string& stepName, Difficulty difficulty, int timeSpendInSec) override;
    void TutorialSkipped(const std::string& stepName, Difficulty difficulty, int timeSpendInSec) override;
    void TutorialComplete(Difficulty difficulty) override;
    void CurrencyAdd(const std::string& typeId, int num, const std::string& reason) override;
    void CurrencySpent(const std::string& typeId, int num, const std::string& reason) override;
    void LevelStart(int levelIdx, bool isBoss) override;
    void LevelComplete(int levelIdx, bool isBoss, int score, int stars) override;
    void LevelFailed(int levelIdx, bool isBoss, int score, int stars) override;
    void GameStart(int totalGamesPlayed, Difficulty difficulty) override;
    void GameFail(int score, bool isHighScore, int totalGamesPlayed, Difficulty difficulty,
                  int timeSpendInSec) override;
    void GameComplete(int score, bool isHighScore, int totalGamesPlayed, Difficulty difficulty,
                      int timeSpendInSec) override;
    void ScreenOpened(const std::string& screenName) override;
    void CustomEventInt(const std::string& eventName, int value) override;
    void CustomEventString(const std::string& eventName, const std::string& value) override;
    void CustomEvent(const std::string& eventName) override;
    void CustomProgressionFail(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomProgressionStart(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomProgressionComplete(const std::string& p1, const std::string& p2, const std::string& p3) override;
    void CustomDesignEvent(const std::string& eventName, const std::string& subDomain01, const std::string& subDomain02,
                           const std::string& subDomain03) override;
    void SetUserProperty(const std::string& propertyName, const std::string& value) override;
    void SetTXUserId(const std::string& userId) override;

private:
    static void Line(const std::string& message);

    std::string sessionId;
    std::string prevSessionId;
    int prevSessionLength;
    int totalSessionsCount;
};

} // namespace norrel

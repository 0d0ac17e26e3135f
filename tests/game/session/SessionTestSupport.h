#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "game/session/GameSettings.h"
#include "game/session/SessionPorts.h"
#include "kit/startup/MainThreadDispatcher.h"

namespace session::testing {

// Recording fakes of the services around a game session.
struct RecordingScores : IScoreSender {
    struct Record {
        std::optional<int> amount;
        std::optional<int> milestone;
    };
    std::vector<Record> records;
    void SubmitData(std::optional<int>, std::optional<int> amount, std::optional<bool>, std::optional<bool>,
                    std::optional<int> milestone) override {
        records.push_back({amount, milestone});
    }
    std::vector<int> Amounts() const {
        std::vector<int> out;
        for (const Record& r : records) out.push_back(r.amount.value_or(-1));
        return out;
    }
};

struct RecordingTracker : IEventTracker {
    int starts = 0;
    std::vector<int> completes;
    std::vector<int> scores;
    void GameStart(Difficulty) override { ++starts; }
    void GameComplete(int score, bool, Difficulty) override { completes.push_back(score); }
    void ReportScore(int score, bool) override { scores.push_back(score); }
};

struct RecordingAds : IAdsService {
    int standard = 0, midgame = 0, early = 0;
    bool earlyShown = false;
    void ShowInterstitialStandard() override { ++standard; }
    void ShowInterstitialMidgame() override { ++midgame; }
    bool IsEarlyInterShowedAlready() const override { return earlyShown; }
    void ShowEarlyInter() override { ++early; }
};

struct FixedUser : IPlatformUser {
    std::string id;
    std::string UserId() const override { return id; }
};

struct CountingEvent : IGameEvent {
    int raised = 0;
    void Raise() override { ++raised; }
};

struct RecordingRateUs : IRateUs {
    int checks = 0;
    void ShowReviewCheck(bool, float) override { ++checks; }
};

// Queued preference writes of the kit reach the store.
inline void Drain() {
    kit::MainThreadDispatcher::Drain();
}

} // namespace session::testing

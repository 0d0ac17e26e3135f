#pragma once

// What the game session needs of the services around it: the platform's score sender and event
// tracker, the platform user id, the ads facade, the studio SDK's game-started event, the human
// check of the fair-play gates and the rate-us rules. The session owns these small interfaces; the
// program wires the real services into them, tests wire recording fakes.

#include <functional>
#include <optional>
#include <string>

namespace session {

// The difficulty of the platform schema; the game reports None only.
enum class Difficulty {
    None = 0,
    Easy = 1,
    Medium = 2,
    Hard = 3,
    Expert = 4
};

// The platform's score sender (NetworkStatsSender.SubmitData): one score record, no result.
class IScoreSender {
public:
    virtual ~IScoreSender() = default;
    virtual void SubmitData(std::optional<int> score, std::optional<int> amount, std::optional<bool> isNewRecord,
                            std::optional<bool> isBoss, std::optional<int> milestone) = 0;
};

// The platform's event tracker (TavrixEventTracker).
class IEventTracker {
public:
    virtual ~IEventTracker() = default;
    virtual void GameStart(Difficulty difficulty) = 0;
    virtual void GameComplete(int score, bool isHighScore, Difficulty difficulty) = 0;
    virtual void ReportScore(int score, bool sendImmediately) = 0;
};

// The platform API client's user id (TavrixApi.userId); empty until one is known.
class IPlatformUser {
public:
    virtual ~IPlatformUser() = default;
    virtual std::string UserId() const = 0;
};

// The ads facade (AdNetworksManager) and the early interstitial (EarlyInters). Each request returns
// at once; whether an ad shows is the facade's decision.
class IAdsService {
public:
    virtual ~IAdsService() = default;
    virtual void ShowInterstitialStandard() = 0;
    virtual void ShowInterstitialMidgame() = 0;
    virtual bool IsEarlyInterShowedAlready() const = 0;
    virtual void ShowEarlyInter() = 0;
};

// The studio SDK's payload-less event asset (GameEvent.Raise).
class IGameEvent {
public:
    virtual ~IGameEvent() = default;
    virtual void Raise() = 0;
};

// The automated-tapping detector's human check (DoCheck): runs onPassed once the player has shown
// to be human (at once when no check is due); never when the check fails.
class IHumanCheck {
public:
    virtual ~IHumanCheck() = default;
    virtual void DoCheck(std::function<void()> onPassed) = 0;
};

// The kit's rate-us rules: count an event and check for a review after a delay.
class IRateUs {
public:
    virtual ~IRateUs() = default;
    virtual void ShowReviewCheck(bool isAddEvent, float delaySeconds) = 0;
};

// The services one game session talks to. Null entries fall back to the defaults below.
struct SessionServices {
    IScoreSender* scores = nullptr;
    IEventTracker* tracker = nullptr;
    IPlatformUser* user = nullptr;
    IAdsService* ads = nullptr;
    IGameEvent* gameStarted = nullptr;
    IHumanCheck* humanCheck = nullptr;
    IRateUs* rateUs = nullptr;

    // Every null entry replaced by the default of its kind.
    SessionServices WithDefaults() const;
};

// Defaults while a service is not part of the program: they do what a missing service means and
// say so where it matters (no platform: nothing is sent; no ads: no ad is available; no detector:
// every check passes).
class NoScoreSender final : public IScoreSender {
public:
    void SubmitData(std::optional<int>, std::optional<int> amount, std::optional<bool>, std::optional<bool>,
                    std::optional<int> milestone) override;
};
class NoEventTracker final : public IEventTracker {
public:
    void GameStart(Difficulty) override {}
    void GameComplete(int, bool, Difficulty) override {}
    void ReportScore(int, bool) override {}
};
class NoPlatformUser final : public IPlatformUser {
public:
    std::string UserId() const override { return {}; }
};
class NoAds final : public IAdsService {
public:
    void ShowInterstitialStandard() override {}
    void ShowInterstitialMidgame() override {}
    bool IsEarlyInterShowedAlready() const override { return true; } // no early interstitial exists
    void ShowEarlyInter() override {}
};
class NoGameEvent final : public IGameEvent {
public:
    void Raise() override {}
};
class PassingHumanCheck final : public IHumanCheck {
public:
    void DoCheck(std::function<void()> onPassed) override {
        if (onPassed) onPassed();
    }
};
class NoRateUs final : public IRateUs {
public:
    void ShowReviewCheck(bool, float) override {}
};

} // namespace session

#pragma once

// The rate-us rules: only a share of the players is ever asked, not before a delay after start,
// only after a number of counted events, and through the store's in-app review at most once per
// install; after that an explicit review request opens the store page. The rules are tunable
// remotely. Main thread only.

#include "engine/core/Event.h"
#include "engine/device/InAppReview.h"
#include "engine/device/WallClock.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

struct RateUsPopupControllerSettings : SerializableSettings<RateUsPopupControllerSettings> {
    static constexpr const char* kConfigMember = "rateUsPopupControllerSettings";
    int secondsToNextShowing = 90;
    int showAfterEventCounted = 0;
    bool isSaveEventCountingBetweenSessions = false;
    bool isTriggerOnStart = false;
    std::string appStoreId;
    int showNativeAfterHours = 96;
    bool showNativeEnabled = false;
    bool isDebug = true; // without a stored percent the player counts as percent 0, not stored
    bool isLog = false;
};
TX_JSON_RECORD(RateUsPopupControllerSettings, secondsToNextShowing, showAfterEventCounted,
               isSaveEventCountingBetweenSessions, isTriggerOnStart, appStoreId, showNativeAfterHours,
               showNativeEnabled, isDebug, isLog)

class RateUsLogger {
public:
    void Log(const std::string& message) const;
};

class IRateUs {
public:
    virtual ~IRateUs() = default;
    virtual void ShowReviewCheck(bool isAddEvent, float delay, std::function<void()> callback) = 0;
    virtual void ShowReviewNow(std::function<void()> callback) = 0;
    virtual void OpenStore() = 0;
    virtual void SetTimeToNextReview() = 0;
    virtual void AddEventCounter() = 0;
    virtual bool IsReady() = 0;
};

class RateUsAndroid : public IRateUs {
public:
    explicit RateUsAndroid(RateUsLogger logger = {});

    void ShowReviewCheck(bool isAddEvent, float delay, std::function<void()> callback) override;
    void ShowReviewNow(std::function<void()> callback) override;
    void OpenStore() override;
    void SetTimeToNextReview() override;
    void AddEventCounter() override;
    bool IsReady() override { return isEnabled() && isDialogReady(); }

    bool isEnabled();
    bool isDialogReady();
    bool isTimeToShow() const;
    bool isAlreadyRated() const;
    int userRateUsPercent();
    void SetUserRateUsPercent(int percent);
    int eventsCounter() const;
    engine::WallClock::TimePoint TimeNext() const { return _timeNext; }

private:
    int Delay() { return _showAfterSeconds.Value(); }

    RateUsLogger _logger;
    FirebaseRemoteCachedValue<int> _userPercentage;
    FirebaseRemoteCachedValue<int> _showAfterSeconds;
    FirebaseRemoteCachedValue<int> _showAfterEvents;
    int _eventsCounter = 0;
    engine::WallClock::TimePoint _timeStart;
    engine::WallClock::TimePoint _timeNext;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~RateUsAndroid() override { *_alive = false; }
};

// The store's two-step in-app review.
class InappReviewsController {
public:
    static void Show();

private:
    static engine::Routine Showing();
};

class RateUsPopupController : public SingletonMonoless<RateUsPopupController> {
public:
    bool IsReady() { return _rateUs && _rateUs->IsReady(); }
    void OpenStore();
    void ShowReviewCheck(bool isAddEvent, float delay);
    void ShowReviewNow();
    void AddEventCounter();
    // Raised after a review prompt was started or the store page opened.
    engine::Event<> onDialogShow{"onDialogShow"};

    IRateUs* Rules() const { return _rateUs.get(); }
    static void ResetStartTrigger() { _isReviewAlreadyTriggeredOnStart = false; }

protected:
    void StartService() override;
    void OnDispose() override { *_alive = false; }

private:
    void OnFirebaseUpdated();
    void RaiseDialogShow() { onDialogShow.Raise(); }
    static engine::Routine TriggerOnStart(std::weak_ptr<bool> alive, RateUsPopupController* self);

    static inline bool _isReviewAlreadyTriggeredOnStart = false;
    RateUsLogger _logger;
    std::unique_ptr<IRateUs> _rateUs;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kit

/*
 * Decides when a player is asked to rate the app and starts the store's prompt. The controller
 * builds a RateUsAndroid at service start and hands requests to it; a check counts the event if
 * asked, then passes the rated flag, the player's share, the time limit and the event count before
 * it reaches ShowReviewNow. ShowReviewNow itself skips those gates and picks between the in-app
 * review and the store page. The rated flag and the player's percent live in PlayerPrefs, while
 * the time limit is held in memory and starts afresh with each RateUsAndroid.
 */
#include "kit/popups/RateUsPopupController.h"

#include "engine/core/Log.h"
#include "engine/device/AppInfo.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/utils/AppInstallChecker.h"
#include "kit/startup/Coroutines.h"
#include "kit/remote/FirebaseInitializer.h"
#include "kit/log/ZeoLogger.h"

#include <random>

namespace kit {
namespace {

constexpr const char* kPercent = "RATE_US_PERCENT";
constexpr const char* kAlreadyRated = "rateReview_alreadyRated";
constexpr const char* kEvents = "RateUsEventsCounter";

std::string Text(engine::WallClock::TimePoint time) {
    return engine::WallClock::ToIso8601(time);
}

} // namespace

void RateUsLogger::Log(const std::string& message) const {
    if (RateUsPopupControllerSettings::i().isLog) ZeoLogger::Log("RateUs: " + message);
}

// ---- RateUsAndroid ----

RateUsAndroid::RateUsAndroid(RateUsLogger logger)
    : _logger(logger),
      _userPercentage("rate_review_show_percentage", 100),
      _showAfterSeconds("rate_review_delay", RateUsPopupControllerSettings::i().secondsToNextShowing),
      _showAfterEvents("rate_review_matches_required", RateUsPopupControllerSettings::i().showAfterEventCounted) {
    _timeStart = engine::WallClock::UtcNow();
    _timeNext = _timeStart + std::chrono::seconds(Delay());
    _logger.Log("Set NextTimeToReview " + Text(_timeNext));
}

void RateUsAndroid::SetTimeToNextReview() {
    // Counts from the start time, not from now, so a changed delay also covers the time already
    // spent: with a start at 12:00:00, going from 90 to 30 seconds moves the limit from 12:01:30
    // to 12:00:30.
    _timeNext = _timeStart + std::chrono::seconds(Delay());
    _logger.Log("Set NextTimeToReview: " + Text(_timeNext));
}

// Gives the player a lasting number from 1 to 99, drawn on the first call that finds none stored
// outside debug mode and reused after that. isEnabled compares it with the remote share.
int RateUsAndroid::userRateUsPercent() {
    if (engine::PlayerPrefs::HasKey(kPercent)) return engine::PlayerPrefs::GetInt(kPercent, 0);
    if (RateUsPopupControllerSettings::i().isDebug) return 0;
    static std::mt19937 random{std::random_device{}()};
    const int percent = std::uniform_int_distribution<int>(1, 99)(random);
    engine::PlayerPrefs::SetInt(kPercent, percent);
    _logger.Log("User RateUs percent is " + std::to_string(percent));
    return percent;
}

void RateUsAndroid::SetUserRateUsPercent(int percent) {
    engine::PlayerPrefs::SetInt(kPercent, percent);
    engine::PlayerPrefs::Save();
}

bool RateUsAndroid::isEnabled() {
    // A share of 30 lets in the numbers 1 to 30; a share of 0 shuts out every drawn number, and 99
    // or more lets them all in. The debug number 0 passes for any share that is not negative.
    return _userPercentage.Value() >= userRateUsPercent();
}

bool RateUsAndroid::isTimeToShow() const {
    return engine::WallClock::UtcNow() > _timeNext;
}

bool RateUsAndroid::isAlreadyRated() const {
    return engine::PlayerPrefs::GetInt(kAlreadyRated, 0) == 1;
}

int RateUsAndroid::eventsCounter() const {
    if (RateUsPopupControllerSettings::i().isSaveEventCountingBetweenSessions)
        return engine::PlayerPrefs::GetInt(kEvents, 0);
    return _eventsCounter;
}

void RateUsAndroid::AddEventCounter() {
    const int count = eventsCounter() + 1;
    if (RateUsPopupControllerSettings::i().isSaveEventCountingBetweenSessions) {
        engine::PlayerPrefs::SetInt(kEvents, count);
        engine::PlayerPrefs::Save();
    } else {
        _eventsCounter = count;
    }
    _logger.Log("counted " + std::to_string(count) + " events");
}

bool RateUsAndroid::isDialogReady() {
    const bool time = isTimeToShow();
    const int count = eventsCounter();
    const int required = _showAfterEvents.Value();
    const bool ready = time && count >= required;
    if (ready) {
        _logger.Log("Dialog ready! " + std::to_string(count) + "/" + std::to_string(required));
    } else {
        _logger.Log(std::string("Dialog not ready. isTime=") + (time ? "True" : "False") +
                    " (now:" + Text(engine::WallClock::UtcNow()) + ") next show: " + Text(_timeNext) + " delay " +
                    std::to_string(Delay()) + " events: " + std::to_string(count) + "/" +
                    std::to_string(RateUsPopupControllerSettings::i().showAfterEventCounted));
    }
    return ready;
}

void RateUsAndroid::ShowReviewCheck(bool isAddEvent, float delay, std::function<void()> callback) {
    // Counts first, so the event itself can complete the required number, 2 becoming 3 of 3, and
    // is counted even when no prompt follows.
    if (isAddEvent) AddEventCounter();
    if (isAlreadyRated()) {
        _logger.Log("Already rated");
        return;
    }
    if (!isEnabled() || !isDialogReady()) return;
    if (delay <= 0.0001f) {
        ShowReviewNow(std::move(callback));
    } else {
        Coroutines::ActionDelayed(
            [this, alive = std::weak_ptr<bool>(_alive), callback = std::move(callback)]() mutable {
                if (auto flag = alive.lock(); flag && *flag) ShowReviewNow(std::move(callback));
            },
            delay);
    }
}

void RateUsAndroid::ShowReviewNow(std::function<void()> callback) {
    // Moves the limit a full delay ahead of now, so a later check has to wait again.
    _timeNext = engine::WallClock::UtcNow() + std::chrono::seconds(Delay());
    if (isAlreadyRated()) {
        OpenStore();
    } else {
        // The flag is saved before the flow starts and means that a prompt was begun, whatever its
        // outcome; from then on ShowReviewCheck stops early and this method opens the store page.
        engine::PlayerPrefs::SetInt(kAlreadyRated, 1);
        engine::PlayerPrefs::Save();
        InappReviewsController::Show();
    }
    if (callback) callback();
}

void RateUsAndroid::OpenStore() {
    StorePage::Open(engine::AppInfo::Identifier());
}

// ---- InappReviewsController ----

void InappReviewsController::Show() {
    Coroutines::StartRoutine(Showing());
}

// Runs two asynchronous steps as a coroutine, waiting a frame at a time. The launch needs the
// ticket of the finished request, so the steps can't overlap, and an error in either is logged and
// ends the routine.
engine::Routine InappReviewsController::Showing() {
    engine::Log::Info("###inapprew SHOW...");
    auto request = engine::InAppReview::RequestReviewFlow();
    while (!request->IsDone()) co_await engine::NextFrame();
    if (request->Error() != engine::ReviewErrorCode::NoError) {
        engine::Log::Error(std::string("###inapprew ERR ") + engine::ToString(request->Error()));
        co_return;
    }
    engine::ReviewTicket ticket = request->Ticket();
    auto launch = engine::InAppReview::LaunchReviewFlow(ticket);
    while (!launch->IsDone()) co_await engine::NextFrame();
    ticket = {};
    if (launch->Error() != engine::ReviewErrorCode::NoError) {
        engine::Log::Error(std::string("###inapprew ERR ") + engine::ToString(launch->Error()));
        co_return;
    }
    engine::Log::Info(std::string("###inapprew operation isDone:") + (launch->IsDone() ? "True" : "False") +
                      " isSuccessful:" + (launch->IsSuccessful() ? "True" : "False"));
    engine::Log::Info("###inapprew Show DONE");
}

// ---- RateUsPopupController ----

void RateUsPopupController::StartService() {
    _rateUs = std::make_unique<RateUsAndroid>(_logger);
    // Remote values may become ready after the rules were built, so the time limit is computed
    // again then. The callback may outlive the controller, hence the test of the weak flag.
    FirebaseInitializer::ExecuteOnReady([this, alive = std::weak_ptr<bool>(_alive)] {
        if (auto flag = alive.lock(); flag && *flag) OnFirebaseUpdated();
    });
    if (RateUsPopupControllerSettings::i().isTriggerOnStart && !_isReviewAlreadyTriggeredOnStart) {
        // The static flag outlives the controller, so a service started again in the same process
        // does not trigger a second check unless ResetStartTrigger was called.
        _isReviewAlreadyTriggeredOnStart = true;
        StartRoutine(TriggerOnStart(_alive, this));
    }
}

// Static, with the flag passed by value, so the coroutine frame owns its weak pointer and can test
// it after the wait before touching self.
engine::Routine RateUsPopupController::TriggerOnStart(std::weak_ptr<bool> alive, RateUsPopupController* self) {
    co_await engine::WaitRealSeconds(2.0);
    if (auto flag = alive.lock(); flag && *flag) self->ShowReviewCheck(true, 0);
}

void RateUsPopupController::OnFirebaseUpdated() {
    if (_rateUs) _rateUs->SetTimeToNextReview();
}

void RateUsPopupController::OpenStore() {
    if (_rateUs) _rateUs->OpenStore();
}

void RateUsPopupController::ShowReviewCheck(bool isAddEvent, float delay) {
    if (_rateUs) _rateUs->ShowReviewCheck(isAddEvent, delay, [this] { RaiseDialogShow(); });
}

void RateUsPopupController::ShowReviewNow() {
    _logger.Log("Show Review now");
    if (_rateUs) _rateUs->ShowReviewNow([this] { RaiseDialogShow(); });
}

void RateUsPopupController::AddEventCounter() {
    if (_rateUs) _rateUs->AddEventCounter();
}

} // namespace kit

/*
 * Puts native alerts in line so that one is open at a time, with a pause after each closing. A
 * message request first waits in _queue until no scene loads, then EnqueueMessage opens it or
 * stores it in _msgQueue; the rate dialog starts at EnqueueMessage. ThenHide wraps the answers, so
 * _OnHide starts the gap, AfterGap frees the slot and CheckMessageQueue opens a waiting entry.
 * isShowingNow and _timeShow carry the state between these steps.
 */
#include "kit/popups/NativePopupsController.h"

#include "engine/core/Engine.h"
#include "engine/device/NativeDialogs.h"
#include "kit/utils/AppInstallChecker.h"
#include "kit/startup/Coroutines.h"
#include "kit/log/ZeoLogger.h"

#include "engine/device/AppInfo.h"

namespace kit {

// Without an engine the clock reads 0. As _timeShow starts at -1000, the first popup passes the
// gap test even then: 0 - (-1000) = 1000 > 0.3.
double NativePopupsController::Now() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->Time() : 0.0;
}

void NativePopupsController::Log(const std::string& message) {
    ZeoLogger::Log("[NativePopup]: " + message);
}

std::string NativePopupsController::appLink() {
    return StorePage::DetailsUrl(engine::AppInfo::Identifier());
}

void NativePopupsController::Setup() {
    // The flag is static and outlives an instance: left set by an earlier controller, it would
    // make this one queue its dialogs behind one that is gone.
    isShowingNow = false; // a fresh run
    // The loading flag follows the engine's own load signals: set when a load starts, cleared when
    // it has ended, so it cannot stay set.
    _engine = engine::Engine::Current();
    if (!_engine) return;
    _loadStarted = _engine->SceneLoadStarted.Add(this, &NativePopupsController::_OnLoadStarted);
    _loaded = _engine->SceneLoaded.Add(this, &NativePopupsController::_OnLoaded);
}

void NativePopupsController::OnDispose() {
    *_alive = false;
    // The ids belong to the engine that Setup subscribed to. If it is no longer the current one,
    // the stored pointer is not dereferenced, as its object may be gone.
    if (_engine && _engine == engine::Engine::Current()) {
        _engine->SceneLoadStarted.Remove(_loadStarted);
        _engine->SceneLoaded.Remove(_loaded);
    }
    _engine = nullptr;
}

void NativePopupsController::_OnLoadStarted(const std::string&, int) {
    _isLoad = true;
}
void NativePopupsController::_OnLoaded(const std::string&, int) {
    _isLoad = false;
}

void NativePopupsController::WhenNoSceneLoads(std::function<void()> request) {
    // Created on first use. The condition tests the flag before touching this and reports ready
    // once the controller is gone, so nothing goes on waiting for it; the wrapper below then drops
    // the request by the same test.
    if (!_queue)
        _queue = std::make_unique<ConditionWaitActionQueue>(
            [this, alive = std::weak_ptr<bool>(_alive)] {
                auto flag = alive.lock();
                return !flag || !*flag || IsSceneNotLoading();
            },
            0.0f);
    std::weak_ptr<bool> alive = _alive;
    request = [request = std::move(request), alive] {
        if (auto flag = alive.lock(); flag && *flag) request();
    };
    _queue->InvokeOnReady(std::move(request));
}

void NativePopupsController::ShowCustom(std::string title, std::string message, std::vector<NativePopupAction> actions,
                                        std::function<void()> onDismiss) {
    WhenNoSceneLoads([this, title = std::move(title), message = std::move(message), actions = std::move(actions),
                      onDismiss = std::move(onDismiss)] {
        // This closure needs no _alive test: it runs either at once or from _msgQueue, which the
        // controller owns.
        EnqueueMessage([this, title, message, actions, onDismiss] {
            Log("ShowCustom");
            engine::NativeDialog dialog;
            dialog.title = title;
            dialog.message = message;
            for (const auto& a : actions) dialog.buttons.push_back({a.buttonText, ThenHide(a.action)});
            dialog.onDismiss = ThenHide(onDismiss);
            engine::NativeDialogs::Show(std::move(dialog));
        });
    });
}

void NativePopupsController::ShowMessage(std::string title, std::string message, std::string btText,
                                         std::function<void()> onAction, std::function<void()> onDismiss) {
    WhenNoSceneLoads([this, title = std::move(title), message = std::move(message), btText = std::move(btText),
                      onAction = std::move(onAction), onDismiss = std::move(onDismiss)] {
        EnqueueMessage([this, title, message, btText, onAction, onDismiss] {
            Log("ShowMessage");
            engine::NativeDialog dialog;
            dialog.title = title;
            dialog.message = message;
            // The lambda passed here is never empty, so ThenHide's own test cannot catch a missing
            // onAction; it is tested inside.
            dialog.buttons.push_back({btText, ThenHide([message, onAction] {
                                          Log("Callback OnAction with text::" + message);
                                          if (onAction) onAction();
                                      })});
            dialog.onDismiss = ThenHide([message, onDismiss] {
                Log("Callback OnDismiss with text::" + message);
                if (onDismiss) onDismiss();
            });
            engine::NativeDialogs::Show(std::move(dialog));
        });
    });
}

void NativePopupsController::ShowDialog(std::string title, std::string message, std::string btOne, std::string btTwo,
                                        std::function<void()> onActionFirst, std::function<void()> onActionSecond,
                                        std::function<void()> onDismiss) {
    WhenNoSceneLoads([this, title = std::move(title), message = std::move(message), btOne = std::move(btOne),
                      btTwo = std::move(btTwo), onActionFirst = std::move(onActionFirst),
                      onActionSecond = std::move(onActionSecond), onDismiss = std::move(onDismiss)] {
        EnqueueMessage([this, title, message, btOne, btTwo, onActionFirst, onActionSecond, onDismiss] {
            Log("ShowDialog");
            engine::NativeDialog dialog;
            dialog.title = title;
            dialog.message = message;
            dialog.buttons.push_back({btOne, ThenHide(onActionFirst)});
            dialog.buttons.push_back({btTwo, ThenHide(onActionSecond)});
            dialog.onDismiss = ThenHide(onDismiss);
            engine::NativeDialogs::Show(std::move(dialog));
        });
    });
}

void NativePopupsController::ShowRate(std::string title, std::string message, std::string btRate, std::string btCancell,
                                      std::string btLater, std::function<void()> onRate,
                                      std::function<void()> onCancelled, std::function<void()> onLater) {
    EnqueueMessage([this, title = std::move(title), message = std::move(message), btRate = std::move(btRate),
                    btCancell = std::move(btCancell), btLater = std::move(btLater), onRate = std::move(onRate),
                    onCancelled = std::move(onCancelled), onLater = std::move(onLater)] {
        engine::NativeDialogs::ShowRate(title, message, btRate, btCancell, btLater, appLink(), ThenHide(onRate),
                                        ThenHide(onCancelled), ThenHide(onLater),
                                        ThenHide([] { Log("Rate us dialog dismissed!"); }));
    });
}

// Opens the dialog if the slot is free and the gap has passed, else stores it. The last branch, a
// free slot inside the gap, arises when AfterGap's timer ends at or just under 0.3 s;
// CheckMessageQueue has then already planned another look, which finds the entry.
void NativePopupsController::EnqueueMessage(std::function<void()> show) {
    if (isShowingNow) {
        Log("While Enq isShowingNow");
        _msgQueue.push_back(std::move(show));
    } else if (Now() - _timeShow > TIME_DELAY) {
        // The slot is taken before show() runs, so a request made from inside it is queued and not
        // opened on top.
        isShowingNow = true;
        _timeShow = Now();
        show();
    } else {
        _msgQueue.push_back(std::move(show));
    }
}

void NativePopupsController::Later(double delay, void (NativePopupsController::*step)()) {
    // Delayed steps hold the controller weakly: one disposed meanwhile is not called.
    Coroutines::ActionDelayed(
        [this, step, alive = std::weak_ptr<bool>(_alive)] {
            if (auto flag = alive.lock(); flag && *flag) (this->*step)();
        },
        delay);
}

void NativePopupsController::AfterGap() {
    isShowingNow = false;
    CheckMessageQueue();
}

void NativePopupsController::HideAfterAnswer() {
    // A dialog may be answered after its controller was disposed (tests): only the live one counts.
    if (NativePopupsController* self = Instance()) self->_OnHide();
}

std::function<void()> NativePopupsController::ThenHide(std::function<void()> action) {
    // The action runs first, while isShowingNow is still true, so a popup it asks for has to
    // queue. Every button and dismissal must end here, even with an empty action: an answer frees
    // the slot only through _OnHide, and without it later dialogs would stay queued.
    return [action = std::move(action)] {
        if (action) action();
        HideAfterAnswer();
    };
}

// Moves the time mark from opening to closing, so the 0.3 s count from the answer however long the
// dialog was open. isShowingNow stays true until AfterGap.
void NativePopupsController::_OnHide() {
    _timeShow = Now();
    Later(TIME_DELAY, &NativePopupsController::AfterGap);
}

void NativePopupsController::CheckMessageQueue() {
    // True when EnqueueMessage opened a dialog before a delayed re-check came; the check then
    // repeats every 0.3 s until the slot is free.
    if (isShowingNow) {
        Log("Popup is showing now");
        Later(TIME_DELAY, &NativePopupsController::CheckMessageQueue);
    } else if (Now() - _timeShow <= TIME_DELAY) {
        Log("Throttle");
        Later((Now() - _timeShow) + 0.1, &NativePopupsController::CheckMessageQueue);
    } else if (!_msgQueue.empty()) {
        // Opens one entry per pass; the next follows from this dialog's own answer.
        std::function<void()> show = std::move(_msgQueue.front());
        _msgQueue.pop_front();
        isShowingNow = true;
        _timeShow = Now();
        show();
    }
}

// Works outside the queue: isShowingNow and _timeShow are untouched, so queued dialogs do not wait
// for this popup.
void NativePopupsController::_Show(std::function<void()> popup) {
    PreloaderShow();
    if (popup) popup();
    Later(PRELOADER_TIMEOUT, &NativePopupsController::OnPreloaderTimeOut);
}

void NativePopupsController::PreloaderShow() {
    engine::NativeDialogs::ShowPreloader("Title", "Message");
}
void NativePopupsController::PreloaderHide() {
    engine::NativeDialogs::HidePreloader();
}
void NativePopupsController::OnPreloaderTimeOut() {
    PreloaderHide();
}

} // namespace kit

#pragma once

// The queue of native alert dialogs (VPN gate popups, "no ad ready" notices and the like): one
// dialog at a time, at least 0.3 s of game time between one closing and the next opening, and
// requests held while a scene loads. The dialogs themselves are the device's (engine/device
// NativeDialogs). Main thread only.

#include "engine/core/Event.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/SingletonMonoless.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace kit {

struct NativePopupAction {
    std::string buttonText;
    std::function<void()> action; // may be empty
};

class NativePopupsController : public SingletonMonoless<NativePopupsController> {
public:
    static constexpr double TIME_DELAY = 0.3;
    static constexpr double PRELOADER_TIMEOUT = 3.0;

    // One button per action, in order; dismissing without a button runs onDismiss.
    void ShowCustom(std::string title, std::string message, std::vector<NativePopupAction> actions,
                    std::function<void()> onDismiss);
    void ShowMessage(std::string title, std::string message, std::string btText, std::function<void()> onAction,
                     std::function<void()> onDismiss);
    void ShowDialog(std::string title, std::string message, std::string btOne, std::string btTwo,
                    std::function<void()> onActionFirst, std::function<void()> onActionSecond,
                    std::function<void()> onDismiss);
    // The rate dialog goes to the queue at once, without waiting for a scene load to end.
    void ShowRate(std::string title, std::string message, std::string btRate, std::string btCancell,
                  std::string btLater, std::function<void()> onRate, std::function<void()> onCancelled,
                  std::function<void()> onLater);

    // A dialog is on screen, or its closing gap has not passed yet.
    static inline bool isShowingNow = false;
    // The store's details page of this app.
    static std::string appLink();

    bool IsSceneNotLoading() const { return !_isLoad; }
    std::size_t QueuedCount() const { return _msgQueue.size(); }

    // Shows the preloader, then the popup, and hides the preloader after 3 s. Nothing calls these.
    void _Show(std::function<void()> popup);
    void PreloaderShow();
    void PreloaderHide();
    void OnPreloaderTimeOut();

protected:
    void Setup() override;
    void OnDispose() override;

private:
    void WhenNoSceneLoads(std::function<void()> request);
    void EnqueueMessage(std::function<void()> show);
    void _OnHide();
    static void HideAfterAnswer();
    // The answer's callback: the user's action when present, then the closing gap.
    static std::function<void()> ThenHide(std::function<void()> action);
    void AfterGap();
    void CheckMessageQueue();
    void Later(double delay, void (NativePopupsController::*step)());
    void _OnLoaded(const std::string& scene, int index);
    void _OnLoadStarted(const std::string& scene, int index);
    static double Now();
    static void Log(const std::string& message);

    std::deque<std::function<void()>> _msgQueue;
    std::unique_ptr<ConditionWaitActionQueue> _queue;
    double _timeShow = -1000;
    bool _isLoad = false;
    engine::Engine* _engine = nullptr;
    engine::CallbackId _loadStarted, _loaded;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The name under which the platform client and the ads reach the queue's message dialog.
class MobileNativePopupsController {
public:
    // Queued until no scene is loading; nothing happens when the queue service is disabled.
    static void ShowMessage(std::string title, std::string message, std::string btText, std::function<void()> onAction,
                            std::function<void()> onDismiss) {
        if (NativePopupsController* popups = NativePopupsController::Instance())
            popups->ShowMessage(std::move(title), std::move(message), std::move(btText), std::move(onAction),
                                std::move(onDismiss));
    }
};

} // namespace kit

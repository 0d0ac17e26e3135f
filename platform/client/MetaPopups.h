#pragma once

// The coin booster's three popups, all in the meta canvas and kept across scenes: the offer
// ("Boost your earnings" for the configured time, accepted by watching a rewarded ad), the
// confirmation (shown for a few seconds after a booster starts, or when the icon is tapped during
// one, with the remaining time) and the in-app notification announcing the end of a booster, which
// the player swipes away or taps to reopen the offer. Their views are made by RegisterMetaTemplates.

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/LoadableGameobject.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Plays the popups' named states. A state lasts its length in unscaled time; the opening states
// fade the window's alpha group in, the closing ones fade it out and deactivate the window.
class MetaAnimator : public engine::Component {
public:
    void Play(const std::string& state);
    const std::string& CurrentState() const { return _state; }
    float NormalizedTime() const { return _length > 0 ? static_cast<float>(_elapsed / _length) : 1.0f; }
    const std::vector<std::string>& Played() const { return _played; }

    engine::GameObject* window = nullptr;         // shown by the opening states, hidden by the closing ones
    engine::CanvasGroup* group = nullptr;         // faded
    engine::RectTransform* pulseTarget = nullptr; // scaled by "Pulse" and "Explode"
    double length = 0.3;

protected:
    void Update() override;

private:
    static bool IsOpening(const std::string& state);
    static bool IsClosing(const std::string& state);
    std::string _state;
    double _elapsed = 0, _length = 0;
    std::vector<std::string> _played;
};

// Closes a popup with a swipe (up, left or right past the threshold) or a tap; one gesture raises
// one event.
class SwipeToClose : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler {
public:
    float swipeThreshold = 100;
    engine::Event<> OnSwipeUp{"OnSwipeUp"}, OnSwipeLeft{"OnSwipeLeft"}, OnSwipeRight{"OnSwipeRight"},
        OnClicked{"OnClicked"};

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData& e) override;
    void OnSwap();
    bool IsSwiping() const { return _isSwiping; }
    bool IsClosing() const { return _isClosing; }

    // The gesture itself, for callers that have positions rather than pointer events.
    void Press(engine::Vector2 position);
    void DragTo(engine::Vector2 position);
    void Release() { _isSwiping = false; }
    void Click();

protected:
    void OnDisable() override;

private:
    engine::Vector2 _startTouchPos;
    bool _isSwiping = false, _isClosing = false;
};

class CoinBoosterPopup : public kit::LoadableGameobject<CoinBoosterPopup> {
public:
    static constexpr const char* DESC = "Boost your earnings\r\nfor {0}";
    static inline bool IsActive = false;
    static inline engine::Event<> OnOpen{"CoinBoosterPopup.OnOpen"}, OnBoosterAccepted{"OnBoosterAccepted"},
        OnBoosterRejected{"OnBoosterRejected"};

    // False when the offer refused to open (the booster is off).
    bool Show();
    void SetText();
    void Hide();
    void Confirm();
    void ShowRewardedAds();
    static void GrantReward();
    void OnRejected();
    // The offer text for a booster of this many seconds.
    static std::string DescriptionFor(int seconds);
    const std::string& Description() const { return _description; }

    // The close button; the popup listens to it from now until it is destroyed.
    void SetCloseButton(engine::Button* button);
    engine::Button* CloseButton() const { return _closeButton; }

    MetaAnimator* animator = nullptr;
    engine::Text* descriptionText = nullptr;

protected:
    void OnDestroy() override;

private:
    std::string _description;
    engine::Button* _closeButton = nullptr;
};

class CoinBoosterConfirmationPopup : public kit::LoadableGameobject<CoinBoosterConfirmationPopup> {
public:
    static inline bool IsActive = false;
    static inline engine::Event<> OnOpen{"Confirmation.OnOpen"}, OnClose{"Confirmation.OnClose"};

    void Show(std::function<void()> onCompleteShowingCallback, double hideAfter);
    void Hide();
    static std::string TimerText(double remaining);
    std::string Timer() const { return _timer; }

    MetaAnimator* animator = nullptr;
    engine::Text* descriptionText = nullptr;
    engine::Text* timerText = nullptr;

private:
    engine::Routine Countdown(double remaining);
    engine::Routine HideLater(double delay);
    void SetTimer(std::string text);
    engine::RoutineHandle _countdown, _hide;
    std::string _timer;
};

class NotificationsPopup : public kit::LoadableGameobject<NotificationsPopup> {
public:
    static constexpr const char* REMOTE_NOTIFICATION_ENABLED = "notification_booster_enabled";
    static constexpr const char* REMOTE_NOTIFICATION_TITLE = "notification_booster_title";
    static constexpr const char* REMOTE_NOTIFICATION_TEXT = "notification_booster_text";
    static constexpr const char* REMOTE_NOTIFICATION_VIBRATION = "notification_booster_vibration";
    static constexpr const char* REMOTE_NOTIFICATION_SOUND = "notification_booster_sound";
    static constexpr const char* REMOTE_NOTIFICATION_SHOWING_TIME = "notification_booster_showing_time";

    void Open();
    void SetText(const std::string& title, const std::string& text);
    void Close() { CloseWith("Close"); }
    void CloseSwipeUp() { CloseWith("CloseSwipeUp"); }
    void CloseSwipeLeft() { CloseWith("CloseSwipeLeft"); }
    void CloseSwipeRight() { CloseWith("CloseSwipeRight"); }
    void OpenBoosterPopup();
    void PlaySound();
    void Vibrate();
    bool IsShowing() const;
    const std::string& Title() const { return _title; }
    const std::string& Body() const { return _text; }

    MetaAnimator* animator = nullptr;
    engine::Text* notificationTitle = nullptr;
    engine::Text* notificationText = nullptr;
    engine::AudioSource* notificationSound = nullptr;

private:
    engine::Routine Animate(double duration);
    void CloseWith(const char* state);

    kit::FirebaseRemoteCachedValue<bool> _enabled{REMOTE_NOTIFICATION_ENABLED, true};
    kit::FirebaseRemoteCachedValue<std::string> _remoteTitle{REMOTE_NOTIFICATION_TITLE, "Booster Expired!"};
    kit::FirebaseRemoteCachedValue<std::string> _remoteText{REMOTE_NOTIFICATION_TEXT,
                                                            "Reactivate now to keep your boost going!"};
    kit::FirebaseRemoteCachedValue<bool> _vibration{REMOTE_NOTIFICATION_VIBRATION, true};
    kit::FirebaseRemoteCachedValue<bool> _sound{REMOTE_NOTIFICATION_SOUND, true};
    kit::FirebaseRemoteCachedValue<float> _showingTime{REMOTE_NOTIFICATION_SHOWING_TIME, 5.0f};
    engine::RoutineHandle _animateRoutine;
    std::string _title, _text;
};

// The small tweens of the meta popups, per frame in unscaled time.
struct TavrixMetaTween {
    static engine::Routine Fade(engine::CanvasGroup* group, float from, float to, double duration,
                                std::function<void()> onComplete = {});
    static engine::Routine Scale(engine::RectTransform* target, engine::Vector2 from, engine::Vector2 to,
                                 double duration);
    // The same with one factor for both axes.
    static engine::Routine Scale(engine::RectTransform* target, float from, float to, double duration);
    static double EaseOutBounce(double x);
};

// Fades a panel in when shown and out when hidden; the panel's object is hidden at the end of the
// fade out, and the callback given to Show runs once then.
class PopupAnimator : public engine::Component {
public:
    engine::CanvasGroup* panel = nullptr;
    double animTime = 0.25;

    void Show(std::function<void()> callbackOnComplete = {});
    void Hide(bool forced = false);
    bool IsFading() const;

private:
    void StopFade();
    engine::RoutineHandle _tween;
    std::function<void()> _callbackOnComplete;
};

// Registers the view templates of the three popups and of the meta canvas.
void RegisterMetaTemplates(engine::Engine& engine);

} // namespace platform

/*
 * Drives the offer, confirmation and notification windows of the coin booster, together with the
 * animation, swipe and fade code beneath them. Confirming the offer requests a rewarded ad; a
 * watched ad adds the booster, opens the confirmation and raises OnBoosterAccepted, while an
 * unpaid one lets the early interstitial's timer run again. The IsActive flags of the offer and
 * the confirmation are read by the icon, which stays closed while either is set. Countdowns,
 * delays and fades are coroutines whose handles are kept so that a later show, hide or close can
 * stop them.
 */
#include "platform/client/MetaPopups.h"

#include "platform/client/CoinBooster.h"
#include "platform/client/MetaAds.h"
#include "platform/client/TavrixMeta.h"
#include "platform/client/Vibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

// --- animator -----------------------------------------------------------------------------------

bool MetaAnimator::IsOpening(const std::string& state) {
    return state == "Show" || state == "Open";
}

bool MetaAnimator::IsClosing(const std::string& state) {
    // rfind with position 0 is a prefix test, so any state name that begins with "Close" fades the
    // window out, not just "Close" itself.
    return state == "Hide" || state.rfind("Close", 0) == 0;
}

void MetaAnimator::Play(const std::string& state) {
    _state = state;
    _elapsed = 0;
    // The length is copied for this run, so changing the field later affects the next state and
    // not the current one.
    _length = length;
    _played.push_back(state);
    if (IsOpening(state) && window) window->SetActive(true);
    // The window becomes active in this call, so alpha starts at 0 to avoid a frame at full
    // opacity before Update fades it in.
    if (IsOpening(state) && group) group->alpha = 0;
}

void MetaAnimator::Update() {
    if (_state.empty()) return;
    const bool wasRunning = _elapsed < _length;
    _elapsed = std::min(_length, _elapsed + GetEngine().GetClock().UnscaledDeltaTime());
    const float t = NormalizedTime();
    if (group && IsOpening(_state)) group->alpha = t;
    if (group && IsClosing(_state)) group->alpha = 1 - t;
    if (pulseTarget && (_state == "Pulse" || _state == "Explode")) {
        // Half a sine wave: the scale rises from 1 to 1.15 for Pulse, or 1.6 for Explode, at t =
        // 0.5 and is back at 1 when t reaches 1.
        const float s = 1 + (_state == "Explode" ? 0.6f : 0.15f) * std::sin(t * 3.14159265f);
        pulseTarget->SetLocalScale({s, s});
    }
    // wasRunning limits this to the frame in which the closing state ends; without it a window
    // reopened by other code would be switched off again every frame.
    if (wasRunning && t >= 1 && IsClosing(_state) && window) window->SetActive(false);
}

// --- swipe --------------------------------------------------------------------------------------

void SwipeToClose::Press(engine::Vector2 position) {
    if (_isClosing) return;
    _startTouchPos = position;
    _isSwiping = true;
}

void SwipeToClose::DragTo(engine::Vector2 position) {
    if (!_isSwiping || _isClosing) return;
    const engine::Vector2 d{position.x - _startTouchPos.x, position.y - _startTouchPos.y};
    // The length of the whole movement counts, not one axis: with a threshold of 50 a move of (30,
    // 40) is exactly 50 long and passes. Its vertical part is larger, so it becomes a swipe up.
    if (std::sqrt(d.x * d.x + d.y * d.y) < swipeThreshold) return;
    if (std::fabs(d.y) > std::fabs(d.x)) {
        if (d.y < 0) return; // downward: the swipe goes on
        // Both flags change before the event is raised, so further drag steps or a click from the
        // same gesture cannot raise a second one.
        _isSwiping = false;
        _isClosing = true;
        OnSwipeUp.Raise();
        return;
    }
    _isSwiping = false;
    _isClosing = true;
    if (d.x < 0)
        OnSwipeLeft.Raise();
    else
        OnSwipeRight.Raise();
}

void SwipeToClose::Click() {
    if (_isClosing || _isSwiping) return;
    _isClosing = true;
    OnClicked.Raise();
}

void SwipeToClose::OnPointerDown(engine::PointerEventData& e) {
    Press(e.position);
}
void SwipeToClose::OnPointerUp(engine::PointerEventData&) {
    Release();
}
void SwipeToClose::OnPointerClick(engine::PointerEventData&) {
    Click();
}
void SwipeToClose::OnDrag(engine::PointerEventData& e) {
    DragTo(e.position);
}

void SwipeToClose::OnSwap() {
    _isSwiping = false;
    _isClosing = true;
}

void SwipeToClose::OnDisable() {
    // Resets both flags for the next showing; with _isClosing still set, Press, DragTo and Click
    // would ignore all input.
    _isSwiping = false;
    _isClosing = false;
}

// --- offer --------------------------------------------------------------------------------------

std::string CoinBoosterPopup::DescriptionFor(int seconds) {
    // Minutes are rounded down and the rest is dropped: 150 gives "2 minutes", 45 gives "45
    // seconds" and 5 gives "05 seconds".
    const int minutes = seconds / 60;
    char part[32];
    if (minutes >= 1)
        std::snprintf(part, sizeof part, "%d minutes", minutes);
    else
        std::snprintf(part, sizeof part, "%02d seconds", seconds % 60);
    std::string text = DESC;
    // DESC must contain "{0}": otherwise find returns npos and replace throws std::out_of_range.
    // The 3 is the length of that placeholder.
    text.replace(text.find("{0}"), 3, part);
    return text;
}

void CoinBoosterPopup::SetCloseButton(engine::Button* button) {
    // The old button is released first, so it no longer rejects the offer after a change. Passing
    // null only detaches, which is how OnDestroy uses it.
    if (_closeButton) _closeButton->onClick.Remove(this, &CoinBoosterPopup::OnRejected);
    _closeButton = button;
    if (_closeButton) _closeButton->onClick.Add(this, &CoinBoosterPopup::OnRejected);
}

void CoinBoosterPopup::OnDestroy() {
    SetCloseButton(nullptr);
    IsActive = false;
}

bool CoinBoosterPopup::Show() {
    TavrixMeta* meta = TavrixMeta::Instance();
    if (!meta || !meta->CoinBoosterHandler().IsOn()) return false;
    SetText();
    IsActive = true;
    if (animator) animator->Play("Show");
    OnOpen.Raise();
    return true;
}

void CoinBoosterPopup::SetText() {
    TavrixMeta* meta = TavrixMeta::Instance();
    _description = DescriptionFor(meta ? meta->CoinBoosterHandler().BoosterDuration : 0);
    if (descriptionText) descriptionText->SetText(_description);
}

void CoinBoosterPopup::Hide() {
    if (animator) animator->Play("Hide");
    IsActive = false;
}

void CoinBoosterPopup::Confirm() {
    TavrixMeta::SendBoosterAnalyticsEvent();
    ShowRewardedAds();
    Hide();
}

void CoinBoosterPopup::ShowRewardedAds() {
    IMetaAds* ads = MetaAds::Get();
    if (!ads) {
        TavrixMeta::Log("no ads stack: the booster offer gets no reward");
        return;
    }
    // The callback captures nothing and looks up the ads stack and the meta object when it runs,
    // so the answer may arrive after this popup is gone.
    ads->ShowRewardedVideo(
        [](bool watched) {
            if (watched) {
                GrantReward();
                return;
            }
            // No booster: the early interstitial's timer, paused for the offer, runs again.
            if (IMetaAds* port = MetaAds::Get()) port->SetEarlyTimerPaused(false);
        },
        "tavrixMetaBooster");
}

void CoinBoosterPopup::GrantReward() {
    TavrixMeta* meta = TavrixMeta::Instance();
    if (!meta) return;
    // The booster must exist before the confirmation opens, because its Show reads the remaining
    // time from the handler and would otherwise start at "0:00".
    meta->CoinBoosterHandler().AddBoosterData();
    meta->ShowConfirmationPopup();
    OnBoosterAccepted.Raise();
}

void CoinBoosterPopup::OnRejected() {
    OnBoosterRejected.Raise();
}

// --- confirmation -------------------------------------------------------------------------------

std::string CoinBoosterConfirmationPopup::TimerText(double remaining) {
    // Fractions are cut and negative times count as 0: 75.9 gives "1:15" and -2 gives "0:00".
    const auto total = static_cast<long>(std::floor(std::max(0.0, remaining)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

void CoinBoosterConfirmationPopup::SetTimer(std::string text) {
    _timer = std::move(text);
    if (timerText) timerText->SetText(_timer);
}

void CoinBoosterConfirmationPopup::Show(std::function<void()> onCompleteShowingCallback, double hideAfter) {
    IsActive = true;
    if (animator) animator->Play("Show");
    OnOpen.Raise();
    // With hideAfter at 3 the callback runs after 3.5 s, half a second after the hide begins. No
    // handle is kept, so an earlier Hide does not cancel it.
    kit::Coroutines::ActionDelayed(std::move(onCompleteShowingCallback), hideAfter + 0.5);
    // A second Show restarts both routines; a hide left over from the first would close the popup
    // too early.
    GetEngine().StopRoutine(_countdown);
    GetEngine().StopRoutine(_hide);
    double remaining = 0;
    if (TavrixMeta* meta = TavrixMeta::Instance())
        if (const auto& data = meta->CoinBoosterHandler().BoosterData()) remaining = data->TimeToExpire(MetaNow());
    _countdown = GetEngine().StartRoutine(Countdown(remaining), this);
    _hide = GetEngine().StartRoutine(HideLater(hideAfter), this);
}

engine::Routine CoinBoosterConfirmationPopup::Countdown(double remaining) {
    // Counts down its own copy and does not ask the booster again. From 2.5 it shows "0:02",
    // "0:01" and "0:00", then leaves the loop at -0.5.
    while (remaining > 0) {
        SetTimer(TimerText(remaining));
        co_await engine::WaitSeconds(1);
        remaining -= 1;
    }
    SetTimer("0:00");
}

engine::Routine CoinBoosterConfirmationPopup::HideLater(double delay) {
    co_await engine::WaitSeconds(delay);
    Hide();
}

void CoinBoosterConfirmationPopup::Hide() {
    if (animator) animator->Play("Hide");
    // The hide routine may be the caller: stop the countdown, and the hide routine only when it is
    // not the one running this.
    GetEngine().StopRoutine(_countdown);
    IsActive = false;
    OnClose.Raise();
}

// --- notification -------------------------------------------------------------------------------

bool NotificationsPopup::IsShowing() const {
    return _animateRoutine && const_cast<NotificationsPopup*>(this)->GetEngine().IsRoutineRunning(_animateRoutine);
}

void NotificationsPopup::SetText(const std::string& title, const std::string& text) {
    // An empty argument selects the remote text. Open passes two empty strings, so both texts are
    // read afresh at each opening.
    _title = title.empty() ? _remoteTitle.Value() : title;
    _text = text.empty() ? _remoteText.Value() : text;
    if (notificationTitle) notificationTitle->SetText(_title);
    if (notificationText) notificationText->SetText(_text);
}

void NotificationsPopup::Open() {
    if (!_enabled.Value() || IsShowing()) return;
    SetText("", "");
    // A remote time below 1, zero and negative values included, still shows the notification for
    // one second.
    _animateRoutine = GetEngine().StartRoutine(Animate(std::max(1.0f, _showingTime.Value())), this);
}

engine::Routine NotificationsPopup::Animate(double duration) {
    if (animator) animator->Play("Open");
    PlaySound();
    Vibrate();
    if (animator) {
        // NormalizedTime belongs to whichever state is current, so the routine first makes sure
        // that this is "Open" before it waits for the end.
        engine::WaitUntil opened([this] { return animator->CurrentState() == "Open"; });
        co_await std::move(opened);
        engine::WaitUntil played([this] { return animator->NormalizedTime() >= 1; });
        co_await std::move(played);
    }
    // The showing time starts after the opening animation and adds up unscaled frame times, so a
    // paused or slowed game does not lengthen it.
    double shown = 0;
    while (shown < duration) {
        co_await engine::NextFrame();
        shown += GetEngine().GetClock().UnscaledDeltaTime();
    }
    // Cleared before closing: CloseWith stops the routine the handle names, which here would be
    // the one still running.
    _animateRoutine = {};
    Close();
}

void NotificationsPopup::CloseWith(const char* state) {
    if (animator) animator->Play(state);
    if (_animateRoutine) GetEngine().StopRoutine(_animateRoutine);
    _animateRoutine = {};
}

void NotificationsPopup::OpenBoosterPopup() {
    Close();
    if (TavrixMeta* meta = TavrixMeta::Instance()) meta->ShowBoosterPopup();
}

void NotificationsPopup::PlaySound() {
    if (_sound.Value() && notificationSound) notificationSound->Play();
}

void NotificationsPopup::Vibrate() {
    if (_vibration.Value()) Vibration::Haptic(HapticTypes::Notice);
}

// --- panel fades -------------------------------------------------------------------------------

bool PopupAnimator::IsFading() const {
    return _tween && const_cast<PopupAnimator*>(this)->GetEngine().IsRoutineRunning(_tween);
}

void PopupAnimator::StopFade() {
    if (_tween) GetEngine().StopRoutine(_tween);
    _tween = {};
}

void PopupAnimator::Show(std::function<void()> callbackOnComplete) {
    // Ignored while the panel is active, also during a fade out, since the panel goes inactive
    // only at that fade's end. The new callback is then dropped.
    if (!panel || panel->GetGameObject().ActiveInHierarchy()) return;
    // Kept for later: it does not run when this fade in ends but when the next unforced Hide has
    // faded out.
    _callbackOnComplete = std::move(callbackOnComplete);
    StopFade();
    GetGameObject().SetActive(true);
    // A panel on a child object was hidden by the last fade out: it comes back too.
    panel->GetGameObject().SetActive(true);
    _tween = GetEngine().StartRoutine(TavrixMetaTween::Fade(panel, 0, 1, animTime), this);
}

void PopupAnimator::Hide(bool forced) {
    if (!panel) return;
    StopFade();
    // A forced hide skips both the fade and the stored callback.
    if (forced) {
        panel->alpha = 0;
        panel->GetGameObject().SetActive(false);
        return;
    }
    _tween = GetEngine().StartRoutine(TavrixMetaTween::Fade(panel, 1, 0, animTime,
                                                            [this] {
                                                                // Moved out and cleared before the call, so one Show
                                                                // leads to at most one call. The explicit null is
                                                                // needed because a moved-from std::function has an
                                                                // unspecified state.
                                                                auto callback = std::move(_callbackOnComplete);
                                                                _callbackOnComplete = nullptr;
                                                                if (callback) callback();
                                                                panel->GetGameObject().SetActive(false);
                                                            }),
                                      this);
}

// --- tweens -------------------------------------------------------------------------------------

double TavrixMetaTween::EaseOutBounce(double x) {
    // Four parabolas that meet at the value 1, each bounce shallower than the last. For x = 0.5
    // the second applies: x becomes about -0.0455 and the result is 0.015625 + 0.75 = 0.765625. At
    // x = 1 the last gives exactly the end value 1, up to rounding.
    constexpr double n = 7.5625, d = 2.75;
    if (x < 1 / d) return n * x * x;
    if (x < 2 / d) {
        x -= 1.5 / d;
        return n * x * x + 0.75;
    }
    if (x < 2.5 / d) {
        x -= 2.25 / d;
        return n * x * x + 0.9375;
    }
    x -= 2.625 / d;
    return n * x * x + 0.984375;
}

engine::Routine TavrixMetaTween::Fade(engine::CanvasGroup* group, float from, float to, double duration,
                                      std::function<void()> onComplete) {
    double elapsed = 0;
    engine::Engine* engine = engine::Engine::Current();
    while (elapsed < duration) {
        elapsed += engine->GetClock().UnscaledDeltaTime();
        // The last step can overshoot the duration: 0.6 of 0.5 s would be 1.2, which the clamp
        // turns into 1.
        group->alpha = from + (to - from) * static_cast<float>(std::clamp(elapsed / duration, 0.0, 1.0));
        co_await engine::NextFrame();
    }
    // Sets the exact end value, also when the duration is 0 or less and the loop never runs. The
    // callback follows it, so it sees the finished fade.
    group->alpha = to;
    if (onComplete) onComplete();
}

engine::Routine TavrixMetaTween::Scale(engine::RectTransform* target, engine::Vector2 from, engine::Vector2 to,
                                       double duration) {
    double elapsed = 0;
    engine::Engine* engine = engine::Engine::Current();
    while (elapsed < duration) {
        elapsed += engine->GetClock().UnscaledDeltaTime();
        // The inner clamp limits the time as in Fade; the outer one keeps rounding in the easing
        // from taking the scale past its target.
        const auto f =
            static_cast<float>(std::clamp(EaseOutBounce(std::clamp(elapsed / duration, 0.0, 1.0)), 0.0, 1.0));
        target->SetLocalScale({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        co_await engine::NextFrame();
    }
    target->SetLocalScale(to);
}

engine::Routine TavrixMetaTween::Scale(engine::RectTransform* target, float from, float to, double duration) {
    // Not a coroutine itself: it hands back the routine of the vector overload with the same
    // factor on both axes.
    return Scale(target, engine::Vector2{from, from}, engine::Vector2{to, to}, duration);
}

} // namespace platform

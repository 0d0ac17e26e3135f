/*
 * Fades the skip button in from one signed timer and raises the engine's time scale when the
 * button is pressed. Setup has to come first: until it stores the alpha group, OnEnable and Update
 * return without doing anything. Each enabling asks again whether the button is allowed, and
 * disabling parks the timer outside the range Update works on.
 */
#include "game/screens/CardDanceScreen.h"

#include "engine/core/Engine.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace screens {

namespace {

bool RemoteSkipButton() {
    static kit::FirebaseRemoteCachedValue<bool> enabled("complete_animation_skip_button", false);
    return enabled.Value();
}

} // namespace

void CardDanceScreen::Setup(engine::GameObject* buttonSkip, std::function<bool()> skipEnabled) {
    _buttonSkip = buttonSkip;
    _cg = buttonSkip->GetComponent<engine::CanvasGroup>();
    if (!_cg) _cg = buttonSkip->AddComponent<engine::CanvasGroup>();
    _isSkipButtonEnabled = skipEnabled ? std::move(skipEnabled) : std::function<bool()>(RemoteSkipButton);
    _cg->alpha = 0;
}

void CardDanceScreen::OnEnable() {
    if (!_cg) return;
    _cg->alpha = 0;
    bool enabled = _isSkipButtonEnabled();
    _buttonSkip->SetActive(enabled);
    // From -0.5 Update counts through the wait, so 0.15 s past zero gives alpha 0.5; -1.5 lies
    // below -kWait and keeps Update idle.
    _timer = enabled ? -kWait : -1 - kWait; // waits kWait, then fades
}

void CardDanceScreen::OnDisable() {
    _timer = -1 - kWait;
    if (_cg) _cg->alpha = 0;
}

void CardDanceScreen::Update() {
    if (!_cg || _timer < -kWait || _timer >= kFade) return;
    _timer += static_cast<float>(GetEngine().DeltaTime());
    _cg->alpha = _timer <= 0 ? 0.0f : _timer >= kFade ? 1.0f : _timer / kFade;
}

void CardDanceScreen::OnClickSkip() {
    GetEngine().SetTimeScale(50);
}

} // namespace screens

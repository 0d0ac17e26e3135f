#pragma once

// The overlay of the win dance: its skip button is offered only when remote configuration says so
// ("complete_animation_skip_button", default false) and fades in half a second after the dance
// starts; a press runs the dance fifty times faster (the game's end sets the time scale back).
// Main thread only.

#include <functional>

#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace screens {

class CardDanceScreen : public engine::Component {
public:
    static constexpr float kWait = 0.5f, kFade = 0.3f;

    // buttonSkip carries the alpha group of the button; skipEnabled (none: the remote value).
    void Setup(engine::GameObject* buttonSkip, std::function<bool()> skipEnabled = {});
    void OnClickSkip();
    float Alpha() const { return _cg ? _cg->alpha : 0.0f; }

protected:
    // Shown and hidden with the overlay.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::CanvasGroup* _cg = nullptr;
    engine::GameObject* _buttonSkip = nullptr;
    std::function<bool()> _isSkipButtonEnabled;
    float _timer = -1; // seconds of the fade-in so far (< 0: not fading)
};

} // namespace screens

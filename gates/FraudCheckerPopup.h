#pragma once

// The human check: a panel with a correct and a wrong button (the correct one placed away from the
// last presses). Loaded from the template "FraudCheckerPopup" (built in code when the app has
// registered none) and kept across scene loads. Main thread only.

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "kit/startup/LoadableGameobject.h"

#include <functional>
#include <vector>

namespace gates {

class FraudCheckerPopup : public kit::LoadableGameobject<FraudCheckerPopup> {
public:
    engine::CanvasGroup* panel = nullptr;
    engine::Button* correctButton = nullptr;
    engine::Button* wrongButton = nullptr;
    bool isDisableOnFail = true;
    float animTime = 0.5f;

    bool IsVisible() const;
    // Sets the result callback and shows the panel. While the panel shows, a new request takes the
    // place of the held one and is answered by the player's next press, never at once.
    void DoCheck(std::function<void(bool)> onResult);
    void Show();
    void Hide(bool forced);
    void ForceHide() { Hide(true); }

    void OnClickCorrect();
    void OnClickWrong();

    static void RegisterTemplate(engine::Engine& engine);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine Fade(float from, float to, bool hideAtEnd);
    void StopAnimation();
    void Connect();

    std::function<void(bool)> onResultCallback;
    engine::RoutineHandle _animation;
    engine::CallbackId _correctClick, _wrongClick;
};

// Places the correct button at random inside its own rect, away (5 % of the screen on each axis)
// from the last presses and the no-spawn rects; after 50 tries the last position stays.
class FraudCheckerButtonPlacer : public engine::Component {
public:
    engine::RectTransform* transformButton = nullptr;
    std::vector<engine::RectTransform*> nospawn;
    int cnt = 0;
    static constexpr int MaxTries = 50;

    void Place();

protected:
    void OnEnable() override;

private:
    bool IsTooClose() const;
};

} // namespace gates

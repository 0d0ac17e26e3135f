/*
 * Shows a panel that asks the player to press the right one of two buttons and reports the result
 * through a callback. DoCheck stores the callback and fades the panel in; the button handlers then
 * answer it, and a correct press, or a wrong one with isDisableOnFail on, fades it out. The placer
 * moves the correct button to a random spot whenever it is enabled, away from the detector's
 * recorded presses and from the wrong button. The template builder wires these parts together.
 */
#include "gates/FraudCheckerPopup.h"

#include "gates/FraudDetectorController.h"
#include "engine/ui/OverlayPanels.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace gates {

// ---- FraudCheckerPopup

void FraudCheckerPopup::RegisterTemplate(engine::Engine& engine) {
    // The builder keeps a reference to the engine, so the engine must outlive the registered
    // template.
    engine.GetTemplates().Register("FraudCheckerPopup", [&engine](engine::GameObject& root) {
        auto* popup = root.AddComponent<FraudCheckerPopup>();
        auto* canvas = engine::overlay::OverlayCanvas(engine, root, 2000);

        engine::UiBuilder nodes(engine);
        engine::GameObject* panelObject = nodes.Node("Panel", canvas).Fill();
        panelObject->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.8f});
        popup->panel = panelObject->AddComponent<engine::CanvasGroup>();
        engine::overlay::Label(engine, *panelObject, "Are you there?\nTap the green button to go on.", 52, {960, 240},
                               {0, 600});

        // The area in which the correct button may be placed.
        engine::GameObject* area = nodes.Node("ButtonArea", panelObject).Centered({900, 900});
        popup->correctButton = engine::overlay::TextButton(engine, *area, "CorrectButton", "I am here",
                                                           {0.2f, 0.65f, 0.3f, 1}, {360, 140}, {0, 0});
        popup->wrongButton = engine::overlay::TextButton(engine, *panelObject, "WrongButton", "Skip",
                                                         {0.55f, 0.2f, 0.2f, 1}, {300, 120}, {0, -650});
        // The placer gets its button after it has been added; Place returns early while there is
        // none.
        auto* placer = area->AddComponent<FraudCheckerButtonPlacer>();
        placer->transformButton = engine::RectTransform::Of(&popup->correctButton->GetGameObject());
        placer->nospawn = {engine::RectTransform::Of(&popup->wrongButton->GetGameObject())};

        // Left inactive at the end, because Show takes an active panel as already shown and would
        // start no fade.
        panelObject->SetActive(false);
    });
}

void FraudCheckerPopup::Awake() {
    Connect();
}

void FraudCheckerPopup::Connect() {
    // The template's builder sets the buttons after adding this component, so a check connects them
    // too when Awake found none.
    if (correctButton && _correctClick.IsEmpty())
        _correctClick = correctButton->onClick.Add([this] { OnClickCorrect(); });
    if (wrongButton && _wrongClick.IsEmpty()) _wrongClick = wrongButton->onClick.Add([this] { OnClickWrong(); });
}

void FraudCheckerPopup::OnDestroy() {
    // The handlers capture this, so they must be gone from the buttons before the popup is.
    if (correctButton && !_correctClick.IsEmpty()) correctButton->onClick.Remove(_correctClick);
    if (wrongButton && !_wrongClick.IsEmpty()) wrongButton->onClick.Remove(_wrongClick);
    _correctClick = _wrongClick = engine::CallbackId();
}

bool FraudCheckerPopup::IsVisible() const {
    return panel && panel->GetGameObject().ActiveInHierarchy();
}

void FraudCheckerPopup::DoCheck(std::function<void(bool)> onResult) {
    Connect();
    // Replaces a callback still waiting for an answer; the earlier one is then not called.
    onResultCallback = std::move(onResult);
    Show();
}

void FraudCheckerPopup::Show() {
    if (!panel) return;
    if (panel->GetGameObject().ActiveSelf()) return; // already up: the next press answers
    StopAnimation();
    GetGameObject().SetActive(true);
    // Made transparent before it is switched on, so no frame shows the panel at full strength
    // ahead of the fade.
    panel->alpha = 0;
    panel->GetGameObject().SetActive(true);
    _animation = GetEngine().StartRoutine(Fade(0, 1, false), this);
}

void FraudCheckerPopup::Hide(bool forced) {
    if (!panel) return;
    StopAnimation();
    // The forced way ends within this call, with no fade; neither way touches the stored callback.
    if (forced) {
        panel->alpha = 0;
        panel->GetGameObject().SetActive(false);
        return;
    }
    if (!panel->GetGameObject().ActiveSelf()) return;
    _animation = GetEngine().StartRoutine(Fade(1, 0, true), this);
}

void FraudCheckerPopup::StopAnimation() {
    if (_animation) GetEngine().StopRoutine(_animation);
    _animation = {};
}

engine::Routine FraudCheckerPopup::Fade(float from, float to, bool hideAtEnd) {
    const double start = GetEngine().RealTime();
    panel->alpha = from;
    for (;;) {
        // Progress follows real time, not a count of frames. With animTime 0.5, after 0.1 s t is
        // 0.2, so a fade in stands at alpha 0.2 and a fade out at 0.8.
        const double t = std::clamp((GetEngine().RealTime() - start) / animTime, 0.0, 1.0);
        panel->alpha = static_cast<float>(from + (to - from) * t);
        if (t >= 1) break;
        co_await engine::NextFrame();
    }
    panel->alpha = to;
    if (hideAtEnd) panel->GetGameObject().SetActive(false);
    // Drops the handle of the finished routine, so a later StopAnimation has nothing to stop.
    _animation = {};
}

void FraudCheckerPopup::OnClickCorrect() {
    if (!IsVisible()) return;
    FraudDetectorController::LogCaseEvent("automation_blocker_true_input", {});
    // Taken out before the call for two reasons: a second press during the fade finds no callback
    // to answer, and a callback that starts a new DoCheck does not have its new one cleared
    // afterwards.
    auto callback = std::move(onResultCallback);
    onResultCallback = nullptr;
    Hide(false);
    if (callback) callback(true);
}

void FraudCheckerPopup::OnClickWrong() {
    if (!IsVisible()) return;
    // Copied, not moved: without isDisableOnFail the popup stays up and keeps its callback, so
    // each further wrong press reports false again.
    auto callback = onResultCallback;
    if (isDisableOnFail) {
        onResultCallback = nullptr;
        Hide(false);
    }
    if (callback) callback(false);
}

// ---- FraudCheckerButtonPlacer

void FraudCheckerButtonPlacer::OnEnable() {
    // Each time it is enabled, the search starts with a full allowance of tries.
    cnt = 0;
    Place();
}

void FraudCheckerButtonPlacer::Place() {
    auto* own = engine::RectTransform::Of(&GetGameObject());
    if (!own || !transformButton) return;
    // One generator for all placers, seeded once.
    static std::mt19937 random{std::random_device{}()};
    for (;;) {
        const engine::Rect rect = own->GetRect();
        const engine::Rect button = transformButton->GetRect();
        const float w = button.width, h = button.height;
        auto pick = [](float low, float high) {
            // When the button is as large as the area or larger, there is no range to draw from;
            // the midpoint centres it.
            if (high <= low) return (low + high) / 2;
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        // The button's anchored position is relative to the area's centre.
        const float x = pick(rect.XMin() + w / 2, rect.XMin() + rect.width - w / 2) - (rect.XMin() + rect.width / 2);
        const float y = pick(rect.y + h / 2, rect.y + rect.height - h / 2) - (rect.y + rect.height / 2);
        // Must come before the check, since IsTooClose reads the button's actual position.
        transformButton->SetAnchoredPosition({x, y});
        ++cnt;
        // The search has to end even when no spot is free: after MaxTries + 1 placements the last
        // one stays, close or not.
        if (cnt > MaxTries || !IsTooClose()) return;
    }
}

bool FraudCheckerButtonPlacer::IsTooClose() const {
    engine::Engine& engine = GetEngine();
    const engine::Input& input = engine::UiSystem::Of(engine).GetInput();
    const float screenW = static_cast<float>(input.ScreenWidth());
    const float screenH = static_cast<float>(input.ScreenHeight());
    // World space is screen pixels, so the button's world position is its screen point.
    const engine::Vector2 point = transformButton->Position();
    std::vector<engine::Vector2> avoid;
    if (auto* detector = FraudDetectorController::Instance())
        for (const auto& press : detector->Inputs()) avoid.push_back(press);
    for (auto* rect : nospawn)
        if (rect) avoid.push_back(rect->Position());
    // Closeness on one axis is enough. On a 1080x1920 screen a spot fails within 54 pixels
    // sideways or 96 up or down, so a press rules out its whole column and row.
    for (const auto& p : avoid)
        if (std::fabs(p.y - point.y) < 0.05f * screenH || std::fabs(p.x - point.x) < 0.05f * screenW) return true;
    return false;
}

} // namespace gates

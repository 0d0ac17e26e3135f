/*
 * Covers the game with a countdown panel before an ad and can stop game time meanwhile. Show
 * stores the callbacks and starts the Break routine, which counts down, waits for the ad unit to
 * report LOADED and then calls either the show or the fail callback. The panel is taken down by
 * Hide, which is called from outside, on resume from a pause, or by Tick once the outcome is known
 * and the time limit has passed. Countdown, wait and limit run on real time, because the game
 * clock may stand still.
 */
#include "ads/LoadingScreenPopup.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "kit/log/ZeoLogger.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"

namespace ads {

namespace {
std::unique_ptr<LoadingScreenPopup>& Slot() {
    static std::unique_ptr<LoadingScreenPopup> popup;
    return popup;
}
double RealNow() {
    return engine::Engine::Current() ? engine::Engine::Current()->RealTime() : 0;
}

// Anchors in opposite corners with zero offsets make the object fill its parent at whatever size
// that has.
void Stretch(engine::GameObject& object) {
    auto& rect = engine::RectTransform::Ensure(object);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}
} // namespace

LoadingScreenPopup& LoadingScreenPopup::instance() {
    if (!Slot()) Slot().reset(new LoadingScreenPopup());
    return *Slot();
}

// Destroying the popup also restores the time scale and removes the panel. References obtained
// from instance() are invalid afterwards; the next call to it creates a new popup.
void LoadingScreenPopup::ResetInstance() {
    Slot().reset();
}

LoadingScreenPopup::LoadingScreenPopup() {
    _frame = kit::EngineEventHub::OnFrameEvent.Add([this] { Tick(); });
    // Only the resume hides the popup, not the pause itself.
    _pause = kit::EngineEventHub::OnPauseEvent.Add([this](bool pause) {
        if (!pause) Hide();
    });
}

// The event handlers and the routine use this object, so they are removed before it goes. A frozen
// time scale is restored here, as nothing else would do it later.
LoadingScreenPopup::~LoadingScreenPopup() {
    kit::EngineEventHub::OnFrameEvent.Remove(_frame);
    kit::EngineEventHub::OnPauseEvent.Remove(_pause);
    if (_routine) kit::Coroutines::StopRoutine(_routine);
    if (_isFrozen) Freeze(false);
    if (engine::GameObject* panel = _panel.Get()) engine::Destroy(panel);
}

LoadingScreenPopupSettings& LoadingScreenPopup::Timings() {
    return _timingsCurrent ? *_timingsCurrent : LoadingScreenPopupSettings::i();
}

double LoadingScreenPopup::TimeSinceShowed() const {
    return RealNow() - _timeEnabled;
}

// A second request during a break fails at once through its own onFail and leaves the running
// break untouched. Without timings the countdown is 0.001 seconds in all, so the wait for the ad
// starts almost immediately.
void LoadingScreenPopup::Show(std::function<AdStatus()> unitStatus, std::function<void()> onShow,
                              std::function<void()> onFail, std::optional<LoadingScreenPopupSettings> timings) {
    if (_isAlreadyShowing) {
        if (onFail) onFail();
        return;
    }
    _isAdsBreak = timings.has_value();
    _timingsCurrent = std::move(timings);
    _unitStatus = std::move(unitStatus);
    _actionOnShow = std::move(onShow);
    _actionOnFail = std::move(onFail);
    double countdown = _timingsCurrent ? _timingsCurrent->timeToShow.Value() : 0.001;
    _routine = kit::Coroutines::StartRoutine(Break(countdown, StartingCount()));
}

engine::Routine LoadingScreenPopup::Break(double countdown, int startingCount) {
    // The loop shows startingCount down to 0, which is startingCount + 1 numbers, hence the
    // divisor. A countdown of 3 seconds from 2 shows 2, 1 and 0 for one second each.
    double step = countdown / (startingCount + 1);
    SetState(true);
    _isAlreadyShowing = true;
    _isWaitingOutcome = true;
    for (int n = startingCount; n >= 0; --n) {
        ShowCount(n);
        co_await engine::WaitRealSeconds(step);
    }
    co_await engine::NextFrame();
    _timer = 0;
    // The ad gets the full wait; the show is asked for once and a failure never follows it.
    while (_isAlreadyShowing && _timer <= TIME_TO_SHOW) {
        if (_unitStatus && _unitStatus() == AdStatus::LOADED) {
            // The black cover goes up one frame before the ad is requested, so it is in place when
            // the ad opens.
            _isCoverShown = true;
            if (engine::GameObject* cover = _panelBlack.Get()) cover->SetActive(true);
            co_await engine::NextFrame();
            if (!_isAlreadyShowing) co_return; // hidden meanwhile
            _isWaitingOutcome = false;
            // Calls a copy, because the callback may lead to Hide, which clears _actionOnShow
            // while it would still be running. The fail branch below does the same.
            if (auto show = _actionOnShow) show();
            co_return;
        }
        co_await engine::NextFrame();
        // Unscaled time is needed here: with the time scale at 0 a scaled delta would stay 0 and
        // the wait would never run out.
        if (engine::Engine* current = engine::Engine::Current()) _timer += current->GetClock().UnscaledDeltaTime();
    }
    if (_isAlreadyShowing && _timer > TIME_TO_SHOW) {
        kit::ZeoLogger::Log("LoadingScreenPopup: no loaded ad in time");
        _isWaitingOutcome = false;
        if (auto fail = _actionOnFail) fail();
    }
}

// Drops both callbacks without calling them, so a break hidden before its outcome reports neither
// show nor failure. It works without a running routine or a built panel too.
void LoadingScreenPopup::Hide() {
    _unitStatus = nullptr;
    _actionOnShow = nullptr;
    _actionOnFail = nullptr;
    _isAlreadyShowing = false;
    _isWaitingOutcome = false;
    _timer = TIME_TO_SHOW + 1;
    if (_routine) kit::Coroutines::StopRoutine(_routine);
    _routine = {};
    SetState(false);
}

void LoadingScreenPopup::Tick() {
    // A break still counting down or waiting for its ad is never cut short: it ends by itself.
    if (!_isPanelActive || _isWaitingOutcome) return;
    // Counted from the moment the panel appeared, with the longer of the two times as the base: 8
    // and 5 seconds would give 8.2. If the outcome comes later than that, the panel goes at the
    // next Tick.
    double limit = std::max<double>(Timings().timeToShow.Value(), TIME_TO_SHOW) + 0.2;
    if (TimeSinceShowed() > limit) Hide();
}

void LoadingScreenPopup::SetState(bool state) {
    if (state) {
        // Building comes first because the lines below act on its objects. A panel that already
        // exists is reused, which is why the cover is switched off again here.
        BuildPanel();
        ShowCount(StartingCount() + 1);
        if (engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
        if (engine::GameObject* cover = _panelBlack.Get()) cover->SetActive(false);
        _isCoverShown = false;
        _isPanelActive = true;
        Freeze(true);
        _timeEnabled = RealNow();
        return;
    }
    if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
    if (engine::GameObject* cover = _panelBlack.Get()) cover->SetActive(false);
    _isCoverShown = false;
    _isPanelActive = false;
    Freeze(false);
}

void LoadingScreenPopup::Freeze(bool freeze) {
    engine::Engine* current = engine::Engine::Current();
    if (!current) return;
    if (freeze) {
        // The record's switch decides, also for a break with timings of its own.
        if (!LoadingScreenPopupSettings::i().isTimeStop || _isFrozen) return;
        // The _isFrozen test above protects this value: a second freeze would otherwise save the 0
        // set below, and unfreezing would leave the game stopped.
        _defaultTimeScale = current->GetClock().TimeScale();
        current->SetTimeScale(0);
        _isFrozen = true;
    } else if (_isFrozen) {
        current->SetTimeScale(_defaultTimeScale);
        _isFrozen = false;
    }
}

void LoadingScreenPopup::ShowCount(int count) {
    _shownCount = count;
    if (engine::Text* text = _textCountdown.Get()) text->SetText(std::to_string(count));
}

void LoadingScreenPopup::BuildPanel() {
    engine::Engine* current = engine::Engine::Current();
    // The reference also yields null once the panel object has been destroyed, so the next break
    // builds a new one.
    if (!current || _panel.Get()) return;
    engine::GameObject* root = current->CreateObject("LoadingScreenPopup");
    // Keeps the panel through scene loads, so that one object serves later breaks as well.
    current->DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 30100; // over the game, under the native dialogs' own
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;

    engine::GameObject* dim = current->CreateObject("Panel", root);
    Stretch(*dim);
    dim->AddComponent<engine::Image>()->SetColor({0.05f, 0.05f, 0.1f, 0.9f});

    engine::GameObject* title = current->CreateObject("Title", dim);
    auto& titleRect = engine::RectTransform::Ensure(*title);
    titleRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    titleRect.SetSizeDelta({900, 120});
    titleRect.SetAnchoredPosition({0, 220});
    auto* titleText = title->AddComponent<engine::Text>();
    titleText->SetText("Ad break");
    titleText->SetFontSize(64);
    titleText->SetAlignment(engine::TextAnchor::MiddleCenter);

    engine::GameObject* count = current->CreateObject("Countdown", dim);
    auto& countRect = engine::RectTransform::Ensure(*count);
    countRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    countRect.SetSizeDelta({400, 240});
    countRect.SetAnchoredPosition({0, 0});
    auto* countText = count->AddComponent<engine::Text>();
    countText->SetFontSize(160);
    countText->SetAlignment(engine::TextAnchor::MiddleCenter);

    engine::GameObject* cover = current->CreateObject("PanelBlack", root);
    Stretch(*cover);
    cover->AddComponent<engine::Image>()->SetColor({0, 0, 0, 1});
    cover->SetActive(false);

    _panel = engine::ObjectRef<engine::GameObject>(root);
    _panelBlack = engine::ObjectRef<engine::GameObject>(cover);
    _textCountdown = engine::ObjectRef<engine::Text>(countText);
    // Stays inactive until SetState switches it on, so building alone shows nothing.
    root->SetActive(false);
}

} // namespace ads

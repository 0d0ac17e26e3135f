#pragma once

// The ad-break popup: a full-screen panel that counts down before an interstitial, waits up to 4 s
// for the unit's ad to be loaded, then tells the unit to show it. It may freeze the game's time
// while it is up, and it hides itself after a fixed time so that it can never stay on the screen.
// All waits use real time. Main thread only.

#include <functional>
#include <optional>

#include "ads/AdTypes.h"
#include "ads/AdsSettings.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
}

namespace ads {

class LoadingScreenPopup {
public:
    static constexpr double TIME_TO_SHOW = 4.0;

    static LoadingScreenPopup& instance();
    // Drops the instance and its panel (a fresh start in tests).
    static void ResetInstance();
    ~LoadingScreenPopup();

    // Starts a break for the unit whose status is asked; timings none: the record's count, a
    // countdown of 0.001 s.
    void Show(std::function<AdStatus()> unitStatus, std::function<void()> onShow, std::function<void()> onFail,
              std::optional<LoadingScreenPopupSettings> timings);
    void Hide();

    LoadingScreenPopupSettings& Timings();
    int StartingCount() { return Timings().startingCount.Value(); }
    double TimeSinceShowed() const;
    bool State() const { return _isPanelActive; }
    void SetState(bool state);
    bool IsAdsBreak() const { return _isAdsBreak; }
    bool IsCoverShown() const { return _isCoverShown; }
    int ShownCount() const { return _shownCount; }

private:
    LoadingScreenPopup();
    engine::Routine Break(double countdown, int startingCount);
    void Tick();
    void BuildPanel();
    void ShowCount(int count);
    void Freeze(bool freeze);

    bool _isAlreadyShowing = false;
    double _timer = 0;
    bool _isWaitingOutcome = false; // counting down or waiting for the ad
    double _timeEnabled = 0;
    double _defaultTimeScale = 1;
    bool _isFrozen = false;
    bool _isPanelActive = false;
    bool _isCoverShown = false;
    int _shownCount = 0;
    std::function<AdStatus()> _unitStatus;
    std::function<void()> _actionOnShow, _actionOnFail;
    std::optional<LoadingScreenPopupSettings> _timingsCurrent;
    bool _isAdsBreak = false;
    engine::RoutineHandle _routine;
    engine::CallbackId _frame, _pause;
    engine::ObjectRef<engine::GameObject> _panel, _panelBlack;
    engine::ObjectRef<engine::Text> _textCountdown;
};

} // namespace ads

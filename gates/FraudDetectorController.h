#pragma once

// The automated-tapping detector. It watches the motion sensors and the rhythm of presses; when the
// device has not moved for a while although presses keep coming at a regular pace it arms a human
// check, which the next new game, daily challenge or result action must pass (DoCheck). A wrong
// answer blocks the player for a cooldown (IsBlocked: no rewards, no ads); any real movement of
// the device lifts the block. The block, a pending check and the case id survive restarts.
// Main thread only.
//
//   gates::FraudDetectorController::IsBlocked()                 // false when the service is absent
//   if (auto* d = gates::FraudDetectorController::Instance())
//       d->DoCheck([](bool passed) { if (passed) StartNewGame(); });

#include "engine/device/MotionSensors.h"
#include "engine/core/Math.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"
#include "kit/utils/DateTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gates {

class FraudCheckerPopup;

class FraudDetectorController : public kit::SingletonMonoless<FraudDetectorController> {
public:
    static constexpr float threshold_accel = 0.12f;
    static constexpr float threshold_grav = 0.06f;
    static constexpr float threshold_rot = 0.18f;
    static constexpr float threshold_iaccel = 0.35f;
    static constexpr float TIME_DETECTION_INPUT = 4;
    static constexpr float SAVE_INTERVAL = 1;

    // The persisted block ("isClBlock"); readable without the service.
    static bool IsBlocked();

    // The human-check gate: the callback gets true at once unless a check is armed, else the
    // player's answer.
    void DoCheck(std::function<void(bool)> callback);

    bool IsBlockerEnabled() const { return _isBlockerEnabled; }
    bool IsEnabled() const { return _isEnabled; }
    // The last three press positions (screen pixels), oldest first.
    const std::vector<engine::Vector2>& Inputs() const { return _inputs; }
    float DetectionTimeSeconds();
    float BlockCooldownTimeSeconds();
    bool IsPopupPending() const;
    kit::DateTime BlockedTime() const;
    std::string FraudCaseId() const;
    int BlocksCount() const;
    float AccumulatedNoMotionTime() const;
    FraudCheckerPopup* Popup() const;

    // Logs an analytics event with the stored case id (and any extra parameters).
    static void LogCaseEvent(const std::string& name, std::vector<std::pair<std::string, std::int64_t>> ints);

protected:
    void Setup() override;
    void StartService() override;
    void Tick() override;
    void OnFocusChanged(bool hasFocus) override;
    void OnDispose() override;

private:
    struct Sample {
        engine::MotionVector accel, grav, rot, iaccel;
    };
    void OnRemoteReady();
    engine::Routine BannerAtStart();
    void TrackPresses();
    Sample Read() const;
    void KeepPrevious(const Sample& s);
    bool Moved(const Sample& s, bool onlyNonZeroPrevious) const;
    bool AnyPreviousNonZero() const;
    void MonitoringStep(float dt);
    void ArmedStep();
    void BlockedStep(float scaledDt);
    void OnCheck(bool isCorrect);
    void ReportCase();
    void ClearAfterMotion();

    static void SetBlocked(bool value);
    void SetPopupPending(bool value);
    void SetBlockedTime(kit::DateTime time);
    void SetFraudCaseId(const std::string& id);
    void SetBlocksCount(int count);
    void SetAccumulatedNoMotionTime(float seconds);
    static kit::DateTime Now();

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isEnableController;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<float>> _detectionTime;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isBlockClicker;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<float>> _blockCooldownTime;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<int>> _maxFalseEventCountForSameId;

    bool _isBlockerEnabled = false;
    bool _isEnabled = false;
    float _timer = 0;
    float _timerNoInput = 0;
    float _timerNoInputPrev = 0;
    bool _isInput = false;
    float _timeSinceLastSave = 0;
    bool _isSuspicious = false;
    bool _isSkipByFocus = false;
    std::vector<engine::Vector2> _inputs;
    Sample _prev;
    FraudCheckerPopup* _popup = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace gates

/*
 * Runs a per-frame state machine that Tick drives: MonitoringStep looks for presses without
 * motion, ArmedStep holds a check ready, and BlockedStep waits out a block. The stored block flag
 * and _isBlockerEnabled choose the step, so changing either one switches state on the next tick.
 * DoCheck shows the popup and OnCheck applies the answer, while motion seen in the armed or
 * blocked step clears the state without an answer. The steps share _timer, _prev and the press
 * timers. Setup has to come before StartService, because the remote values it creates are used
 * later without null checks.
 */
#include "gates/FraudDetectorController.h"

#include "engine/device/WallClock.h"
#include "engine/ui/UiSystem.h"
#include "gates/FraudCheckerPopup.h"
#include "gates/GateLinks.h"
#include "kit/log/ZeoLogger.h"
#include "kit/prefs/PlayerPrefsManager.h"
#include "sdk/firebase/Firebase.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace gates {

namespace {

const char* const LogPrefix = "FraudDetectorController: ";
const char* const KeyBlocked = "isClBlock";
const char* const KeyBlockedTime = "ClBlockDT";
const char* const KeyNoMotion = "AccumNoMotionTime";
const char* const KeyPopupPending = "PopupPending";
const char* const KeyCaseId = "FraudCaseId";
const char* const KeyBlocksCount = "ClBCounter";

float Length(const engine::MotionVector& a, const engine::MotionVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The engine's vector equality: a squared length below 1e-10 is zero.
bool IsZero(const engine::MotionVector& v) {
    // Works on the squared length, so no root is needed; the limit matches a length of 0.00001.
    return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f;
}

// Builds a random version 4 UUID as lower-case hex. The text is 32 digits and 4 hyphens, so the
// buffer holds 37 with the terminator. The masks keep the random low bits: b[6] = 0xAB becomes
// 0x4B, and b[8] = 0xFF becomes 0xBF.
std::string NewCaseId() {
    static std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(random));
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

} // namespace

// ---- persisted state

bool FraudDetectorController::IsBlocked() {
    // Tick asks for this flag on each enabled frame. It is read and written through the cached
    // prefs class, unlike the other keys here, so keep both accessors on the same class.
    return kit::PlayerPrefsManagerCached::GetBool(KeyBlocked, false);
}
void FraudDetectorController::SetBlocked(bool value) {
    kit::PlayerPrefsManagerCached::SetBool(KeyBlocked, value);
}
bool FraudDetectorController::IsPopupPending() const {
    return kit::PlayerPrefsManager::GetBool(KeyPopupPending, false);
}
void FraudDetectorController::SetPopupPending(bool value) {
    kit::PlayerPrefsManager::SetBool(KeyPopupPending, value);
}
kit::DateTime FraudDetectorController::BlockedTime() const {
    // With no stored time the result is MinValue, which makes BlockedStep see a cooldown that
    // ended long ago.
    return kit::PlayerPrefsManager::GetDateTime(KeyBlockedTime, kit::DateTime::MinValue());
}
void FraudDetectorController::SetBlockedTime(kit::DateTime time) {
    kit::PlayerPrefsManager::SetDateTime(KeyBlockedTime, time);
}
std::string FraudDetectorController::FraudCaseId() const {
    return kit::PlayerPrefsManager::GetString(KeyCaseId, "");
}
void FraudDetectorController::SetFraudCaseId(const std::string& id) {
    kit::PlayerPrefsManager::SetString(KeyCaseId, id);
}
int FraudDetectorController::BlocksCount() const {
    return kit::PlayerPrefsManager::GetInt(KeyBlocksCount, 0);
}
void FraudDetectorController::SetBlocksCount(int count) {
    kit::PlayerPrefsManager::SetInt(KeyBlocksCount, count);
}
float FraudDetectorController::AccumulatedNoMotionTime() const {
    return kit::PlayerPrefsManager::GetFloat(KeyNoMotion, 0);
}
void FraudDetectorController::SetAccumulatedNoMotionTime(float seconds) {
    kit::PlayerPrefsManager::SetFloat(KeyNoMotion, seconds);
}

kit::DateTime FraudDetectorController::Now() {
    using namespace std::chrono;
    // Converts the time since the epoch to whole ticks, dropping any fraction, then shifts it to
    // the DateTime origin: one second after the Unix epoch gives UnixEpochTicks + TicksPerSecond.
    auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, kit::DateTime::TicksPerSecond>>>(
        engine::WallClock::UtcNow().time_since_epoch());
    return kit::DateTime::FromTicks(kit::DateTime::UnixEpochTicks + ticks.count(), kit::DateTimeKind::Utc);
}

float FraudDetectorController::DetectionTimeSeconds() {
    // The fallback covers calls made before Setup and repeats the default given there; change both
    // together.
    return _detectionTime ? _detectionTime->Value() : 18.0f;
}
float FraudDetectorController::BlockCooldownTimeSeconds() {
    return _blockCooldownTime ? _blockCooldownTime->Value() : 210.0f;
}
FraudCheckerPopup* FraudDetectorController::Popup() const {
    return _popup;
}

void FraudDetectorController::LogCaseEvent(const std::string& name,
                                           std::vector<std::pair<std::string, std::int64_t>> ints) {
    // Being static, this reads the id straight from the prefs and also works without an instance.
    // A placeholder replaces an empty id, so the event carries the parameter in either case.
    std::string caseId = kit::PlayerPrefsManager::GetString(KeyCaseId, "");
    if (caseId.empty()) caseId = "unknown_case_id";
    std::vector<sdk::firebase::Parameter> parameters{{"fraud_case_id", caseId}};
    for (auto& [key, value] : ints) parameters.push_back({key, value});
    sdk::firebase::Firebase::Get().Analytics().LogEvent(name, parameters);
}

// ---- service hooks

void FraudDetectorController::Setup() {
    _inputs.clear();
    _isEnableController = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("automation_prevention_enabled", true);
    _detectionTime = std::make_unique<kit::FirebaseRemoteCachedValue<float>>("automation_detection_time", 18.0f);
    _isBlockClicker = std::make_unique<kit::FirebaseRemoteCachedValue<bool>>("autoclicker_block", true);
    _blockCooldownTime = std::make_unique<kit::FirebaseRemoteCachedValue<float>>("autoclicker_block_cooldown", 210.0f);
    // A negative value means no limit on the logged wrong answers; see OnCheck.
    _maxFalseEventCountForSameId =
        std::make_unique<kit::FirebaseRemoteCachedValue<int>>("max_false_events_count_for_same_id", -1);
}

void FraudDetectorController::StartService() {
    // Without a current engine _popup stays null, and DoCheck then answers true at once.
    if (engine::Engine* engine = engine::Engine::Current()) {
        // The template must exist before Load asks for the popup; one the app registered itself is
        // kept.
        if (!engine->GetTemplates().Has("FraudCheckerPopup")) FraudCheckerPopup::RegisterTemplate(*engine);
        _popup = FraudCheckerPopup::Load(true);
    }
    _timer = AccumulatedNoMotionTime();
    // The config callback may run after this service is gone. It holds only a weak pointer and
    // tests the flag that OnDispose clears before it touches this.
    std::weak_ptr<bool> alive = _alive;
    kit::FirebaseRemoteConfigController::ExecuteWhenInited([this, alive] {
        if (auto a = alive.lock(); a && *a) OnRemoteReady();
    });
    if (IsBlocked()) StartRoutine(BannerAtStart());
}

void FraudDetectorController::OnDispose() {
    *_alive = false;
}

void FraudDetectorController::OnRemoteReady() {
    // A stored block keeps the detector running even when the remote switch is off, since
    // otherwise no tick would lift that block.
    if (!_isEnableController->Value() && !IsBlocked()) return;
    _isEnabled = true;
    engine::MotionSensors::SetGyroEnabled(true);
    engine::MotionSensors::SetGyroUpdateInterval(1.0f);
    if (IsPopupPending()) {
        // Must be set before DoCheck, which answers true without showing the popup while nothing
        // is armed.
        _isBlockerEnabled = true;
        DoCheck([](bool passed) {
            kit::ZeoLogger::Log(std::string(LogPrefix) + "pending check: " + (passed ? "passed" : "failed"));
        });
    }
}

engine::Routine FraudDetectorController::BannerAtStart() {
    co_await engine::WaitSeconds(0.2);
    while (!GateLinks::IsAdsInitialized()) co_await engine::WaitSeconds(0.2);
    co_await engine::WaitSeconds(0.2);
    // The block may have been lifted while this routine waited for the ads, so the flag is read
    // again.
    if (IsBlocked())
        GateLinks::HideBanner();
    else
        GateLinks::ShowBanner("", "", true);
}

void FraudDetectorController::OnFocusChanged(bool hasFocus) {
    if (hasFocus) _isSkipByFocus = true;
}

void FraudDetectorController::Tick() {
    if (!_isEnabled) return;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    const float dt = static_cast<float>(engine->GetClock().UnscaledDeltaTime());
    // Drops the first long frame after focus returns, so time spent in the background does not
    // count as time without motion. A frame of 30 s would otherwise lift _timer past the default
    // 18 s in one step. Frames of 0.1 s or less are handled normally and leave the flag set.
    if (_isSkipByFocus && dt > 0.1f) {
        _isSkipByFocus = false;
        return;
    }
    // The block flag wins over an armed check. BlockedStep gets the engine's DeltaTime() instead
    // of the unscaled time, but only for pacing its polls; the cooldown itself is measured by the
    // wall clock.
    if (!IsBlocked() && !_isBlockerEnabled)
        MonitoringStep(dt);
    else if (!IsBlocked())
        ArmedStep();
    else
        BlockedStep(static_cast<float>(engine->DeltaTime()));
}

// Turns the held state into single presses: the position is stored when a press begins, the timers
// shift when it ends. A second finger put down during a press adds nothing. _timerNoInput runs
// from release to release, so releases at 0, 3 and 5 s leave _timerNoInputPrev at 2.
void FraudDetectorController::TrackPresses() {
    engine::Engine* engine = engine::Engine::Current();
    const engine::Input& input = engine::UiSystem::Of(*engine).GetInput();
    if (input.GetMouseButton(0) || input.TouchCount() > 0) {
        if (!_isInput) {
            _inputs.push_back(input.MousePosition());
            // Keeps the three newest positions, oldest first.
            if (_inputs.size() > 3) _inputs.erase(_inputs.begin());
            _isInput = true;
        }
    } else if (_isInput) {
        _isInput = false;
        _timerNoInputPrev = _timerNoInput;
        _timerNoInput = 0;
    }
}

FraudDetectorController::Sample FraudDetectorController::Read() const {
    return {engine::MotionSensors::UserAcceleration(), engine::MotionSensors::Gravity(),
            engine::MotionSensors::RotationRate(), engine::MotionSensors::Acceleration()};
}

void FraudDetectorController::KeepPrevious(const Sample& s) {
    _prev = s;
}

// One non-zero vector is enough. ArmedStep needs this because a step from an all-zero sample to a
// real one, such as gravity from 0 to 1, would pass for movement and cancel the check.
bool FraudDetectorController::AnyPreviousNonZero() const {
    return !IsZero(_prev.accel) || !IsZero(_prev.grav) || !IsZero(_prev.rot) || !IsZero(_prev.iaccel);
}

// One vector changing by more than its threshold is enough. Gravity going from (0, 0, -1) to
// (0.08, 0, -1) counts, as 0.08 is over 0.06, while the same change in accel stays under 0.12.
// With onlyNonZeroPrevious, each vector whose previous value was zero is left out by itself. The
// comparison is with the last kept sample, so slow drift does not add up.
bool FraudDetectorController::Moved(const Sample& s, bool onlyNonZeroPrevious) const {
    auto moved = [onlyNonZeroPrevious](const engine::MotionVector& now, const engine::MotionVector& prev,
                                       float threshold) {
        if (onlyNonZeroPrevious && IsZero(prev)) return false;
        return Length(now, prev) > threshold;
    };
    return moved(s.accel, _prev.accel, threshold_accel) || moved(s.grav, _prev.grav, threshold_grav) ||
           moved(s.rot, _prev.rot, threshold_rot) || moved(s.iaccel, _prev.iaccel, threshold_iaccel);
}

void FraudDetectorController::MonitoringStep(float dt) {
    _timerNoInput += dt;
    TrackPresses();
    const Sample s = Read();
    _timer += dt;
    _timeSinceLastSave += dt;
    // Saves about once per SAVE_INTERVAL instead of on each frame.
    if (_timeSinceLastSave >= SAVE_INTERVAL) {
        SetAccumulatedNoMotionTime(_timer);
        _timeSinceLastSave = 0;
    }
    // Comes before the detection test, so a frame with motion can never arm the check.
    if (Moved(s, false)) {
        _timer = 0;
        SetAccumulatedNoMotionTime(0);
        _timeSinceLastSave = 0;
        _isSuspicious = false;
    }
    if (_timer > DetectionTimeSeconds()) {
        // Both the running gap and the one before it must be at most 4 s. Releases every 3 s pass;
        // a single pause of 6 s fails until two short gaps have followed.
        if (_timerNoInput <= TIME_DETECTION_INPUT && _timerNoInputPrev <= TIME_DETECTION_INPUT) {
            // Arms once per suspicion; the flag stays set until motion, a right answer or the end
            // of a block resets it.
            if (!_isSuspicious) {
                kit::ZeoLogger::Log(std::string(LogPrefix) + "regular presses without motion: check armed");
                // Wrong answers are counted afresh for each newly armed check.
                SetBlocksCount(0);
                _isBlockerEnabled = true;
                SetPopupPending(true);
                SetBlocked(false);
            }
            _isSuspicious = true;
        } else {
            // Steps back by one input window instead of starting over: with the default limit,
            // 18.02 s becomes 14.02 s, and the rhythm is judged again about 4 s later.
            _timer -= TIME_DETECTION_INPUT;
        }
    }
    // Must come last, since Moved compares against the sample of the step before.
    KeepPrevious(s);
}

void FraudDetectorController::ClearAfterMotion() {
    _timer = 0;
    SetAccumulatedNoMotionTime(0);
    _isBlockerEnabled = false;
    SetPopupPending(false);
    _isSuspicious = false;
    SetBlocked(false);
    // With the id emptied, ReportCase creates a new one for the next check.
    SetFraudCaseId("");
}

void FraudDetectorController::ArmedStep() {
    // Presses are still recorded here, so Inputs() stays current until the popup opens.
    TrackPresses();
    const Sample s = Read();
    if (AnyPreviousNonZero() && Moved(s, false)) {
        ClearAfterMotion();
        if (_popup) _popup->Hide(true);
        GateLinks::ShowBanner("", "", true);
    }
    KeepPrevious(s);
}

void FraudDetectorController::BlockedStep(float scaledDt) {
    // While the popup shows, the block time moves along with the clock, so the cooldown counts
    // from the moment it closes.
    if (_popup && _popup->IsVisible()) {
        SetBlockedTime(Now());
        return;
    }
    const Sample s = Read();
    // Zero vectors in the previous sample are ignored, so the first reading after a restart does
    // not lift the block.
    if (Moved(s, true)) {
        SetBlocked(false);
        _isBlockerEnabled = false;
        SetPopupPending(false);
        _isSuspicious = false;
        _timer = 0;
        _timerNoInput = 0;
        SetAccumulatedNoMotionTime(0);
        SetFraudCaseId("");
        GateLinks::ShowBanner("", "", true);
        KeepPrevious(s);
        return;
    }
    KeepPrevious(s);
    // In this state _timer only paces the cooldown test to about once a second.
    _timer += scaledDt;
    if (_timer > 1) {
        _timer = 0;
        const double since = (Now().Ticks - BlockedTime().Ticks) / static_cast<double>(kit::DateTime::TicksPerSecond);
        // With the default 210 s, a block set at 12:00:00 ends at the first poll after 12:03:30.
        if (since > BlockCooldownTimeSeconds()) {
            SetBlocked(false);
            _isSuspicious = false;
            _timerNoInput = 0;
            _timer = 0;
            SetAccumulatedNoMotionTime(0);
            // The end of the cooldown does not clear the player; it arms a new check. This has to
            // precede DoCheck, or the check would pass unseen.
            _isBlockerEnabled = true;
            SetPopupPending(true);
            DoCheck([](bool passed) {
                kit::ZeoLogger::Log(std::string(LogPrefix) + "check after cooldown: " + (passed ? "passed" : "failed"));
            });
            if (!_isEnableController->Value()) _isEnabled = false;
        }
    }
}

// ---- the check

void FraudDetectorController::DoCheck(std::function<void(bool)> callback) {
    // If any of these conditions fails, the caller gets true at once. That includes the time of a
    // block, when the check is disarmed, so callers have to ask IsBlocked separately.
    if (_isEnableController && _isEnableController->Value() && _isBlockerEnabled && _popup) {
        // Read before the popup's DoCheck shows the panel, so a request that replaces a waiting
        // one does not report the case again.
        const bool wasVisible = _popup->IsVisible();
        std::weak_ptr<bool> alive = _alive;
        _popup->DoCheck([this, alive, callback = std::move(callback)](bool isCorrect) {
            // The caller's callback runs before OnCheck, so inside it IsBlocked does not yet
            // reflect this answer. The service is tested afterwards because the callback may have
            // disposed of it.
            if (callback) callback(isCorrect);
            if (auto a = alive.lock(); a && *a) OnCheck(isCorrect);
        });
        if (!wasVisible) ReportCase();
        return;
    }
    if (callback) callback(true);
}

void FraudDetectorController::ReportCase() {
    // An id still stored is reused, which ties repeated checks of one case together. It must be
    // stored before the event is logged, as LogCaseEvent reads it from the prefs.
    if (FraudCaseId().empty()) SetFraudCaseId(NewCaseId());
    LogCaseEvent("automation_check_triggered", {});
    _isBlockerEnabled = true;
    SetPopupPending(true);
    SetBlocked(false);
}

void FraudDetectorController::OnCheck(bool isCorrect) {
    _timerNoInput = 0;
    _timer = 0;
    if (isCorrect) {
        _isBlockerEnabled = false;
        SetPopupPending(false);
        _isSuspicious = false;
        SetAccumulatedNoMotionTime(0);
        if (!IsBlocked()) SetFraudCaseId("");
        GateLinks::ShowBanner("", "", true);
        return;
    }
    const int count = BlocksCount() + 1;
    SetBlocksCount(count);
    const int limit = _maxFalseEventCountForSameId->Value();
    // A limit of 3 logs wrong answers 1 and 2, -1 logs them all, and 0 logs none. Counting goes on
    // either way.
    if (limit < 0 || count < limit) LogCaseEvent("automation_blocker_false_input", {{"misclick_count", count}});
    // A wrong answer during a block only restarts its cooldown. If blocking is switched off
    // remotely, neither branch runs and the check stays armed for the next DoCheck.
    if (IsBlocked()) {
        SetBlockedTime(Now());
    } else if (_isBlockClicker->Value()) {
        kit::ZeoLogger::Log(std::string(LogPrefix) + "wrong answer: player blocked");
        SetBlocked(true);
        // The block flag takes over from here, and BlockedStep arms the check again after the
        // cooldown.
        _isBlockerEnabled = false;
        SetPopupPending(false);
        SetBlockedTime(Now());
        GateLinks::HideBanner();
    }
}

} // namespace gates

#pragma once

// The in-game debug tools. A hidden tap gesture on a button opens the cheat panel when cheats are
// allowed; a development-mode gate decides from remote configuration and the player's identifiers
// whether this player gets the tools; the panel's views hand their texts to events bound to labels.
// The panel only shows: it changes nothing in the game. Testers are named in "debug_enabled_user_ids"
// by the SHA-256 of an identifier (lower-case hex), never by the identifier itself. The debug text
// copied to the clipboard leaves out the push token and the advertising id.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/shared_assets/SharedAssets.h"
#include "engine/ui/Ui.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace norrel {

// Ten taps, each at most 1.5 s (game time) after the one before, open the panel.
class CheatTapDetector : public engine::Component {
public:
    CheatTapDetector(engine::GameEvent* openCheatPanel_ = nullptr, engine::BoolVariable* isCheatsAllowed_ = nullptr)
        : openCheatPanel(openCheatPanel_), isCheatsAllowed(isCheatsAllowed_) {}

    int requiredTaps = 10;
    float tapThreshold = 1.5f;
    engine::GameEvent* openCheatPanel = nullptr;
    engine::BoolVariable* isCheatsAllowed = nullptr;

    void OnTap();
    void ActivateCheat();
    int TapCount() const { return tapCount; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int tapCount = 0;
    float lastTapTime = 0;
    engine::ObjectRef<engine::Button> button;
    engine::CallbackId _click;
};

// The SHA-256 of an identifier as it is written in "debug_enabled_user_ids".
std::string DebugIdHash(const std::string& identifier);

class DevelopmentModeChecker : public engine::Component {
public:
    engine::Event<bool> onDevelopmentModeDetected{"DevelopmentModeChecker.onDevelopmentModeDetected"};

    void ValidateState();
    bool IsAllowedForDebugUser();

protected:
    void OnEnable() override;
    void Start() override;

private:
    kit::FirebaseRemoteCachedValue<bool> debugEnabled{"debug_enabled", false};
    kit::FirebaseRemoteCachedValue<std::string> debugToolsEnabled{"debug_enabled_user_ids", ""};
};

// Puts its target into the non-development state at start.
class DevModeToggle : public engine::Component {
public:
    engine::ObjectRef<engine::GameObject> targetObject;
    bool enableInDevMode = true;

protected:
    void Start() override;
};

class CheatPanel : public engine::Component {
public:
    engine::Event<const std::string&> onDebugInfoContentChanged{"CheatPanel.onDebugInfoContentChanged"};

    void ValidateDebugInfo();
    // The text as built at the last ValidateDebugInfo, without the push token and the advertising id.
    void CopyDebugInfoToClipboard();
    const std::string& DebugInfo() const { return debugInfo; }

protected:
    void OnEnable() override { ValidateDebugInfo(); }

private:
    std::string debugInfo;
    std::string _shareableInfo;
};

class CheatUserIds : public engine::Component {
public:
    engine::Event<const std::string&> onIdfvUpdated{"CheatUserIds.onIdfvUpdated"};
    engine::Event<const std::string&> onIdfaUpdated{"CheatUserIds.onIdfaUpdated"};
    engine::Event<const std::string&> onUserIdUpdated{"CheatUserIds.onUserIdUpdated"};
    engine::Event<const std::string&> onAdidUpdated{"CheatUserIds.onAdidUpdated"};

    void ValidateDebugInfo();
    void CopyUserId();
    void CopyIdfv();
    void CopyIdfa();
    void CopyAdid() {}

protected:
    void OnEnable() override { ValidateDebugInfo(); }
};

class RemoteConfigReportProvider : public engine::Component {
public:
    engine::Event<const std::string&> onPrint{"RemoteConfigReportProvider.onPrint"};

    void ValidateView() { onPrint.Raise(BuildMessage()); }
    void CopyToClipboard();
    static std::string BuildMessage();

protected:
    void OnEnable() override { ValidateView(); }
};

class PerformanceMonitor : public engine::Component {
public:
    // Bytes of the heap in use. Empty: the allocator's own count.
    using MemoryProbe = std::function<double()>;
    explicit PerformanceMonitor(MemoryProbe memory = {}) : _memory(std::move(memory)) {}

    float updateInterval = 1;
    engine::Event<const std::string&> onPerformanceUpdated{"PerformanceMonitor.onPerformanceUpdated"};

    static std::string Format(double framesPerSecond, double megabytes);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine Measuring();
    double HeapBytes() const;

    MemoryProbe _memory;
    int frames = 0;
    float timeElapsed = 0;
    engine::RoutineHandle _routine;
};

class CheatConsole : public engine::Component {
public:
    engine::Event<const std::string&> onConsoleContentChanged{"CheatConsole.onConsoleContentChanged"};
    void CopyToClipboard() {}

protected:
    void OnEnable() override { onConsoleContentChanged.Raise(_logStr); }
    void FixedUpdate() override { onConsoleContentChanged.Raise(_logStr); }

private:
    std::string _logStr;
};

class WebAppLocationChecker : public engine::Component {
public:
    void CheckLocation() {}
    void CheckLocationDebug();
};

} // namespace norrel

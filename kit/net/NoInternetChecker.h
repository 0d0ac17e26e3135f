#pragma once

// The connectivity checker: tests real connectivity with a short list of probes (HTTP first, then
// pings), keeps the result in HasConnection and shows or hides the full-screen no-internet panel.
// It tests when it starts and then every 5 s of real time while it finds no connection; a failed
// score request takes the device for offline (once per run) and a successful one hides the panel.
// The probe targets are settings; none of the defaults leaves the loopback: they are the platform
// sandbox's address and port. Main thread only.

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/LoadableGameobject.h"
#include "kit/utils/UIRotate.h"
#include "kit/startup/SingletonMonoless.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct NoInternetCheckerSettings : SerializableSettings<NoInternetCheckerSettings> {
    static constexpr const char* kConfigMember = "noInternetCheckerSettings";
    // In order: two endpoints answering 204 to a HEAD request, then a page answering a GET
    // ("/cdn-cgi/trace" in its path makes the probe a GET).
    std::vector<std::string> httpProbeUrls{"http://127.0.0.1:8080/generate_204", "http://[::1]:8080/generate_204",
                                           "http://127.0.0.1:8080/cdn-cgi/trace"};
    // Ping targets, in order (numeric addresses), and the TCP port a ping connects to. A development
    // run aims both lists at the platform sandbox, so a stopped sandbox reads as offline.
    std::vector<std::string> icmpHosts{"127.0.0.1", "::1"};
    int pingPort = 8080;
};
TX_JSON_RECORD(NoInternetCheckerSettings, httpProbeUrls, icmpHosts, pingPort)

// The full-screen panel, loaded from its template "NoInternetPopup" (built in code when the app has
// registered none) and kept across scene loads.
class NoInternetPopup : public LoadableGameobject<NoInternetPopup> {
public:
    engine::CanvasGroup* _panel = nullptr;
    engine::Button* _retryButton = nullptr;
    UIRotate* _uIRotateIcon = nullptr;
    float animTime = 0.5f;

    void Show(std::function<void()> callbackOnComplete);
    void Hide(bool forced);
    void Retry();
    engine::GameObject* Panel() const { return _panel ? &_panel->GetGameObject() : nullptr; }
    bool IsVisible() const;

    // The code-built template: a canvas over everything with the panel, a message, the retry
    // button and the spinner.
    static void RegisterTemplate(engine::Engine& engine);

protected:
    void OnDestroy() override;

private:
    engine::Routine Fade(float from, float to, bool hideAtEnd);
    void StopFade();

    engine::RoutineHandle currentAnimation;
    std::function<void()> callbackOnComplete = [] {};
};

class NoInternetChecker : public SingletonMonoless<NoInternetChecker> {
public:
    static constexpr float CHECK_INTERVAL = 5;
    static constexpr float FAILURE_INTERVAL = 2;

    static std::vector<std::string> IcmpHosts() { return NoInternetCheckerSettings::i().icmpHosts; }
    static std::vector<std::string> HttpProbeUrls() { return NoInternetCheckerSettings::i().httpProbeUrls; }
    static int PingPort() { return NoInternetCheckerSettings::i().pingPort; }

    bool HasConnection() const { return _hasConnection; }
    bool IsChecking() const { return _isChecking; }
    bool IsLooping() const { return _isLooping; }
    NoInternetPopup* PanelPopup() const { return _noInternetPanel.Get(); }

    // Starts one test unless one is running.
    void CheckInternet();
    void HideOnScoreRequestSuccess();
    void ShowOnScoreRequestFailed();

    // The score sender's success and failure events, which the checker follows from its start hook
    // on (the platform client's score sender hands them over when it is created).
    static void SetScoreRequestEvents(engine::Event<>* success, engine::Event<>* failure);

protected:
    void StartService() override;
    void OnDispose() override;

private:
    void SetConnectionStatus(bool isOnline, const std::string& reason);
    engine::Routine CheckInternetOnce();
    engine::Routine CheckUntilOnlineLoop();

    static inline engine::Event<>* _scoreSuccess = nullptr;
    static inline engine::Event<>* _scoreFailure = nullptr;

    engine::ObjectRef<NoInternetPopup> _noInternetPanel;
    bool _hasShownScorePopupThisSession = false;
    bool _hasConnection = false;
    bool _isChecking = false;
    bool _isLooping = false;
    engine::CallbackId _successHandler, _failureHandler;
    engine::Event<>* _subscribedSuccess = nullptr;
    engine::Event<>* _subscribedFailure = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kit

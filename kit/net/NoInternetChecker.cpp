/*
 * Decides whether the device is online and drives the full-screen panel that says so. A test first
 * asks for the reachability flag, then tries the HTTP targets and then the pings in order, and
 * stops at the first success; the verdict goes through SetConnectionStatus, which stores it and
 * shows or hides the panel. A loop repeats the test until one succeeds, the Retry button asks for
 * a single extra one, and score request events set the state directly without a probe. The tests
 * are routines that wait across frames, so they share the flags _isChecking and _isLooping against
 * double runs and _alive against running on after disposal.
 */
#include "kit/net/NoInternetChecker.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Ping.h"
#include "engine/net/Reachability.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "kit/startup/Coroutines.h"

#include <algorithm>
#include <memory>

namespace kit {
namespace {

void Console(const std::string& line) {
    engine::Log::Info(line);
}

// Seconds on the engine's real-time clock, used to time both the fade and the ping's limit; 0 when
// there is no current engine.
double RealNow() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->RealTime() : 0.0;
}

} // namespace

// ---- NoInternetPopup ----

void NoInternetPopup::RegisterTemplate(engine::Engine& engine) {
    // The lambda builds the whole tree under the root it is given and fills in the popup's
    // pointers. It holds the engine by reference, so the engine has to outlive the registration.
    engine.GetTemplates().Register("NoInternetPopup", [&engine](engine::GameObject& root) {
        auto* canvas = root.AddComponent<engine::Canvas>();
        canvas->sortingOrder = 1000; // over every screen of the game
        auto* scaler = root.AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        auto* popup = root.AddComponent<NoInternetPopup>();
        engine::UiBuilder nodes(engine);

        // The panel is a child of the root so that it can be switched off by itself: Show and Hide
        // toggle the panel, while the popup component that hosts the fade sits on the root. The
        // CanvasGroup on the panel gives the fade one alpha for the message, button and spinner
        // together.
        engine::GameObject* panel = nodes.Node("Panel", &root).Fill();
        panel->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.85f});
        popup->_panel = panel->AddComponent<engine::CanvasGroup>();

        engine::GameObject* message = nodes.Node("Message", panel).Centered({900, 200}, {0, 200});
        auto* text = message->AddComponent<engine::Text>();
        text->SetText("No internet connection.\nPlease check your network.");
        text->SetFontSize(48);
        text->SetAlignment(engine::TextAnchor::MiddleCenter);

        engine::GameObject* button = nodes.Node("RetryButton", panel).Centered({420, 140}, {0, -100});
        button->AddComponent<engine::Image>()->SetColor({0.2f, 0.6f, 0.3f, 1});
        popup->_retryButton = button->AddComponent<engine::Button>();
        // The raw pointer is enough because the button is part of the tree under the popup's own
        // root.
        popup->_retryButton->onClick.Add([popup] { popup->Retry(); });
        engine::GameObject* label = nodes.Node("Label", button).Fill();
        auto* labelText = label->AddComponent<engine::Text>();
        labelText->SetText("Retry");
        labelText->SetFontSize(44);
        labelText->SetAlignment(engine::TextAnchor::MiddleCenter);

        engine::GameObject* spinner = nodes.Node("Spinner", panel).Centered({96, 96}, {0, -300});
        spinner->AddComponent<engine::Image>()->SetColor({1, 1, 1, 0.9f});
        popup->_uIRotateIcon = spinner->AddComponent<UIRotate>();
        popup->_uIRotateIcon->rect = engine::RectTransform::Of(spinner);
        spinner->SetActive(false);

        // The template starts hidden, which IsVisible reads as false, so the first Show goes
        // through its full path.
        panel->SetActive(false);
    });
}

// Stays true during a fade-out, because the panel is only deactivated when that fade ends.
bool NoInternetPopup::IsVisible() const {
    return _panel && _panel->GetGameObject().ActiveSelf();
}

// Stops a running fade and clears its handle. A fade-out stopped here never reaches its end, so it
// neither deactivates the panel nor runs the callback; the caller sets the state it wants next.
void NoInternetPopup::StopFade() {
    if (currentAnimation) GetEngine().StopRoutine(currentAnimation);
    currentAnimation = {};
}

// Resets the button and the spinner before testing for visibility, since this is also how a failed
// retry ends: the panel is already up, and without the reset the button would stay disabled and
// the spinner would keep showing.
void NoInternetPopup::Show(std::function<void()> callback) {
    if (_retryButton) _retryButton->SetInteractable(true);
    if (_uIRotateIcon) {
        _uIRotateIcon->GetGameObject().SetActive(false);
        if (_uIRotateIcon->rect) _uIRotateIcon->rect->SetLocalRotation(0);
    }
    if (IsVisible() || !_panel) return;
    // An empty function is replaced by one that does nothing, so the stored callback can be
    // called.
    callbackOnComplete = callback ? std::move(callback) : [] {};
    StopFade();
    GetGameObject().SetActive(true);
    // Alpha goes to 0 before the panel is activated, so it cannot appear for a moment at the alpha
    // left from the last time.
    _panel->alpha = 0;
    _panel->GetGameObject().SetActive(true);
    currentAnimation = GetEngine().StartRoutine(Fade(0, 1, false), this);
}

// Forced hiding takes effect at once and does not run the stored callback; only a completed
// fade-out runs it. The checker uses the forced form.
void NoInternetPopup::Hide(bool forced) {
    if (!_panel) return;
    if (forced) {
        StopFade();
        _panel->alpha = 0;
        _panel->GetGameObject().SetActive(false);
        return;
    }
    StopFade();
    _panel->alpha = 1;
    currentAnimation = GetEngine().StartRoutine(Fade(1, 0, true), this);
}

// Moves alpha in a straight line over animTime seconds of real time. With the default 0.5 s, after
// 0.2 s t is 0.4, so a fade from 0 to 1 stands at 0.4 and one from 1 to 0 at 0.6.
engine::Routine NoInternetPopup::Fade(float from, float to, bool hideAtEnd) {
    const double start = RealNow();
    while (RealNow() - start < animTime) {
        const float t = std::clamp(static_cast<float>((RealNow() - start) / animTime), 0.0f, 1.0f);
        _panel->alpha = from + (to - from) * t;
        co_await engine::NextFrame();
    }
    // The loop can end before t reaches 1, so the exact end value is set here. The handle is
    // cleared before the callback runs, so a StopFade called from the callback does not try to
    // stop the routine that is calling it.
    _panel->alpha = to;
    currentAnimation = {};
    if (hideAtEnd) {
        // Moved out and replaced before the call, so one Show's callback runs at most once. The
        // panel is still active while it runs.
        auto callback = std::move(callbackOnComplete);
        callbackOnComplete = [] {};
        if (callback) callback();
        _panel->GetGameObject().SetActive(false);
    }
}

// Locks the button and shows the spinner until a verdict arrives. If a test is already running,
// CheckInternet starts no second one, and the running test's verdict settles the panel: offline
// resets the controls through Show, online hides the panel.
void NoInternetPopup::Retry() {
    if (_retryButton) _retryButton->SetInteractable(false);
    if (_uIRotateIcon) _uIRotateIcon->GetGameObject().SetActive(true);
    if (NoInternetChecker* checker = NoInternetChecker::Instance()) checker->CheckInternet();
}

// The fade writes to _panel on every frame, so it must not go on after the popup is destroyed.
void NoInternetPopup::OnDestroy() {
    StopFade();
}

// ---- NoInternetChecker ----

void NoInternetChecker::SetScoreRequestEvents(engine::Event<>* success, engine::Event<>* failure) {
    // Only stores the pointers; StartService does the subscribing, so events handed over later are
    // not followed by a checker that has already started. The events are not owned and must live
    // until OnDispose has removed the handlers.
    _scoreSuccess = success;
    _scoreFailure = failure;
}

void NoInternetChecker::StartService() {
    // Registers the code-built template only when neither template name is taken, so an app's own
    // popup wins. This has to come before Load, which needs a template to exist.
    if (engine::Engine* engine = engine::Engine::Current();
        engine && !engine->GetTemplates().Has("NoInternetPopup") &&
        !engine->GetTemplates().Has("NoInternetPopup/NoInternetPopup"))
        NoInternetPopup::RegisterTemplate(*engine);
    _noInternetPanel = engine::ObjectRef<NoInternetPopup>(LoadableGameobject<NoInternetPopup>::Load(true));
    // The assignment inside the condition is intended: it remembers which event was subscribed to,
    // so OnDispose removes the handler from that one even if SetScoreRequestEvents has replaced
    // the static pointers since.
    if ((_subscribedSuccess = _scoreSuccess))
        _successHandler = _scoreSuccess->Add([this] { HideOnScoreRequestSuccess(); });
    if ((_subscribedFailure = _scoreFailure))
        _failureHandler = _scoreFailure->Add([this] { ShowOnScoreRequestFailed(); });
    StartRoutine(CheckUntilOnlineLoop());
}

// Clears the flag that suspended tests look at when they resume, so they end without touching the
// checker. The handlers capture this and therefore have to be removed from the events as well.
void NoInternetChecker::OnDispose() {
    *_alive = false;
    if (_subscribedSuccess) _subscribedSuccess->Remove(_successHandler);
    if (_subscribedFailure) _subscribedFailure->Remove(_failureHandler);
    _subscribedSuccess = _subscribedFailure = nullptr;
}

void NoInternetChecker::CheckInternet() {
    if (_isChecking) return;
    StartRoutine(CheckInternetOnce());
}

// A request that got through is taken as proof of a connection. The state change also ends a
// running loop the next time it tests its condition.
void NoInternetChecker::HideOnScoreRequestSuccess() {
    SetConnectionStatus(true, "[NoInternetChecker] score request succeeded");
}

// Acts once per checker and not while the panel is up. The check loop ends once a connection is
// found, so it is started again here; otherwise nothing would test for recovery and take the panel
// down.
void NoInternetChecker::ShowOnScoreRequestFailed() {
    NoInternetPopup* panel = _noInternetPanel.Get();
    if ((panel && panel->IsVisible()) || _hasShownScorePopupThisSession) return;
    SetConnectionStatus(false, "[NoInternetChecker] score request Failed");
    _hasShownScorePopupThisSession = true;
    if (!_isLooping) StartRoutine(CheckUntilOnlineLoop());
}

// Every verdict passes through here, so the stored state and the panel change together. When the
// panel no longer exists, the state is still updated and logged.
void NoInternetChecker::SetConnectionStatus(bool isOnline, const std::string& reason) {
    _hasConnection = isOnline;
    if (NoInternetPopup* panel = _noInternetPanel.Get()) {
        if (isOnline)
            panel->Hide(true);
        else
            panel->Show({});
    }
    Console("[NoInternetChecker] " + reason + " | state -> " + (isOnline ? "ONLINE" : "OFFLINE"));
}

namespace {

// What one probe found.
struct ProbeOutcome {
    engine::HttpResponse response;
    int pingMs = -1; // the ping's time, or -1 when it failed or ran out of time
};

// One HTTP probe. The request's completion may come after this routine was stopped, so it
// writes into a state it shares; the caller's outcome is only written while the routine runs.
engine::Routine RunHttpProbe(const std::string* url, ProbeOutcome* outcome) {
    struct Pending {
        bool done = false;
        engine::HttpResponse response;
    };
    // Held by both this routine and the completion lambda, so a response that arrives after the
    // routine was stopped is written to live memory and then dropped.
    auto pending = std::make_shared<Pending>();
    engine::HttpClient* client = engine::HttpClient::Shared();
    // Leaves the status at its initial value and sets an error text, so the caller logs a failed
    // probe and goes on to the next target.
    if (!client) {
        outcome->response.error = "no HTTP client";
        co_return;
    }
    engine::HttpRequest request;
    request.method =
        url->find("/cdn-cgi/trace") != std::string::npos ? engine::HttpMethod::Get : engine::HttpMethod::Head;
    request.url = *url;
    // A redirect is itself an answer (a captive portal's, say): it counts and is not chased.
    request.maxRedirects = 0;
    // FAILURE_INTERVAL is in seconds, so 2 becomes 2000 ms, for connecting and for the whole
    // request alike.
    request.connectTimeout = std::chrono::milliseconds(static_cast<int>(NoInternetChecker::FAILURE_INTERVAL * 1000));
    request.timeout = std::chrono::milliseconds(static_cast<int>(NoInternetChecker::FAILURE_INTERVAL * 1000));
    client->Send(request, [pending](engine::HttpResponse response) {
        pending->response = std::move(response);
        pending->done = true;
    });
    // The wait holds a plain pointer; the shared pointer kept in this routine keeps the state
    // alive for as long as the wait can run.
    Pending* state = pending.get();
    engine::WaitUntil answered([state] { return state->done; });
    co_await std::move(answered);
    outcome->response = std::move(pending->response);
}

// One ping, given FAILURE_INTERVAL seconds of real time.
engine::Routine RunPing(const std::string* address, ProbeOutcome* outcome) {
    const int port = NoInternetChecker::PingPort();
    if (port <= 0 || port > 65535) co_return; // no port to reach: the ping fails
    auto ping = std::make_shared<engine::Ping>(*address, static_cast<std::uint16_t>(port));
    engine::Ping* p = ping.get();
    const double start = RealNow();
    // Ends on whichever comes first, the ping's completion or the time limit.
    engine::WaitUntil pinged(
        [p, start] { return p->IsDone() || RealNow() - start >= NoInternetChecker::FAILURE_INTERVAL; });
    co_await std::move(pinged);
    // After a timeout or a failed ping pingMs keeps its -1, which the caller reads as failure.
    if (ping->IsDone() && ping->Time() >= 0) outcome->pingMs = ping->Time();
}

} // namespace

engine::Routine NoInternetChecker::CheckInternetOnce() {
    if (_isChecking) co_return;
    _isChecking = true;
    // The routine keeps its own weak reference to the flag, because after a wait the checker may
    // be gone and its members must not be read. gone() is true both when the flag was cleared and
    // when it no longer exists.
    std::weak_ptr<bool> alive = _alive;
    auto gone = [alive] {
        auto flag = alive.lock();
        return !flag || !*flag;
    };

    // Without a network every probe could only run into its timeout, so the verdict is given at
    // once.
    if (engine::GetNetworkReachability() == engine::NetworkReachability::NotReachable) {
        SetConnectionStatus(false, "[NoInternetChecker] reachability: NOT reachable");
        _isChecking = false;
        co_return;
    }

    // Everything that lives across a wait is declared at the routine's own scope and each probe
    // runs as a nested routine taking plain pointers: with the probe state scoped inside the loops,
    // g++ 12's coroutine code freed it twice (found by AddressSanitizer).
    const std::vector<std::string> urls = HttpProbeUrls();
    // The lists are local copies, so the addresses passed to the nested routines stay valid across
    // the waits even if the settings change meanwhile.
    const std::vector<std::string> hosts = IcmpHosts();
    ProbeOutcome outcome;
    for (const std::string& url : urls) {
        // Starts each probe from a blank outcome, so an earlier target's status or error cannot be
        // taken for this one's.
        outcome = ProbeOutcome{};
        co_await RunHttpProbe(&url, &outcome);
        // Has to come before any use of a member, since the checker may have been disposed during
        // the wait.
        if (gone()) co_return;
        const long status = outcome.response.status;
        // Any status from 200 to 399 means a server answered: 204 and 302 count as online, while
        // 404 or 503 moves on to the next target.
        if (outcome.response.Ok() || status == 204 || (status >= 200 && status <= 399)) {
            SetConnectionStatus(true, "[NoInternetChecker] HTTP OK: " + url + " (" + std::to_string(status) + ")");
            _isChecking = false;
            co_return;
        }
        Console("[NoInternetChecker] HTTP FAILED: " + url + " (" + std::to_string(status) + ") " +
                outcome.response.error);
    }

    // Reached only when no HTTP target answered, for networks where a plain TCP connection still
    // gets through.
    for (const std::string& address : hosts) {
        outcome = ProbeOutcome{};
        co_await RunPing(&address, &outcome);
        if (gone()) co_return;
        if (outcome.pingMs >= 0) {
            SetConnectionStatus(true, "[NoInternetChecker] PING OK: " + address + " (" +
                                          std::to_string(outcome.pingMs) + " ms)");
            _isChecking = false;
            co_return;
        }
        Console("[NoInternetChecker] PING FAILED: " + address);
    }

    SetConnectionStatus(false, "[NoInternetChecker] all probes failed — offline");
    _isChecking = false;
}

// Tests at once, then waits CHECK_INTERVAL after each failed test. The interval counts from the
// end of a test: with the default three URLs and two hosts all timing out at 2 s each, a round
// takes about 10 s plus the 5 s wait. If another test is already running, CheckInternetOnce
// returns straight away and the loop just waits for its next turn.
engine::Routine NoInternetChecker::CheckUntilOnlineLoop() {
    if (_isLooping) co_return;
    _isLooping = true;
    std::weak_ptr<bool> alive = _alive;
    while (!_hasConnection) {
        co_await CheckInternetOnce();
        // Returns without resetting _isLooping, because the member may no longer exist.
        if (auto flag = alive.lock(); !flag || !*flag) co_return;
        if (!_hasConnection) co_await engine::WaitRealSeconds(CHECK_INTERVAL);
        if (auto flag = alive.lock(); !flag || !*flag) co_return;
    }
    _isLooping = false;
}

} // namespace kit

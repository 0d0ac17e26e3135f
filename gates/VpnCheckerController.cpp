/*
 * Sends one sanity request at a time, keeps the parsed reply and turns it into the state of a
 * panel and a choice of popup. Check() is the hub: the start-up wait, a reply, a return from pause
 * and a retry all lead to it, and it either sends a request, shows a popup or does nothing. The
 * held reply is the shared state: it must be reset before Check() will send again. Delayed work
 * and callbacks go through Guarded or test the _alive flag themselves, so they do nothing once
 * their owner is disposed or destroyed.
 */
#include "gates/VpnCheckerController.h"

#include "engine/device/AppInfo.h"
#include "engine/device/UrlLauncher.h"
#include "engine/json/Json.h"
#include "gates/GateLinks.h"
#include "engine/ui/OverlayPanels.h"
#include "gates/UserConsentController.h"
#include "gates/VpnDetector.h"
#include "kit/log/ZeoLogger.h"
#include "kit/net/ZeoNetworking.h"
#include "kit/net/ZeoWebRequest.h"
#include "sdk/firebase/Firebase.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace gates {

namespace {

const char* const LogPrefix = "[VpnCheck]: ";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* TrueFalse(bool value) {
    return value ? "true" : "false";
}

// Runs the action unless its owner is gone.
template <typename F>
auto Guarded(const std::shared_ptr<bool>& alive, F action) {
    // The lambda holds only a weak pointer, so it doesn't prolong the flag's life. Both tests
    // matter: the lock fails once the owner is destroyed, while a false flag covers an owner that
    // was disposed but still exists.
    return [weak = std::weak_ptr<bool>(alive), action = std::move(action)](auto&&... args) {
        if (auto a = weak.lock(); a && *a) action(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

// ---- ServerResponseData

std::optional<ServerResponseData> ServerResponseData::Parse(const std::string& body) {
    const auto parsed = engine::ParseJson(body, "the reply");
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const nlohmann::json& json = *parsed;
    ServerResponseData data;
    // A member that is missing or not a boolean reads as false, so a reply without isValidUser
    // fails the test. The type is checked first because get<bool>() throws on other types.
    auto flag = [&json](const char* name) {
        auto it = json.find(name);
        return it != json.end() && it->is_boolean() && it->get<bool>();
    };
    data.isValidUser = flag("isValidUser");
    data.isFromAllowedCountry = flag("isFromAllowedCountry");
    data.isUsingVpn = flag("isUsingVpn");
    // The score is kept as text whichever way it arrives: the string "75" and the number 75 both
    // give 75. Other types leave it empty.
    if (auto it = json.find("fraudScore"); it != json.end()) {
        if (it->is_string())
            data.fraudScore = it->get<std::string>();
        else if (it->is_number())
            data.fraudScore = it->dump();
    }
    return data;
}

// ---- VpnCheckerRequest

VpnCheckerRequest::VpnCheckerRequest(std::function<void()> callback, std::function<void()> callbackError)
    : _callback(std::move(callback)),
      _callbackError(std::move(callbackError)),
      _sendCondition([this] { return IsCanSend(); }, 0.0f) {}

// The flag is cleared before the members go, so a queued send or a late reply can't reach a
// half-destroyed request.
VpnCheckerRequest::~VpnCheckerRequest() {
    *_alive = false;
}

// While no identifiers object exists this stays false, so a queued send keeps waiting instead of
// going out without the player's ids.
bool VpnCheckerRequest::IsCanSend() const {
    IPlayerIdentifiers* ids = GateLinks::Identifiers();
    return kit::ZeoNetworking::isInternetConnectionAvailable() && ids && ids->IsGettersDone();
}

bool VpnCheckerRequest::IsNeedToCheckByVpnStatus() const {
    return VpnDetector::IsVpnDetected() && !_lastVpnDetectStatus;
}

void VpnCheckerRequest::Send() {
    _sendCondition.InvokeOnReady(Guarded(_alive, [this] { SendRequest(); }));
}

// Identifiers are left out if their source is missing.
kit::UrlParams VpnCheckerRequest::QueryParams() {
    kit::UrlParams params{{"package", engine::AppInfo::Identifier()}, {"gameVersion", engine::AppInfo::Version()}};
    if (IPlayerIdentifiers* ids = GateLinks::Identifiers()) AddParams(params, ids->GetIdentifiers(false, true));
    AddParams(params, UserConsentController::GetConsentDataParamsDict());
    return params;
}

void VpnCheckerRequest::SendRequest() {
    const kit::UrlParams params = QueryParams();
    const std::string url = kit::UrlBuilder::Build(Endpoint, params);
    // This snapshot outlives the request: Check() picks the popup by it, and
    // IsNeedToCheckByVpnStatus() compares later detections with it.
    _isVpnDetected = _lastVpnDetectStatus = VpnDetector::IsVpnDetected();
    // The remote skip switch changes only what the server is told. With a VPN up and the switch
    // on, the "vd" header is "false", yet _isVpnDetected stays true and the analytics event can
    // still be sent.
    _vdValue = _isVpnDetected && !_isSkipVpnCheck.Value();
    // From here until _PostRequest(), Check() and TryAgainClick() return early, which prevents a
    // second request while this one is pending.
    _isRetrievingData = true;
    kit::ZeoLogger::Log(std::string(LogPrefix) + "sanity check sent");
    kit::ZeoWebRequest::Create(url, Guarded(_alive, [this](const std::string& body) { OnReply(body); }),
                               Guarded(_alive, [this] { _PostRequest(); }))
        ->SetOptions(1, TIMEOUT, true, nullptr, false)
        ->WithAuth()
        ->SetRequestHeaders({{"vd", TrueFalse(_vdValue)}})
        ->Run();
}

// Stores the reply before _PostRequest() runs, because that method chooses between success and
// error by whether DataRetrieved holds a value.
void VpnCheckerRequest::OnReply(const std::string& body) {
    // A reply that cannot be read counts as a failed request.
    DataRetrieved = ServerResponseData::Parse(body);
    if (!DataRetrieved)
        kit::ZeoLogger::LogError(std::string(LogPrefix) + "sanity reply is not readable");
    else
        SendAnalytics();
    _PostRequest();
}

void VpnCheckerRequest::_PostRequest() {
    // Must be cleared before the callbacks: the success callback leads to Check(), which returns
    // at once while a request is marked as pending, and no popup would appear.
    _isRetrievingData = false;
    if (DataRetrieved) {
        if (_callback) _callback();
    } else if (_callbackError) {
        _callbackError();
    }
}

// Reports only requests that were sent while a VPN interface was detected, and only when a
// readable reply is held.
void VpnCheckerRequest::SendAnalytics() {
    if (!_isVpnDetected || !_isSendAnalytics.Value() || !DataRetrieved) return;
    const ServerResponseData& data = *DataRetrieved;
    kit::UrlParams params{{"package", engine::AppInfo::Identifier()},
                          {"gameVersion", engine::AppInfo::Version()},
                          {"vd", TrueFalse(_vdValue)},
                          {"isValidUser", TrueFalse(data.isValidUser)},
                          {"isUsingVpn", TrueFalse(data.isUsingVpn)},
                          {"isFromAllowedCountry", TrueFalse(data.isFromAllowedCountry)},
                          {"fraudScore", Lower(data.fraudScore)}};
    // The name comes from the latest scan, which may be newer than the one made at sending; it is
    // empty if that scan found nothing.
    if (!VpnDetector::FoundVpnInterfaceName().empty())
        params.emplace_back("vpn_interface_name", VpnDetector::FoundVpnInterfaceName());
    if (IPlayerIdentifiers* ids = GateLinks::Identifiers()) AddParams(params, ids->GetIdentifiers(false, true));
    AddParams(params, UserConsentController::GetConsentDataParamsDict());
    std::vector<sdk::firebase::Parameter> parameters;
    // Parameters whose key contains "idfv" in any letter case are kept out of the event, though
    // the request itself may carry them.
    for (auto& [key, value] : params)
        if (Lower(key).find("idfv") == std::string::npos) parameters.push_back({key, value});
    // The list is captured by value, as the action may run after this method has returned.
    kit::FirebaseRemoteConfigController::ExecuteWhenInited(
        [parameters] { sdk::firebase::Firebase::Get().Analytics().LogEvent("vpn_found", parameters); });
}

// ---- VpnCheckerPopups

VpnCheckerPopups::VpnCheckerPopups(std::function<void()> tryAgainCallback)
    : _tryAgainCallback(std::move(tryAgainCallback)), _customerSupportEmail("customer_support_email", "") {}

VpnCheckerPopups::~VpnCheckerPopups() {
    *_alive = false;
}

bool VpnCheckerPopups::IsMailAddress(const std::string& text) {
    static const std::regex pattern(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}$)");
    return text.size() < 255 && std::regex_match(text, pattern);
}

std::string VpnCheckerPopups::GetMail() {
    std::string remote = _customerSupportEmail.Value();
    // For blank text find_first_not_of gives npos and everything is erased; the next line then
    // gets npos + 1, which is 0, and erases from the start of an empty string, which is valid.
    remote.erase(0, remote.find_first_not_of(" \t\r\n"));
    remote.erase(remote.find_last_not_of(" \t\r\n") + 1);
    if (IsMailAddress(remote)) return remote;
    if (!remote.empty()) kit::ZeoLogger::Log(std::string(LogPrefix) + "remote support address is not a mail address");
    const auto& settings = VpnCheckerSettings::i();
    return Lower(engine::AppInfo::CompanyName()).find("norrel") != std::string::npos ? settings.studioSupportEmail
                                                                                     : settings.publisherSupportEmail;
}

// The popup counts as showing during the half-second delay, so Check() can't open another one
// meanwhile. The flag is cleared before the callback because that leads to Check(), which would
// otherwise return early.
void VpnCheckerPopups::TryAgain() {
    kit::Coroutines::ActionDelayed(Guarded(_alive,
                                           [this] {
                                               _isShowingPopup = false;
                                               if (_tryAgainCallback) _tryAgainCallback();
                                           }),
                                   0.5);
}

void VpnCheckerPopups::Quit() {
    _isShowingPopup = false;
    if (engine::Engine* engine = engine::Engine::Current()) engine->Quit();
}

// Opens a mail draft with the player's app set id in the body, then shows the account popup again
// after 0.2 seconds, whether or not the link opened, so the player still faces the gate on coming
// back.
void VpnCheckerPopups::MailLink() {
    _isShowingPopup = false;
    IPlayerIdentifiers* ids = GateLinks::Identifiers();
    const std::string appSetId = ids ? ids->AppSetId() : "";
    const std::string link = engine::UrlLauncher::MailtoLink(GetMail(), MailSubject, "ID: " + appSetId);
    if (!engine::UrlLauncher::Open(link)) kit::ZeoLogger::LogError(std::string(LogPrefix) + "mail link not opened");
    kit::Coroutines::ActionDelayed(Guarded(_alive, [this] { ShowMessageUserNotValid(); }), 0.2);
    _isShowingPopup = false;
}

// Of the three popups only this one tests the flag itself; the other two replace the stored popup
// data whenever they are called.
void VpnCheckerPopups::ShowMessage() {
    if (_isShowingPopup) return;
    Show({"Warning",
          "In order to play this game you must disable your VPN connection",
          {{"Ok", Guarded(_alive, [this] { TryAgain(); })}},
          Guarded(_alive, [this] { Quit(); })});
}

void VpnCheckerPopups::ShowMessageUserNotValid() {
    Show({"",
          "It looks like there is something wrong with your account, please contact " + GetMail() + " ",
          {{"Contact support", Guarded(_alive, [this] { MailLink(); })}, {"Quit", Guarded(_alive, [this] { Quit(); })}},
          Guarded(_alive, [this] { Quit(); })});
}

void VpnCheckerPopups::ShowMessageTimeout() {
    Show({"",
          "Please check your internet connection and try again",
          {{"Ok", Guarded(_alive, [this] { TryAgain(); })}},
          Guarded(_alive, [this] { Quit(); })});
}

// Stores the popup first and shows it at once unless an interstitial is on screen. Calls made
// during that wait only replace the stored data, so one waiting routine is enough and the latest
// popup wins.
void VpnCheckerPopups::Show(PopupToShowData data) {
    _popupAction = std::move(data);
    if (GateLinks::IsShowingInterstitial()) {
        if (!_isWaiting) {
            _isWaiting = true;
            kit::Coroutines::StartRoutine(WaitInterstitial());
        }
        return;
    }
    ShowNow();
}

engine::Routine VpnCheckerPopups::WaitInterstitial() {
    // The weak pointer lives in the routine's own frame, so it can be tested after each wait even
    // if this object has been destroyed. No member may be touched between a wait and that test.
    std::weak_ptr<bool> alive = _alive;
    while (GateLinks::IsShowingInterstitial()) {
        co_await engine::WaitSeconds(0.3);
        if (alive.expired() || !*alive.lock()) co_return;
    }
    // An extra half second after the ad is seen to be gone. If it closes at 1.0 s, the poll at
    // about 1.2 s notices and the popup comes at about 1.7 s.
    co_await engine::WaitSeconds(0.5);
    if (alive.expired() || !*alive.lock()) co_return;
    _isWaiting = false;
    ShowNow();
}

void VpnCheckerPopups::ShowNow() {
    if (!_popupAction) return;
    kit::NativePopupsController* native = kit::NativePopupsController::Instance();
    if (!native) {
        kit::ZeoLogger::LogError(std::string(LogPrefix) + "no native popups");
        return;
    }
    const PopupToShowData& data = *_popupAction;
    native->ShowCustom(data.title, data.text, data.actions, data.actionDismiss);
    // Set only after the popup was really handed over. Without a native controller the flag stays
    // as it was, so Check() isn't blocked by a popup nobody sees.
    _isShowingPopup = true;
}

// ---- VpnCheckerPanel

void VpnCheckerPanel::Awake() {
    InitPanel();
}

void VpnCheckerPanel::InitPanel() {
    engine::Engine& engine = GetEngine();
    // Builds the overlay only if no panel is assigned yet; the canvas group is then found or added
    // in either case, since the fade depends on it.
    if (!panel) {
        panel = engine.CreateObject("CanvasVpnChecker", &GetGameObject());
        auto* canvas = panel->AddComponent<engine::Canvas>();
        // 32767, the largest signed 16-bit value, to put this canvas above others.
        canvas->sortingOrder = 0x7fff;
        auto* scaler = panel->AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        engine::NodeBuilder(engine, *panel).Fill();
        engine::GameObject* image = engine::UiBuilder(engine).Node("Image", panel).Fill();
        image->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.5f});
        auto* button = image->AddComponent<engine::Button>();
        button->transition = engine::Selectable::Transition::None;
        // The controller is looked up on each click, so the button holds no pointer that could
        // outlive it.
        button->onClick.Add([] {
            if (auto* controller = VpnCheckerController::Instance()) controller->TryAgainClick();
        });
        panel->SetActive(false);
    }
    cg = panel->GetComponent<engine::CanvasGroup>();
    if (!cg) cg = panel->AddComponent<engine::CanvasGroup>();
}

// Starts a fade only if none is running. A running one reads _targetState on every frame, so
// changing the target is enough to turn it round.
void VpnCheckerPanel::SetPanelState() {
    _targetState = VpnCheckerController::GetPanelState();
    if (!_transition || !GetEngine().IsRoutineRunning(_transition))
        _transition = GetEngine().StartRoutine(PanelTransition(), this);
}

engine::Routine VpnCheckerPanel::PanelTransition() {
    if (_targetState && !panel->ActiveSelf()) {
        cg->alpha = 0;
        panel->SetActive(true);
    }
    for (;;) {
        const bool reached = _targetState ? cg->alpha >= 1 : cg->alpha <= 0;
        if (reached) {
            panel->SetActive(_targetState);
            break;
        }
        // A full fade takes 1/8 of a second: at 60 frames per second the step is about 0.133, so
        // alpha goes from 0 to 1 in 8 steps. Unscaled time keeps it moving when the game's time
        // scale is 0.
        const float step = 8.0f * static_cast<float>(GetEngine().GetClock().UnscaledDeltaTime());
        cg->alpha = std::clamp(cg->alpha + (_targetState ? step : -step), 0.0f, 1.0f);
        co_await engine::NextFrame();
    }
    _transition = {};
}

// Polls the gate about twice a second, so the panel also follows changes that come without a
// SetPanel() call, such as a reply being reset.
void VpnCheckerPanel::Update() {
    _updTimer += static_cast<float>(GetEngine().GetClock().UnscaledDeltaTime());
    if (_updTimer < TIME_DELAY_UPDATE) return;
    _updTimer = 0;
    _isTestPassed = VpnCheckerController::GetPanelState();
    if (_isTestPassed != _targetState) SetPanelState();
}

// ---- VpnCheckerController

bool VpnCheckerController::GetIsTestPassed() {
    VpnCheckerController* controller = Instance();
    return controller && controller->_request && controller->_request->IsTestPassed();
}

bool VpnCheckerController::GetPanelState() {
    VpnCheckerController* controller = Instance();
    return controller && controller->_request && controller->_request->IsDataRetrieved() &&
           !controller->_request->IsTestPassed();
}

// The queue is created on first use and its condition is the static test, which is false when
// there is no controller, so it needs no pointer to this object.
void VpnCheckerController::ExecuteWhenInited(std::function<void()> action) {
    if (!_queue) _queue = std::make_unique<kit::ConditionWaitActionQueue>([] { return GetIsTestPassed(); }, 0.0f);
    _queue->InvokeOnReady(std::move(action));
}

void VpnCheckerController::StartService() {
    _panel = engine::ObjectRef<VpnCheckerPanel>(VpnCheckerPanel::Load(true));
    // The request and the popups must exist before the wait routine starts, because Check() gives
    // up without them.
    _request = std::make_unique<VpnCheckerRequest>(Guarded(_alive, [this] { OnDataRetrieved(); }),
                                                   Guarded(_alive, [this] { OnNetworkError(); }));
    _popups = std::make_unique<VpnCheckerPopups>(Guarded(_alive, [this] { TryAgainClick(); }));
    _isInitialized = true;
    StartRoutine(WaitDependencies());
}

void VpnCheckerController::OnDispose() {
    *_alive = false;
    _queue.reset();
}

// The order of waits puts remote values and consent in place before the first request, which uses
// both. The loops call only static methods; this object is touched only after the flag has been
// tested.
engine::Routine VpnCheckerController::WaitDependencies() {
    std::weak_ptr<bool> alive = _alive;
    while (!kit::FirebaseRemoteConfigController::IsUpdated()) co_await engine::NextFrame();
    while (!UserConsentController::Instance()) co_await engine::NextFrame();
    while (!UserConsentController::IsConsentSet()) co_await engine::NextFrame();
    if (auto a = alive.lock(); a && *a) Check();
}

void VpnCheckerController::SetPanel() {
    if (VpnCheckerPanel* panel = _panel.Get()) panel->SetPanelState();
}

// Safe to call repeatedly: it refreshes the panel, then stops if a popup is showing or a request
// is pending. Without a reply it sends one request; with a valid reply it leaves the player alone;
// with an invalid one it shows a popup.
void VpnCheckerController::Check() {
    SetPanel();
    if (!_request || !_popups) return;
    if (_popups->IsShowingPopup()) return;
    if (_request->IsRetrievingData()) return;
    if (!_request->IsDataRetrieved()) {
        _request->Send();
        return;
    }
    if (_request->DataRetrieved->isValidUser) {
        SetPanel();
        return;
    }
    // The choice rests on the local detection made when the request was sent, not on the reply's
    // isUsingVpn. An invalid player without a detected VPN gets the account popup.
    if (_request->LastVpnDetectStatus())
        _popups->ShowMessage();
    else
        _popups->ShowMessageUserNotValid();
}

void VpnCheckerController::OnNetworkError() {
    if (_popups) _popups->ShowMessageTimeout();
}

void VpnCheckerController::TryAgainClick() {
    if (!_request || _request->IsRetrievingData()) return;
    // A failed reply is dropped only once the VPN is down, and Check() then asks the server again.
    // If the VPN is still up the reply stays, and Check() shows the VPN popup or the account popup
    // without a new request.
    if (_request->IsDataRetrieved() && !_request->IsTestPassed() && !VpnDetector::IsVpnDetected())
        _request->ResetData();
    Check();
}

void VpnCheckerController::OnPauseChanged(bool isPaused) {
    if (isPaused) return; // only the time of the pause matters, and nothing reads it
    engine::Engine* engine = engine::Engine::Current();
    // Resumes in the first 3 seconds of running time are ignored, leaving the first check to
    // WaitDependencies().
    if (!engine || engine->RealTime() < 3.0) return;
    if (_request && _request->IsNeedToCheckByVpnStatus()) {
        // A VPN came up since the last request, so even a passed reply is discarded.
        // GetIsTestPassed() is false from here until a new valid reply arrives.
        _request->ResetData();
        kit::Coroutines::ActionDelayed(Guarded(_alive, [this] { Check(); }), 0.2);
    } else {
        Check();
    }
}

} // namespace gates

#pragma once

// The VPN gate: once remote configuration is ready and consent is set, it asks the platform's game
// API for a sanity check of the player (identifiers, app, consent and whether a VPN interface is
// up). While the answer says the player is not valid, a dim full-screen panel covers the game and a
// native popup asks to switch the VPN off or to contact support; closing a popup quits the app. A
// failed request shows the connection popup. The passed test is an ads-allowed condition.
// Main thread only.
//
//   gates::VpnCheckerController::GetIsTestPassed()     // false when the service is absent
//   gates::VpnCheckerController::GetPanelState()       // true: the blocking panel is due

#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"
#include "kit/net/UrlBuilder.h"
#include "kit/popups/NativePopupsController.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/LoadableGameobject.h"
#include "kit/startup/SingletonMonoless.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gates {

struct VpnCheckerSettings : kit::SerializableSettings<VpnCheckerSettings> {
    static constexpr const char* kConfigMember = "vpnCheckerSettings";
    // The built-in support addresses: the studio's (when the company name contains "norrel") and
    // the other publisher's.
    std::string studioSupportEmail = "support@norrel.example";
    std::string publisherSupportEmail = "support@publisher.example";
};
TX_JSON_RECORD(VpnCheckerSettings, studioSupportEmail, publisherSupportEmail)

struct ServerResponseData {
    bool isValidUser = false;
    bool isFromAllowedCountry = false;
    bool isUsingVpn = false;
    std::string fraudScore;

    // Nothing when the text is not a JSON object; missing or mistyped members keep their defaults.
    static std::optional<ServerResponseData> Parse(const std::string& body);
};

class VpnCheckerRequest {
public:
    static constexpr int TIMEOUT = 10;
    static constexpr const char* Endpoint = "get/sanityCheck";

    VpnCheckerRequest(std::function<void()> callback, std::function<void()> callbackError);
    ~VpnCheckerRequest();

    // Queues the request until the network is reachable and the player-id getters are done.
    void Send();
    bool IsCanSend() const;
    bool IsTestPassed() const { return DataRetrieved && DataRetrieved->isValidUser; }
    bool IsDataRetrieved() const { return DataRetrieved.has_value(); }
    bool IsRetrievingData() const { return _isRetrievingData; }
    bool LastVpnDetectStatus() const { return _lastVpnDetectStatus; }
    // A VPN interface is up now but was not when the last request was sent.
    bool IsNeedToCheckByVpnStatus() const;
    void ResetData() { DataRetrieved.reset(); }

    std::optional<ServerResponseData> DataRetrieved;

    // The query pairs of the request, in order (package, gameVersion, identifiers, consent).
    static kit::UrlParams QueryParams();

private:
    void SendRequest();
    void OnReply(const std::string& body);
    void _PostRequest();
    void SendAnalytics();

    std::function<void()> _callback;
    std::function<void()> _callbackError;
    kit::ConditionWaitActionQueue _sendCondition;
    kit::FirebaseRemoteCachedValue<bool> _isSkipVpnCheck{"vpn_check_skip", false};
    kit::FirebaseRemoteCachedValue<bool> _isSendAnalytics{"vpn_check_send_analytics", true};
    bool _lastVpnDetectStatus = false;
    bool _isRetrievingData = false;
    bool _vdValue = false;
    bool _isVpnDetected = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

struct PopupToShowData {
    std::string title;
    std::string text;
    std::vector<kit::NativePopupAction> actions;
    std::function<void()> actionDismiss;
};

class VpnCheckerPopups {
public:
    static constexpr const char* MailSubject = "User Support Request - Unable to Access Game";

    explicit VpnCheckerPopups(std::function<void()> tryAgainCallback);
    ~VpnCheckerPopups();

    void ShowMessage();             // the VPN popup
    void ShowMessageUserNotValid(); // the account popup
    void ShowMessageTimeout();      // the connection popup
    bool IsShowingPopup() const { return _isShowingPopup; }
    const std::optional<PopupToShowData>& popupAction() const { return _popupAction; }

    // The remote support address when it is a mail address, else the built-in one.
    std::string GetMail();
    static bool IsMailAddress(const std::string& text);

private:
    void Show(PopupToShowData data);
    void ShowNow();
    engine::Routine WaitInterstitial();
    void TryAgain();
    void Quit();
    void MailLink();

    std::function<void()> _tryAgainCallback;
    kit::FirebaseRemoteCachedValue<std::string> _customerSupportEmail;
    std::optional<PopupToShowData> _popupAction;
    bool _isShowingPopup = false;
    bool _isWaiting = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The dim full-screen panel over the game while the gate blocks.
class VpnCheckerPanel : public kit::LoadableGameobject<VpnCheckerPanel> {
public:
    static constexpr float TIME_DELAY_UPDATE = 0.5f;

    engine::GameObject* panel = nullptr;
    engine::CanvasGroup* cg = nullptr;

    void SetPanelState();
    bool IsShown() const { return panel && panel->ActiveSelf(); }
    float Alpha() const { return cg ? cg->alpha : 0; }

protected:
    void Awake() override;
    void Update() override;

private:
    void InitPanel();
    engine::Routine PanelTransition();

    engine::RoutineHandle _transition;
    bool _targetState = false;
    float _updTimer = 0;
    bool _isTestPassed = false;
};

class VpnCheckerController : public kit::SingletonMonoless<VpnCheckerController> {
public:
    static bool GetIsTestPassed();
    static bool isTestPassed() { return GetIsTestPassed(); }
    // A reply is held and the test has not passed.
    static bool GetPanelState();

    bool IsInitialized() const { return _isInitialized; }
    // Runs now when the test has passed, else once it has.
    void ExecuteWhenInited(std::function<void()> action);

    void Check();
    void TryAgainClick();
    void SetPanel();

    VpnCheckerRequest* request() const { return _request.get(); }
    VpnCheckerPopups* popups() const { return _popups.get(); }
    VpnCheckerPanel* vpnCheckerPanel() const { return _panel.Get(); }

protected:
    void StartService() override;
    void OnPauseChanged(bool isPaused) override;
    void OnDispose() override;

private:
    engine::Routine WaitDependencies();
    void OnDataRetrieved() { Check(); }
    void OnNetworkError();

    std::unique_ptr<VpnCheckerRequest> _request;
    std::unique_ptr<VpnCheckerPopups> _popups;
    engine::ObjectRef<VpnCheckerPanel> _panel;
    std::unique_ptr<kit::ConditionWaitActionQueue> _queue;
    bool _isInitialized = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace gates

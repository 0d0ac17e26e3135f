#pragma once

// The client of the reward platform's game API. Once remote configuration, consent and the
// player's identifiers are ready it builds the Basic credentials (a setting, never logged) and the
// standard query, reports the first launch once per install and asks for the player's status,
// whose reply gives the platform user id, the status summary, the challenge score limit and the
// platform's remote variables. Every other request of the API is an operation here. Main thread
// only; results come back through callbacks, never exceptions.

#include "engine/core/Event.h"
#include "kit/prefs/PlayerPrefsCachedVariable.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/settings/ConfigScriptable.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/SingletonMonoless.h"
#include "platform/client/ApiRecords.h"
#include "platform/client/CommandsExecutor.h"
#include "platform/client/WebRequestHelper.h"

#include "tavrix/gameapi/game-events.pb.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct TavrixApiSettings : kit::SerializableSettings<TavrixApiSettings> {
    static constexpr const char* kConfigMember = "tavrixApiSettings";
    // The base URL when remote configuration has none: a setting of the deployment (a development
    // install points it at the platform sandbox on the loopback).
    std::string apiBaseUrlDefault = "http://127.0.0.1:8080";
};
TX_JSON_RECORD(TavrixApiSettings, apiBaseUrlDefault)

// The player's identifiers and trust flag, for the ads' reports.
struct UserInfo {
    std::string userId, idfv, idfa;
    bool isHighlyTrusted = false;
};

class TavrixApi : public kit::SingletonMonoless<TavrixApi> {
public:
    static constexpr const char* API_BASE_URL_PARAM_NAME = "tx_api_base_url";
    static constexpr int TX_API_VERSION = 2;
    static constexpr int kStartupAttempts = 5;
    static constexpr int kWebAppAttempts = 5;

    template <typename T>
    using Success = std::function<void(const T&)>;

    std::string ApiBaseUrl();
    const std::string& UserId() const { return _userId; }
    const std::string& Idfa() const { return _idfa; }
    const std::string& Idfv() const { return _idfv; }
    bool IsInited() const { return _isInited; }
    bool IsStatusComplete() const { return _isStatusComplete; }
    const std::optional<platform::StatusResponse>& GetStatusResponse() const { return _statusResponce; }
    bool IsHighlyTrustedUser() const { return _statusResponce && _statusResponce->isHT; }

    void ExecuteWhenInited(std::function<void()> action);
    void ExecuteOnStatusComplete(std::function<void()> action);

    // Game events go out one at a time, in the order given.
    void TrackEvent(const tavrix::gameapi::events::GameEvent& ev);
    tavrix::gameapi::events::GameEvent BuildGameEvent(const std::string& sessionId) const;

    void CheckUnifiedIdStatus(Success<UnifiedIdStatusResponse> onSuccess, ErrorCallback onError);
    void UpdateUnifiedIdToken(Success<UnifiedIdTokenResponse> onSuccess, ErrorCallback onError);
    void RefreshUnifiedIdToken(Success<UnifiedIdRefreshResponse> onSuccess, ErrorCallback onError);
    void CheckLiveRampStatus(Success<LiveRampStatusResponse> onSuccess, ErrorCallback onFail);
    void UpdateLiveRampHashedEmail(Success<LiveRampEmailHashResponse> onSuccess, ErrorCallback onFail);
    void GetMetaConfig(const std::string& endPoint, Success<MetaResponce> onSuccess, ErrorCallback onFail);

    void SendGameScore(std::optional<int> score, std::optional<int> amount, std::optional<bool> isBoss,
                       std::optional<bool> isNewRecord, std::optional<int> milestone, SignatureDelegate encoder,
                       Success<ScoreResponce> onSuccess, ErrorCallback onError);
    void SendGameScoreAsync(std::optional<int> score, std::optional<int> amount, std::optional<bool> isBoss,
                            std::optional<bool> isNewRecord, std::optional<int> milestone, SignatureDelegate encoder,
                            Success<ScoreResponseAsync> onSuccess, ErrorCallback onError);
    // The score query as it is signed and sent (without the signature pair).
    QueryRecord ScoreQuery(std::optional<int> score, std::optional<int> amount, std::optional<bool> isBoss,
                           std::optional<bool> isNewRecord, std::optional<int> milestone) const;

    template <typename T>
    void SendCommandId(const std::string& commandId, Success<T> onSuccess, ErrorCallback onError) {
        SendCommandBody(commandId, MapReply<T>(std::move(onSuccess)), std::move(onError));
    }
    template <typename T>
    void ExecuteCommand(const std::string& commandId, Success<T> onSuccess, std::function<void()> onFail) {
        _commandsExecutor->Execute<T>(commandId, std::move(onSuccess), std::move(onFail));
    }
    void ExecuteCommand(const std::string& commandId, Success<CommandResponce> onSuccess,
                        std::function<void()> onFail) {
        ExecuteCommand<CommandResponce>(commandId, std::move(onSuccess), std::move(onFail));
    }
    void ExecuteCommand(const std::string& commandId, std::function<void()> onSuccess, std::function<void()> onFail);

    void Handshake(const std::string& publicKey, Success<ScoreGamekeyResponse> onSuccess, ErrorCallback onFail);

    // Web-app requests (nothing in the game calls them).
    void WebAppGetUserId(Success<GetUserIdResponse> onSuccess, ErrorCallback onFail);
    void WebAppUserStatus(const std::optional<std::string>& userId, Success<UserStatusResponse> onSuccess,
                          ErrorCallback onFail);
    void WebAppRegisterUser(bool notificationEnabled, const std::string& token,
                            const std::optional<std::string>& userId, Success<std::string> onSuccess,
                            ErrorCallback onFail);
    void WebAppSubmitUserData(const std::optional<std::string>& userId, SubmitUserDataRequestPayload payload,
                              Success<std::string> onSuccess, ErrorCallback onFail);
    void WebAppLocationVerificationReport(const std::optional<std::string>& userId, const std::string& isoCountry,
                                          std::optional<bool> provided, std::optional<bool> isMocked,
                                          const std::string& verificationSessionId, Success<std::string> onSuccess,
                                          ErrorCallback onFail);

    // Stores a different user id and asks for the status again.
    void SetUserId(const std::string& userId);

    // Requests sent and not yet answered, events waiting their turn and commands being polled.
    int PendingRequests() const;
    // Raised after every status attempt with the player's ids for the ads' reports.
    engine::Event<const UserInfo&>& OnUserInfoUpdated() { return _onUserInfoUpdated; }

    static void Log(const std::string& message);
    static void LogError(const std::string& message);

    // The wait before Init; public for tests that drive the client without the start-up.
    void Init(const std::string& idfa, const std::string& idfv, const std::string& userId);

protected:
    void Setup() override;
    void StartService() override;

private:
    engine::Routine InitRoutine();
    engine::Routine FirstLaunchThenStatus();
    void CheckStatus();
    void OnCheckStatusSuccess(const std::string& body);
    void OnCheckStatusError(const std::string& error);
    void UpdateUserInfoForAds();
    QueryRecord StandardRequestPayload() const;
    WebRequestHelper Helper() const;
    void SendCommandBody(const std::string& commandId, BodyCallback onSuccess, ErrorCallback onError);
    void Get(std::string endpoint, QueryRecord query, int attempts, BodyCallback onSuccess, ErrorCallback onError,
             SignatureDelegate encoder = {});
    void Post(std::string endpoint, QueryRecord query, std::string body, int attempts, BodyCallback onSuccess,
              ErrorCallback onError);
    void SendNextEvent();
    // Wraps both callbacks so the request counts as pending until one of them has run.
    std::pair<BodyCallback, ErrorCallback> Counted(BodyCallback onSuccess, ErrorCallback onError);

    std::unique_ptr<kit::FirebaseRemoteCachedValue<std::string>> _apiBaseURL;
    std::unique_ptr<CommandsExecutor> _commandsExecutor;
    std::unique_ptr<kit::PlayerPrefsCachedVariableBool> _firstLaunchTracked;
    std::unique_ptr<kit::ConditionWaitActionQueue> _waitQueue, _waitStatusQueue;
    std::string _credentials, _idfa, _idfv, _packageId, _gameVersion, _userId;
    bool _isInited = false;
    bool _isStatusComplete = false;
    std::optional<platform::StatusResponse> _statusResponce;
    std::deque<std::string> _events;
    bool _eventInFlight = false;
    std::shared_ptr<int> _pending = std::make_shared<int>(0);
    engine::Event<const UserInfo&> _onUserInfoUpdated;
};

} // namespace platform

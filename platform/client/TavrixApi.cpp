/*
 * Sends the game's requests to the platform's web API and keeps the identity they carry. Start-up
 * runs in a fixed order: remote configuration, consent and identifiers are awaited, Init copies
 * the ids, the first launch is reported once, and then the status is asked for. The status reply
 * can replace the user id, and several calls, the scores among them, are held until that request
 * has ended, well or badly. Requests pass through Get or Post, which count them as pending until
 * they are answered. Events go through a queue of their own, one at a time.
 */
#include "platform/client/TavrixApi.h"

#include "engine/core/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/AppInfo.h"
#include "engine/device/WallClock.h"
#include "kit/net/UrlBuilder.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/utils/CryptographyHelper.h"
#include "platform/client/PlatformGates.h"
#include "platform/client/ScoreSenderUtils.h"
#include "platform/client/TavrixEventTracker.h"
#include "platform/client/TavrixRemoteConfig.h"
#include "platform/client/UserIdController.h"
#include "platform/schema/Json.h"
#include "sdk/firebase/Firebase.h"

#include "tavrix/gameapi/game-status.pb.h"
#include "tavrix/gameapi/platform.pb.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {
namespace {

// The mutable accessors create each wrapper message, so an id with empty text is still present in
// the message instead of being absent.
tavrix::gameapi::UserIds MakeUserIds(const std::string& idfa, const std::string& idfv, const std::string& userId) {
    tavrix::gameapi::UserIds ids;
    ids.mutable_idfa()->set_value(idfa);
    ids.mutable_idfv()->set_value(idfv);
    ids.mutable_user_id()->set_value(userId);
    return ids;
}

// Empty text counts as blank too, since the search then finds nothing.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The Basic token of the deployment's credentials; empty when they cannot be read.
std::string BasicCredentials() {
    const kit::DeploymentSecrets secrets = kit::DeploymentSecrets::Current();
    auto name = kit::CryptographyHelper::UselessDecode(secrets.authName, secrets.scramblerKey);
    auto pass = kit::CryptographyHelper::UselessDecode(secrets.authPass, secrets.scramblerKey);
    // Both halves are needed: if either fails to decode, the token is empty rather than made from
    // one half.
    if (!name || !pass) {
        engine::Log::Error("[TavrixApi] the platform credentials cannot be read; requests go without them");
        return {};
    }
    return engine::Base64Encode(engine::AsBytes(*name + ":" + *pass));
}

// A missing value leaves the key out of the JSON instead of writing null. A value that is held is
// written even when it is false or an empty string.
template <typename T>
void SetIf(nlohmann::json& j, const char* name, const std::optional<T>& value) {
    if (value) j[name] = *value;
}

} // namespace

void TavrixApi::Log(const std::string& message) {
    engine::Log::Info("[TavrixApi] " + message);
}

void TavrixApi::LogError(const std::string& message) {
    engine::Log::Error("[TavrixApi] " + message);
}

void TavrixApi::Setup() {
    kit::UrlBuilder::SetApiBaseUrlDefault(TavrixApiSettings::i().apiBaseUrlDefault);
    _apiBaseURL = std::make_unique<kit::FirebaseRemoteCachedValue<std::string>>(
        API_BASE_URL_PARAM_NAME, TavrixApiSettings::i().apiBaseUrlDefault);
    _firstLaunchTracked = std::make_unique<kit::PlayerPrefsCachedVariableBool>("tx_first_launch_tracked", false);
    // The executor sends nothing itself: it is handed this function, so its commands take the same
    // route as other requests, with the blank-id check, the wait for the status and the pending
    // count.
    _commandsExecutor = std::make_unique<CommandsExecutor>(
        [this](const std::string& id, BodyCallback onSuccess, ErrorCallback onError) {
            SendCommandBody(id, std::move(onSuccess), std::move(onError));
        });
}

void TavrixApi::StartService() {
    StartRoutine(InitRoutine());
}

// Usable before Setup has made the cached value; the default from the settings is returned until
// then.
std::string TavrixApi::ApiBaseUrl() {
    return _apiBaseURL ? _apiBaseURL->Value() : TavrixApiSettings::i().apiBaseUrlDefault;
}

// None of these waits has a time limit. As long as one condition is missing, Init does not run,
// and whatever waits for it or for the status stays queued.
engine::Routine TavrixApi::InitRoutine() {
    co_await engine::WaitUntil(&kit::FirebaseRemoteConfigController::IsUpdated);
    co_await engine::WaitUntil(&PlatformGates::IsConsentSet);
    co_await engine::WaitUntil(&UserIdController::GetIsReady);
    UserIdController* ids = UserIdController::Instance();
    Init(ids->Gaid(), ids->AppSetId(), ids->UserId());
}

// The ids, package and version must be set before the routine starts, because it builds its
// requests from these fields. _isInited says only that they are filled; the status reply comes
// later and has its own flag.
void TavrixApi::Init(const std::string& idfa, const std::string& idfv, const std::string& userId) {
    _idfa = idfa;
    _idfv = idfv;
    _userId = userId;
    _packageId = engine::AppInfo::Identifier();
    _gameVersion = engine::AppInfo::Version();
    _credentials = BasicCredentials();
    StartRoutine(FirstLaunchThenStatus());
    _isInited = true;
}

void TavrixApi::ExecuteWhenInited(std::function<void()> action) {
    if (_isInited) return action();
    if (!_waitQueue) _waitQueue = std::make_unique<kit::ConditionWaitActionQueue>([this] { return _isInited; }, 0.0f);
    _waitQueue->InvokeOnReady(std::move(action));
}

// "Complete" means that the status request has ended, not that it succeeded: OnCheckStatusError
// sets the flag as well. An action may therefore run with the ids from Init and an empty status
// response.
void TavrixApi::ExecuteOnStatusComplete(std::function<void()> action) {
    if (_isStatusComplete) return action();
    if (!_waitStatusQueue)
        _waitStatusQueue = std::make_unique<kit::ConditionWaitActionQueue>([this] { return _isStatusComplete; }, 0.0f);
    _waitStatusQueue->InvokeOnReady(std::move(action));
}

QueryRecord TavrixApi::StandardRequestPayload() const {
    return {Text("packageId", _packageId), Text("userId", _userId), Text("idfa", _idfa), Text("idfv", _idfv),
            Text("gameVersion", _gameVersion)};
}

WebRequestHelper TavrixApi::Helper() const {
    return WebRequestHelper(const_cast<TavrixApi*>(this)->ApiBaseUrl(), _credentials);
}

// Adds the requests that are out, the events still queued and one for a busy command executor.
// With one event sent, two queued and the executor busy the result is 1 + 2 + 1 = 4. Calls held
// until the status is complete are not in the sum, because Counted runs only when they are sent.
int TavrixApi::PendingRequests() const {
    return *_pending + static_cast<int>(_events.size()) + (_commandsExecutor && !_commandsExecutor->IsIdle() ? 1 : 0);
}

// Wraps both callbacks so that the request leaves the count exactly once, whichever of them runs
// first. If a success callback returns false and the error callback follows, the count goes from 1
// to 0 and stays there instead of reaching -1. The counter and the flag are shared, so the
// callbacks do not depend on this object for them.
std::pair<BodyCallback, ErrorCallback> TavrixApi::Counted(BodyCallback onSuccess, ErrorCallback onError) {
    ++*_pending;
    auto settled = std::make_shared<bool>(false);
    auto settle = [pending = _pending, settled] {
        if (!*settled) {
            *settled = true;
            --*pending;
        }
    };
    return {[onSuccess = std::move(onSuccess), settle](const std::string& body, std::string* error) {
                // Settled before the caller's code runs, so a callback that reads PendingRequests
                // no longer sees its own request.
                settle();
                // Without a success callback any body is accepted; otherwise the callback's result
                // tells whether the body was usable.
                return !onSuccess || onSuccess(body, error);
            },
            [onError = std::move(onError), settle](const RequestError& error) {
                settle();
                if (onError) onError(error);
            }};
}

void TavrixApi::Get(std::string endpoint, QueryRecord query, int attempts, BodyCallback onSuccess,
                    ErrorCallback onError, SignatureDelegate encoder) {
    auto [success, error] = Counted(std::move(onSuccess), std::move(onError));
    WebRequestHelper helper = Helper();
    helper.WithRetries(attempts);
    // Only calls that pass an encoder are signed; here that is the two score requests, whose query
    // ends with an empty "signature" field.
    if (encoder) helper.WithSignature(std::move(encoder), "signature");
    StartRoutine(helper.PerformGetRequest(std::move(endpoint), std::move(query), std::move(success), std::move(error)));
}

void TavrixApi::Post(std::string endpoint, QueryRecord query, std::string body, int attempts, BodyCallback onSuccess,
                     ErrorCallback onError) {
    auto [success, error] = Counted(std::move(onSuccess), std::move(onError));
    WebRequestHelper helper = Helper();
    helper.WithRetries(attempts);
    StartRoutine(helper.PerformPostRequest(std::move(endpoint), std::move(query), std::move(body), std::move(success),
                                           std::move(error)));
}

engine::Routine TavrixApi::FirstLaunchThenStatus() {
    // The flag is stored only after a successful answer, so a report that failed is sent again the
    // next time this routine runs.
    if (!_firstLaunchTracked->Value()) {
        tavrix::gameapi::status::FirstLaunchRequest request;
        request.set_package_id(_packageId);
        request.set_game_version(_gameVersion);
        *request.mutable_user() = MakeUserIds(_idfa, _idfv, _userId);
        auto json = platform::ToJson(request);
        auto done = std::make_shared<bool>(false);
        Post(
            "android/first-launch", {}, json ? json.Value() : std::string("{}"), kStartupAttempts,
            [this, done](const std::string&, std::string*) {
                _firstLaunchTracked->Set(true);
                *done = true;
                return true;
            },
            [done](const RequestError& error) {
                LogError(error.message);
                *done = true;
            });
        // The status request waits for the first-launch report to be answered. A failure sets the
        // flag too, so a lost report delays the status but does not prevent it.
        engine::WaitUntil finished([done] { return *done; });
        co_await std::move(finished);
    }
    co_await engine::NextFrame();
    CheckStatus();
}

void TavrixApi::CheckStatus() {
    tavrix::gameapi::status::GameStatusRequest request;
    request.set_package_id(_packageId);
    request.set_game_version(_gameVersion);
    request.set_platform(tavrix::gameapi::ANDROID);
    *request.mutable_user() = MakeUserIds(_idfa, _idfv, _userId);
    auto json = platform::ToJson(request);
    Post(
        "android/status/v2", {}, json ? json.Value() : std::string("{}"), kStartupAttempts,
        [this](const std::string& body, std::string* error) {
            // Parsed here only to test the body. The handler takes the text and parses it again,
            // so it can ignore the parser's result.
            tavrix::gameapi::status::GameStatusResponse probe;
            // The parser's own message may quote the reply, which holds the player's ids.
            if (!platform::FromJson(body, probe)) {
                // A fixed text stands in for the parser's message, because this error is logged
                // further on.
                if (error) *error = "the status reply is not a valid status message";
                return false;
            }
            OnCheckStatusSuccess(body);
            return true;
        },
        [this](const RequestError& error) {
            LogError(error.message);
            OnCheckStatusError(error.message);
        });
}

// Expects a body that CheckStatus has already parsed with success. The order matters at the end:
// the user id, score limit and remote variables are in place before listeners are told and the
// flag lets held calls go.
void TavrixApi::OnCheckStatusSuccess(const std::string& body) {
    tavrix::gameapi::status::GameStatusResponse reply;
    platform::FromJson(body, reply);
    // An empty id in a reply does not replace a known one.
    if (!reply.user_id().empty() || _userId.empty()) _userId = reply.user_id();
    // Keeps the reply's own id, even an empty one, while _userId keeps the known id. With "u1"
    // known and an empty id in the reply, requests go on using "u1" and the stored response has an
    // empty id.
    _statusResponce = platform::StatusResponse{reply.user_id(), reply.ad_variant(), reply.lft(), reply.is_ht()};
    if (!_userId.empty()) sdk::firebase::Firebase::Get().Analytics().SetUserId(_userId);
    if (reply.has_progress_tracking() && reply.progress_tracking().has_limit())
        TavrixEventTracker::SetChallengeScoreLimit(reply.progress_tracking().limit().value());
    if (reply.has_game_variables()) {
        std::vector<TavrixRemoteVariable> variables;
        for (const auto& [key, value] : reply.game_variables().fields())
            variables.push_back(TavrixRemoteVariable::FromProto(key, value));
        // The map's order is not the reply's; sort so the variables come in a stable order.
        std::sort(variables.begin(), variables.end(), [](const auto& a, const auto& b) { return a.Key < b.Key; });
        if (TavrixRemoteConfig* config = TavrixRemoteConfig::Instance()) config->Init(variables);
    }
    UpdateUserInfoForAds();
    // Set last, so that a held score request is built with the user id this reply brought.
    _isStatusComplete = true;
}

// A response from an earlier successful check is kept; the empty one is used only when there is
// none. Listeners are still told and held calls are still released, so a failed status does not
// block scores.
void TavrixApi::OnCheckStatusError(const std::string& error) {
    if (!_statusResponce) _statusResponce = platform::StatusResponse::Empty();
    engine::Log::Error("[OnCheckStatusError] error: " + error);
    UpdateUserInfoForAds();
    _isStatusComplete = true;
}

void TavrixApi::UpdateUserInfoForAds() {
    _onUserInfoUpdated.Raise(UserInfo{_userId, _idfv, _idfa, IsHighlyTrustedUser()});
}

// The same id does nothing. A new one is used at once and the status is asked for again;
// _isStatusComplete is not reset, so calls made meanwhile are not held and already carry the new
// id.
void TavrixApi::SetUserId(const std::string& userId) {
    if (userId == _userId) return;
    _userId = userId;
    CheckStatus();
}

tavrix::gameapi::events::GameEvent TavrixApi::BuildGameEvent(const std::string& sessionId) const {
    tavrix::gameapi::events::GameEvent ev;
    ev.set_game_version(_gameVersion);
    ev.set_package_id(_packageId);
    ev.set_session_id(sessionId);
    ev.set_platform(tavrix::gameapi::ANDROID);
    *ev.mutable_user() = MakeUserIds(_idfa, _idfv, _userId);
    return ev;
}

// The event becomes text right away, so later changes to the caller's object have no effect. One
// that cannot be written is logged and dropped without touching the queue.
void TavrixApi::TrackEvent(const tavrix::gameapi::events::GameEvent& ev) {
    auto json = platform::ToJson(ev);
    if (!json) return LogError("the event cannot be written: " + json.Error());
    _events.push_back(json.Value());
    if (!_eventInFlight) SendNextEvent();
}

// Each answer starts the next send, which keeps events in order. With A and B tracked together, A
// is sent and B waits; A's answer sends B, and B's answer finds the queue empty and clears the
// flag, so that the next TrackEvent starts the chain again.
void TavrixApi::SendNextEvent() {
    if (_events.empty()) {
        _eventInFlight = false;
        return;
    }
    _eventInFlight = true;
    std::string body = std::move(_events.front());
    // The event leaves the queue before its answer is known and has a single attempt, so a failed
    // one is logged and lost, and the events behind it still go out.
    _events.pop_front();
    Post(
        "webhooks/games/track-event", {}, std::move(body), 1,
        [this](const std::string&, std::string*) {
            SendNextEvent();
            return true;
        },
        [this](const RequestError& error) {
            LogError(error.message);
            SendNextEvent();
        });
}

void TavrixApi::CheckUnifiedIdStatus(Success<UnifiedIdStatusResponse> onSuccess, ErrorCallback onError) {
    // The payload is built inside the held action, not at the call, so it carries the user id that
    // the status reply may have changed. The lambda is mutable because it moves its captured
    // callbacks on.
    ExecuteOnStatusComplete([this, onSuccess = std::move(onSuccess), onError = std::move(onError)]() mutable {
        Get("unifiedid/status", StandardRequestPayload(), 1, MapReply(std::move(onSuccess)), std::move(onError));
    });
}

// Not held for the status, unlike CheckUnifiedIdStatus: it goes out at once with the ids known at
// the time of the call.
void TavrixApi::UpdateUnifiedIdToken(Success<UnifiedIdTokenResponse> onSuccess, ErrorCallback onError) {
    Get("unifiedid/token", StandardRequestPayload(), 1, MapReply(std::move(onSuccess)), std::move(onError));
}

void TavrixApi::RefreshUnifiedIdToken(Success<UnifiedIdRefreshResponse> onSuccess, ErrorCallback onError) {
    Get("unifiedid/refresh", StandardRequestPayload(), 1, MapReply(std::move(onSuccess)), std::move(onError));
}

void TavrixApi::CheckLiveRampStatus(Success<LiveRampStatusResponse> onSuccess, ErrorCallback onFail) {
    ExecuteOnStatusComplete([this, onSuccess = std::move(onSuccess), onFail = std::move(onFail)]() mutable {
        Get("rampid/status", StandardRequestPayload(), 1, MapReply(std::move(onSuccess)), std::move(onFail));
    });
}

void TavrixApi::UpdateLiveRampHashedEmail(Success<LiveRampEmailHashResponse> onSuccess, ErrorCallback onFail) {
    Get("rampid/emailHash", StandardRequestPayload(), 1, MapReply(std::move(onSuccess)), std::move(onFail));
}

void TavrixApi::GetMetaConfig(const std::string& endPoint, Success<MetaResponce> onSuccess, ErrorCallback onFail) {
    Get(endPoint, StandardRequestPayload(), 1, MapReply(std::move(onSuccess)), std::move(onFail));
}

// The two flags come as isBoss, isNewRecord, while ScoreRecord and NetworkStatsSender::SubmitData
// have them the other way round. Both have the same type, so a swap compiles without complaint.
// The timestamp is read when the query is built, which for a held score is the moment it is
// released.
QueryRecord TavrixApi::ScoreQuery(std::optional<int> score, std::optional<int> amount, std::optional<bool> isBoss,
                                  std::optional<bool> isNewRecord, std::optional<int> milestone) const {
    return {Text("game_id", _packageId),
            Text("gameVersion", _gameVersion),
            Text("user_id", _userId),
            Text("gaid", _idfa),
            Text("idfv", _idfv),
            Number("score", score),
            Number("amount", amount),
            Flag("is_boss", isBoss),
            Flag("is_new_record", isNewRecord),
            Number("milestone", milestone),
            Number("apiLevel", TX_API_VERSION),
            Number("timestamp", ScoreSenderUtils::DatetimeToTimestamp(engine::WallClock::UtcNow())),
            Text("signature", "")};
}

void TavrixApi::SendGameScore(std::optional<int> score, std::optional<int> amount, std::optional<bool> isBoss,
                              std::optional<bool> isNewRecord, std::optional<int> milestone, SignatureDelegate encoder,
                              Success<ScoreResponce> onSuccess, ErrorCallback onError) {
    // Everything is captured by value, since the action may run long after the caller has
    // returned. There is a single attempt: sending this query again would repeat its timestamp and
    // fields.
    ExecuteOnStatusComplete([=, this, encoder = std::move(encoder), onSuccess = std::move(onSuccess),
                             onError = std::move(onError)]() mutable {
        Get("webhooks/game-score", ScoreQuery(score, amount, isBoss, isNewRecord, milestone), 1,
            MapReply(std::move(onSuccess)), std::move(onError), std::move(encoder));
    });
}

// Carries the same query as SendGameScore and differs in the endpoint and in the type of the
// reply.
void TavrixApi::SendGameScoreAsync(std::optional<int> score, std::optional<int> amount, std::optional<bool> isBoss,
                                   std::optional<bool> isNewRecord, std::optional<int> milestone,
                                   SignatureDelegate encoder, Success<ScoreResponseAsync> onSuccess,
                                   ErrorCallback onError) {
    ExecuteOnStatusComplete([=, this, encoder = std::move(encoder), onSuccess = std::move(onSuccess),
                             onError = std::move(onError)]() mutable {
        Get("webhooks/game-score/async", ScoreQuery(score, amount, isBoss, isNewRecord, milestone), 1,
            MapReply(std::move(onSuccess)), std::move(onError), std::move(encoder));
    });
}

void TavrixApi::SendCommandBody(const std::string& commandId, BodyCallback onSuccess, ErrorCallback onError) {
    // A blank id fails at once, inside this call, with no request made and without waiting for the
    // status.
    if (IsBlank(commandId)) {
        if (onError) onError({"commandID is not valid", 0});
        return;
    }
    ExecuteOnStatusComplete(
        [this, commandId, onSuccess = std::move(onSuccess), onError = std::move(onError)]() mutable {
            // The id is the server's text: one path segment, percent-encoded.
            Get("commands/" + kit::UrlBuilder::EscapeDataString(commandId), {}, 1, std::move(onSuccess),
                std::move(onError));
        });
}

// For callers that only need to know whether the command worked: the reply is read as a
// CommandResponce and its content is then discarded.
void TavrixApi::ExecuteCommand(const std::string& commandId, std::function<void()> onSuccess,
                               std::function<void()> onFail) {
    ExecuteCommand<CommandResponce>(
        commandId,
        [onSuccess = std::move(onSuccess)](const CommandResponce&) {
            if (onSuccess) onSuccess();
        },
        std::move(onFail));
}

// Uses the same endpoint as ScoreEncryption, but takes the ids from this object's fields and the
// key exactly as the caller passes it. The call does not touch the handshake status kept there.
void TavrixApi::Handshake(const std::string& publicKey, Success<ScoreGamekeyResponse> onSuccess, ErrorCallback onFail) {
    Get("post/game-key",
        {Text("applicationId", _packageId), Text("gaid", _idfa), Text("idfv", _idfv), Text("userId", _userId),
         Text("gameVersion", _gameVersion), Text("publicKey", publicKey)},
        1, MapReply(std::move(onSuccess)), std::move(onFail));
}

// Sends no user id, unlike the webclient calls below. The id in the reply goes only to the
// callback; _userId stays as it was until SetUserId is called.
void TavrixApi::WebAppGetUserId(Success<GetUserIdResponse> onSuccess, ErrorCallback onFail) {
    Get("webclient/get-userid", {Text("packageId", _packageId), Text("idfv", _idfv), Text("gameVersion", _gameVersion)},
        kWebAppAttempts, MapReply(std::move(onSuccess)), std::move(onFail));
}

void TavrixApi::WebAppUserStatus(const std::optional<std::string>& userId, Success<UserStatusResponse> onSuccess,
                                 ErrorCallback onFail) {
    // Only a missing id falls back to the stored one; an empty string passed by the caller is sent
    // as it is.
    Get("webclient/user-status",
        {Text("packageId", _packageId), Text("userId", userId.value_or(_userId)), Text("idfa", _idfa),
         Text("idfv", _idfv), Text("gameVersion", _gameVersion)},
        kWebAppAttempts, MapReply(std::move(onSuccess)), std::move(onFail));
}

void TavrixApi::WebAppRegisterUser(bool notificationEnabled, const std::string& token,
                                   const std::optional<std::string>& userId, Success<std::string> onSuccess,
                                   ErrorCallback onFail) {
    // Here the stored id is no substitute: a missing or empty id ends the call with an error
    // before anything is sent.
    if (!userId || userId->empty()) {
        WebRequestHelper::LogError("[WebAppRegisterUser] adjustUserId is empty");
        if (onFail) onFail({"adjustUserId is empty", 0});
        return;
    }
    nlohmann::json body = {
        {"idfv", _idfv}, {"firebaseDeviceToken", token}, {"notificationEnabled", notificationEnabled}};
    Post("webclient/register-user",
         {Text("userId", *userId), Text("packageId", _packageId), Text("gameVersion", _gameVersion)}, body.dump(),
         kWebAppAttempts, MapReply(std::move(onSuccess)), std::move(onFail));
}

void TavrixApi::WebAppSubmitUserData(const std::optional<std::string>& userId, SubmitUserDataRequestPayload payload,
                                     Success<std::string> onSuccess, ErrorCallback onFail) {
    // The payload is this call's own copy, and whatever advertising ids the caller put in it are
    // replaced by the stored ones. With only adjustId filled, the body holds adjustId, idfa and
    // idfv and no other key.
    payload.idfa = _idfa;
    payload.idfv = _idfv;
    nlohmann::json body = nlohmann::json::object();
    SetIf(body, "firebaseDeviceToken", payload.firebaseDeviceToken);
    SetIf(body, "firebaseAppInstanceId", payload.firebaseAppInstanceId);
    SetIf(body, "adjustId", payload.adjustId);
    SetIf(body, "notificationEnabled", payload.notificationEnabled);
    SetIf(body, "idfa", payload.idfa);
    SetIf(body, "idfv", payload.idfv);
    Post("webclient/user-data",
         {Text("packageId", _packageId), Text("gameVersion", _gameVersion), Text("userId", userId.value_or(_userId))},
         body.dump(), kWebAppAttempts, MapReply(std::move(onSuccess)), std::move(onFail));
}

void TavrixApi::WebAppLocationVerificationReport(const std::optional<std::string>& userId,
                                                 const std::string& isoCountry, std::optional<bool> provided,
                                                 std::optional<bool> isMocked, const std::string& verificationSessionId,
                                                 Success<std::string> onSuccess, ErrorCallback onFail) {
    // An unknown "provided" or "mocked" is left out, so the platform can tell it from false; the
    // country is written in every case. This report has one attempt, where the other webclient
    // calls use kWebAppAttempts.
    nlohmann::json body = nlohmann::json::object();
    SetIf(body, "provided", provided);
    SetIf(body, "mocked", isMocked);
    body["location"] = isoCountry;
    Post("webclient/gps-location",
         {Text("userId", userId.value_or(_userId)), Text("packageId", _packageId), Text("gameVersion", _gameVersion),
          Text("verificationSessionId", verificationSessionId)},
         body.dump(), 1, MapReply(std::move(onSuccess)), std::move(onFail));
}

} // namespace platform

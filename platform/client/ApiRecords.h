#pragma once

// The query and reply records of the platform's game API. Reply records are filled from the
// reply's JSON by member name; members they do not declare are ignored.

#include "engine/json/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The client's summary of the last status reply.
struct StatusResponse {
    std::string userId;
    std::string adVariant;
    std::string lft;
    bool isHT = false;
    static StatusResponse Empty() { return {}; }
};

// Replies whose body is not read.
struct EmptyResponse {
    static constexpr bool kBodyUnread = true;
};
using ScoreResponce = EmptyResponse;
using ScoreGamekeyResponse = EmptyResponse;

struct ScoreResponseAsync {
    std::string commandId;
};
TX_JSON_RECORD(ScoreResponseAsync, commandId)

struct CommandScoreResult {
    int balance = 0;
};
TX_JSON_RECORD(CommandScoreResult, balance)

struct CommandResponce {
    std::string balance;
};
TX_JSON_RECORD(CommandResponce, balance)

struct UnifiedIdStatusResponse {
    bool shouldUseUnifiedId = false;
};
TX_JSON_RECORD(UnifiedIdStatusResponse, shouldUseUnifiedId)

struct UnifiedIdTokenResponse {
    std::string advertisingToken, identityExpires, refreshExpires, refreshFrom;
};
TX_JSON_RECORD(UnifiedIdTokenResponse, advertisingToken, identityExpires, refreshExpires, refreshFrom)
using UnifiedIdRefreshResponse = UnifiedIdTokenResponse;

struct LiveRampStatusResponse {
    bool shouldUseRampId = false;
};
TX_JSON_RECORD(LiveRampStatusResponse, shouldUseRampId)

struct LiveRampEmailHashResponse {
    std::string SHA256, SHA1, MD5;
};
TX_JSON_RECORD(LiveRampEmailHashResponse, SHA256, SHA1, MD5)

struct MetaResponce {
    std::string userId, configurationId, parameters;
};
TX_JSON_RECORD(MetaResponce, userId, configurationId, parameters)

struct GetUserIdResponse {
    std::string userId, market, platform;
};
TX_JSON_RECORD(GetUserIdResponse, userId, market, platform)

struct UserStatusResponse {
    std::vector<std::string> requiredDataFields, verifications;
};
TX_JSON_RECORD(UserStatusResponse, requiredDataFields, verifications)

// Web-app bodies.
struct RegisterUserRequestPayload {
    std::string idfv, firebaseDeviceToken;
    bool notificationEnabled = false;
};

struct SubmitUserDataRequestPayload {
    std::optional<std::string> firebaseDeviceToken, firebaseAppInstanceId, adjustId;
    std::optional<bool> notificationEnabled;
    std::optional<std::string> idfa, idfv;
};

struct LocationVerificationPayload {
    std::optional<bool> provided, mocked;
    std::optional<std::string> location;
};

} // namespace platform

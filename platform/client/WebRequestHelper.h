#pragma once

// The per-request object of the platform API client: builds the URL from a query record (pairs in
// order, percent-encoded, optionally signed) and performs a GET or a POST as a routine with a fixed
// number of attempts 2 s of game time apart. Results come back only through the callbacks; nothing
// throws to the caller. A success callback runs at most once: one that throws ends the request.
//
// Credentials go only to https URLs or to http on the loopback. Failures are logged with the path
// and the status only, never the query (it holds the player's ids), a body or the credentials.

#include "engine/core/Routine.h"
#include "engine/json/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// One query parameter: absent or empty values are left out of the query.
struct QueryField {
    std::string name;
    std::optional<std::string> value;
};
using QueryRecord = std::vector<QueryField>;

inline QueryField Text(std::string name, std::string value) {
    return {std::move(name), std::move(value)};
}
inline QueryField Number(std::string name, std::optional<std::int64_t> value) {
    return {std::move(name), value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt};
}
inline QueryField Flag(std::string name, std::optional<bool> value) {
    return {std::move(name), value ? std::optional<std::string>(*value ? "True" : "False") : std::nullopt};
}

// Signs the encoded query; its result is appended as it is.
using SignatureDelegate = std::function<std::string(const std::string&)>;

// Why a request failed: the text handed to the error callback and the HTTP status (0 when no
// response arrived or the reply could not be read).
struct RequestError {
    std::string message;
    long status = 0;
};
using ErrorCallback = std::function<void(const RequestError&)>;
// Receives the reply body; returns false (with a reason) when the body does not map.
using BodyCallback = std::function<bool(const std::string& body, std::string* mappingError)>;

class WebRequestHelper {
public:
    static constexpr double kRetryPauseSeconds = 2.0;

    WebRequestHelper(std::string baseUrl, std::string credentials);

    WebRequestHelper& WithRetries(int retries);
    WebRequestHelper& WithSignature(SignatureDelegate encoder, std::string parameterName);
    int Retries() const { return _retries; }

    std::string BuildRequest(const std::string& endpoint, const QueryRecord& payload) const;
    // The encoded query alone (no signature).
    static std::string EncodeQuery(const QueryRecord& payload);

    engine::Routine PerformGetRequest(std::string endpoint, QueryRecord payload, BodyCallback onSuccess,
                                      ErrorCallback onError) const;
    engine::Routine PerformPostRequest(std::string endpoint, QueryRecord payload, std::string jsonContent,
                                       BodyCallback onSuccess, ErrorCallback onError) const;

    static void Log(const std::string& message);
    static void LogError(const std::string& message);

private:
    // The routines own a copy of the helper, so it may be dropped once a routine is made.
    static engine::Routine GetRoutine(WebRequestHelper self, std::string endpoint, QueryRecord payload,
                                      BodyCallback onSuccess, ErrorCallback onError);
    static engine::Routine PostRoutine(WebRequestHelper self, std::string endpoint, QueryRecord payload,
                                       std::string jsonContent, BodyCallback onSuccess, ErrorCallback onError);

    std::string _baseUrl;
    std::string _credentials;
    int _retries = 1;
    SignatureDelegate _encoder;
    std::string _signatureParameterName;
};

// Reply records: T is mapped from the reply's JSON object (absent members keep their defaults,
// unknown ones are ignored); std::string takes the body as it is; a record with `kBodyUnread`
// accepts any body.
template <typename T>
BodyCallback MapReply(std::function<void(const T&)> onSuccess) {
    return [onSuccess = std::move(onSuccess)](const std::string& body, std::string* error) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (onSuccess) onSuccess(body);
        } else if constexpr (requires { T::kBodyUnread; }) {
            if (onSuccess) onSuccess(T{});
        } else {
            T record{};
            engine::JsonResult result = engine::FromJsonOverwrite(body, record);
            if (!result) {
                if (error) *error = result.error;
                return false;
            }
            if (onSuccess) onSuccess(record);
        }
        return true;
    };
}

} // namespace platform

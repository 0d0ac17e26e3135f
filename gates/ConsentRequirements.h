#pragma once

// Region detection: whether the GDPR applies to the user and whether US state privacy law does.
// Each detection resets both process-wide flags and answers them once (a user whose region cannot
// be told counts as under both laws). Two request strategies, chosen by the remote switch
// "consent_new_region_detection": one request to the platform's user API, or the older pair of a
// GDPR request and a California request. Main thread only.

#include "kit/settings/ConfigScriptable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace gates {

struct UserConsentSettings : kit::SerializableSettings<UserConsentSettings> {
    static constexpr const char* kConfigMember = "userConsentSettings";
    // Debug overrides of the older path; they take effect in debug builds only.
    bool isForceGdprSet = false;
    bool isForceGdprValue = false;
    bool isForceCaliforniaSet = false;
    bool isForceCaliforniaValue = false;
    // The platform's user-API host (not the game API's base URL) and the regional IP classifier.
    std::string userApiHost = "http://127.0.0.1:8080";
    std::string ipHandlerUrl = "http://127.0.0.1:8080/ip-handler";
};
TX_JSON_RECORD(UserConsentSettings, isForceGdprSet, isForceGdprValue, isForceCaliforniaSet, isForceCaliforniaValue,
               userApiHost, ipHandlerUrl)

class ConsentRequirements {
public:
#ifdef NDEBUG
    static constexpr bool DebugOverridesAllowed = false;
#else
    static constexpr bool DebugOverridesAllowed = true;
#endif
    static constexpr const char* RegionPath = "orvanta/location/attributes";
    static constexpr const char* GdprPath = "orvanta/location/gdprState";

    // Resets both flags and starts a detection; the callback runs once the last flag is set, on
    // every road (failures included). The detection keeps itself alive until then.
    explicit ConsentRequirements(std::function<void()> callback);

    static std::optional<bool> IsGdpr() {
        return _isGdpr;
    }
    static std::optional<bool> IsCcpa() {
        return _isCcpa;
    }
    static bool IsReady() {
        return _isGdpr.has_value() && _isCcpa.has_value();
    }

    // Tests: set or clear the flags as a finished detection would.
    static void SetFlags(std::optional<bool> gdpr, std::optional<bool> ccpa);

private:
    struct State;
    static void CurrentPath(std::shared_ptr<State> state);
    static void CheckGdpr(std::shared_ptr<State> state);
    static void CheckCppa(std::shared_ptr<State> state);
    static void Finish(const std::shared_ptr<State>& state);

    static inline std::optional<bool> _isGdpr;
    static inline std::optional<bool> _isCcpa;
};

// The older GDPR request: up to 3 tries, each with the request builder's attempts.
class RequestIsGdpr {
public:
    static void Start(std::function<void(bool)> onResult, std::function<void()> onFail);
};

// The older California request: up to 3 tries; a reply without the answer costs a try.
class RequestIsCalifornia {
public:
    static void Start(std::function<void(bool)> onResult, std::function<void()> onFail);
};

} // namespace gates

/*
 * Finds out which privacy laws apply and leaves the answers in two static flags. The constructor
 * clears them and starts a routine that waits for a connection and for the remote config fetch to
 * succeed or fail, then takes one of two roads. CurrentPath sets both flags from one reply;
 * CheckGdpr asks first and hands over to CheckCppa unless the reply says the GDPR applies. Both
 * roads end in Finish, which calls the callback. A shared State, held by the pending handlers,
 * carries a detection along, and the older requests share a Tries in the same way.
 */
#include "gates/ConsentRequirements.h"

#include "engine/json/Json.h"
#include "kit/log/ZeoLogger.h"
#include "kit/net/NoInternetChecker.h"
#include "kit/net/ZeoNetworking.h"
#include "kit/net/ZeoWebRequest.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/Coroutines.h"

#include <algorithm>
#include <cctype>

namespace gates {

namespace {

const char* const LogPrefix = "[ConsentRequirements] : ";
const char* const RequestPrefix = "[Request]:";

bool IsBlank(const std::string& body) {
    // An empty body counts as blank, since all_of is true for an empty range. The unsigned char
    // parameter matters: isspace is undefined for negative char values.
    return std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c); });
}

// A JSON object's boolean member; a missing or non-boolean member reads as false. Nothing when the
// text is not a JSON object.
std::optional<nlohmann::json> ParseObject(const std::string& body) {
    auto parsed = engine::ParseJson(body, "the reply");
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

bool BoolMember(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    // The type is tested before get<bool>, which would throw on another type; a 1 or a "true" in
    // quotes therefore reads as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool HasConnection() {
    // The checker's own view wins when there is one; the direct query is the fallback.
    if (kit::NoInternetChecker* checker = kit::NoInternetChecker::Instance()) return checker->HasConnection();
    return kit::ZeoNetworking::isInternetConnectionAvailable();
}

std::string JoinUrl(const std::string& host, const char* path) {
    // Trailing slashes are dropped so that exactly one separates the parts: "host//" and "a/b"
    // give "host/a/b".
    std::string url = host;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/" + path;
}

// One try of an older request, run again (up to the counter) by its own failure handler.
struct Tries {
    // Failures left before giving up: with 3, the first two lead to another try and the third to
    // onFail.
    int counter = 3;
    std::function<void(bool)> onResult;
    std::function<void()> onFail;
};

} // namespace

// One detection's data, owned jointly by the routine and the request handlers. The remote switch
// defaults to false, which means the older pair of requests.
struct ConsentRequirements::State {
    std::function<void()> callback;
    kit::FirebaseRemoteCachedValue<bool> isNewDetection{"consent_new_region_detection", false};
    bool finished = false;
};

ConsentRequirements::ConsentRequirements(std::function<void()> callback) {
    // Cleared before anything is requested, so IsReady is false until this detection has answered
    // both.
    _isGdpr.reset();
    _isCcpa.reset();
    auto state = std::make_shared<State>();
    state->callback = std::move(callback);
    // The state is a parameter and not a capture on purpose: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone when the
    // constructor returns and the routine is still waiting.
    auto routine = [](std::shared_ptr<State> s) -> engine::Routine {
        while (!HasConnection()) co_await engine::NextFrame();
        // A failed fetch goes on with the cached or default values; the fetch keeps retrying.
        while (!kit::FirebaseRemoteConfigController::IsUpdated() &&
               !kit::FirebaseRemoteConfigController::HasFetchFailed())
            co_await engine::NextFrame();
        // Read after the wait above, so a freshly fetched value can decide the road.
        if (s->isNewDetection.Value())
            CurrentPath(s);
        else
            CheckGdpr(s);
    };
    kit::Coroutines::StartRoutine(routine(std::move(state)));
}

void ConsentRequirements::SetFlags(std::optional<bool> gdpr, std::optional<bool> ccpa) {
    _isGdpr = gdpr;
    _isCcpa = ccpa;
}

void ConsentRequirements::Finish(const std::shared_ptr<State>& state) {
    if (state->finished) return;
    // Set before the callback runs, so a second Finish, even one from inside the callback, does
    // nothing. Callers must have set both flags by now.
    state->finished = true;
    if (state->callback) state->callback();
}

void ConsentRequirements::CurrentPath(std::shared_ptr<State> state) {
    const std::string url = JoinUrl(UserConsentSettings::i().userApiHost, RegionPath);
    // Used both as the request's failure handler and for replies that cannot be read, so both end
    // with the stricter answer.
    auto fail = [state] {
        kit::ZeoLogger::Log(std::string(LogPrefix) + "region request failed: both laws apply");
        _isGdpr = true;
        _isCcpa = true;
        Finish(state);
    };
    kit::ZeoWebRequest::Create(
        url,
        [state, fail](const std::string& body) {
            std::optional<nlohmann::json> reply;
            if (!IsBlank(body)) reply = ParseObject(body);
            if (!reply) {
                // A blank or unreadable reply counts as a failed request.
                fail();
                return;
            }
            // A readable object with a member missing is still an answer: {"useGdpr": true} gives
            // GDPR true and US false.
            _isGdpr = BoolMember(*reply, "useGdpr");
            _isCcpa = BoolMember(*reply, "isUs");
            kit::ZeoLogger::Log(std::string(LogPrefix) + "gdpr " + (*_isGdpr ? "true" : "false") + ", us " +
                                (*_isCcpa ? "true" : "false"));
            Finish(state);
        },
        fail)
        ->SetOptions(5, 5, true, nullptr, false)
        ->WithAuth()
        ->Run();
}

void ConsentRequirements::CheckGdpr(std::shared_ptr<State> state) {
    RequestIsGdpr::Start(
        [state](bool isGdpr) {
            if (isGdpr) {
                _isGdpr = true;
                // Once the GDPR applies the second law is not asked about: its flag becomes false
                // and the California request is skipped.
                _isCcpa = false;
                Finish(state);
                return;
            }
            _isGdpr = false;
            CheckCppa(state);
        },
        [state] {
            // A failure counts as under the GDPR, but unlike a positive reply it still asks about
            // California.
            _isGdpr = true;
            CheckCppa(state);
        });
}

void ConsentRequirements::CheckCppa(std::shared_ptr<State> state) {
    RequestIsCalifornia::Start(
        [state](bool isCalifornia) {
            _isCcpa = isCalifornia;
            Finish(state);
        },
        [state] {
            // No answer counts as under the law; the GDPR flag was set before this request began,
            // so both are ready for Finish.
            _isCcpa = true;
            Finish(state);
        });
}

namespace {

// Declared ahead because a try and its failure handler call each other.
void GdprTry(std::shared_ptr<Tries> tries);

void GdprTryFailed(std::shared_ptr<Tries> tries) {
    // Starting from 3, the counter goes to 2 and 1 with a delayed new try each time, then to 0,
    // which reports the failure.
    if (--tries->counter <= 0) {
        tries->onFail();
        return;
    }
    kit::Coroutines::ActionDelayed([tries] { GdprTry(tries); }, 1.0);
}

void OnResponceGdpr(const std::shared_ptr<Tries>& tries, const std::string& body) {
    // A reply that lacks the name goes straight to onFail, whatever the counter says; new tries
    // are for failed requests.
    if (body.find("useGdpr") == std::string::npos) {
        kit::ZeoLogger::Log(std::string(RequestPrefix) + " gdpr reply without an answer");
        tries->onFail();
        return;
    }
    auto reply = ParseObject(body);
    if (!reply) {
        tries->onFail();
        return;
    }
    tries->onResult(BoolMember(*reply, "useGdpr"));
}

void GdprTry(std::shared_ptr<Tries> tries) {
    if (!kit::ZeoNetworking::isInternetConnectionAvailable()) {
        // Waiting for a connection does not touch the counter, so time offline uses up no try.
        kit::ZeoNetworking::WaitInternetConnection([tries] { GdprTry(tries); });
        return;
    }
    const auto& settings = UserConsentSettings::i();
    if (ConsentRequirements::DebugOverridesAllowed && settings.isForceGdprSet) {
        // The forced value is dressed as a reply body and sent through the normal handler, so the
        // same parsing runs as for a real reply.
        const std::string body = std::string("{\"useGdpr\": ") + (settings.isForceGdprValue ? "true" : "false") + "}";
        kit::Coroutines::ActionDelayed([tries, body] { OnResponceGdpr(tries, body); }, 0.3);
        return;
    }
    kit::ZeoWebRequest::Create(
        JoinUrl(settings.userApiHost, ConsentRequirements::GdprPath),
        [tries](const std::string& body) { OnResponceGdpr(tries, body); }, [tries] { GdprTryFailed(tries); })
        ->WithAuth()
        ->Run();
}

void CaliforniaTry(std::shared_ptr<Tries> tries);

void CaliforniaTryFailed(std::shared_ptr<Tries> tries) {
    if (--tries->counter <= 0) {
        tries->onFail();
        return;
    }
    kit::Coroutines::ActionDelayed([tries] { CaliforniaTry(tries); }, 1.0);
}

void OnResponceCalifornia(const std::shared_ptr<Tries>& tries, const std::string& body) {
    std::optional<nlohmann::json> reply;
    // A missing name and unparsable text both leave the reply empty, and an empty reply costs a
    // try.
    if (body.find("isCalifornia") != std::string::npos) reply = ParseObject(body);
    if (!reply) {
        CaliforniaTryFailed(tries);
        return;
    }
    tries->onResult(BoolMember(*reply, "isCalifornia"));
}

void CaliforniaTry(std::shared_ptr<Tries> tries) {
    if (!kit::ZeoNetworking::isInternetConnectionAvailable()) {
        kit::ZeoNetworking::WaitInternetConnection([tries] { CaliforniaTry(tries); });
        return;
    }
    const auto& settings = UserConsentSettings::i();
    if (ConsentRequirements::DebugOverridesAllowed && settings.isForceCaliforniaSet) {
        const std::string body =
            std::string("{\"isCalifornia\": ") + (settings.isForceCaliforniaValue ? "true" : "false") + "}";
        kit::Coroutines::ActionDelayed([tries, body] { OnResponceCalifornia(tries, body); }, 0.3);
        return;
    }
    // The configured address is used whole, with no path joined to it and without the WithAuth
    // step of the GDPR request.
    kit::ZeoWebRequest::Create(
        settings.ipHandlerUrl, [tries](const std::string& body) { OnResponceCalifornia(tries, body); },
        [tries] { CaliforniaTryFailed(tries); })
        ->Run();
}

} // namespace

void RequestIsGdpr::Start(std::function<void(bool)> onResult, std::function<void()> onFail) {
    // Nothing else needs to be kept by the caller: the handlers and delayed actions hold the
    // shared Tries until one of them reports.
    auto tries = std::make_shared<Tries>();
    tries->onResult = std::move(onResult);
    tries->onFail = std::move(onFail);
    GdprTry(tries);
}

void RequestIsCalifornia::Start(std::function<void(bool)> onResult, std::function<void()> onFail) {
    auto tries = std::make_shared<Tries>();
    tries->onResult = std::move(onResult);
    tries->onFail = std::move(onFail);
    CaliforniaTry(tries);
}

} // namespace gates

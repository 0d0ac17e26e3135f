/*
 * Each call from the controller overwrites or extends one in-memory record that GetRecord()
 * exposes; no order is enforced, so tracking can be recorded before initialisation.
 */
#include "sdk/fraud/StandIn.h"

#include "engine/core/Log.h"

namespace sdk::fraud {

void StandIn::Initialize(const gates::behaviour::Settings& settings) {
    _record.initialized = true;
    _record.hasToken = !settings.appToken.empty() && settings.appToken != "no_token";
    _record.flavour = settings.flavour;
    engine::Log::Info(std::string("[Quago] initialised (") + (_record.hasToken ? "app token set" : "no app token") +
                      ")");
}

void StandIn::BeginTracking() {
    _record.tracking = true;
    engine::Log::Info("[Quago] tracking");
}

void StandIn::SetUserId(const std::string& userId) {
    _record.userId = userId;
    engine::Log::Info("[Quago] user id set");
}

void StandIn::SetKeyValues(const std::string& key, const std::string& value) {
    // Appended, not replaced: setting the same key twice leaves two pairs, in call order.
    _record.keyValues.emplace_back(key, value);
}

} // namespace sdk::fraud

#pragma once

// The desktop stand-in of the behavioural fraud-detection SDK. It collects nothing; it records
// that it was started, tracking began, and which user id and key values it was given, and writes a
// console line for each (never the app token).

#include "sdk/fraud/BehaviourSdk.h"

#include <string>
#include <utility>
#include <vector>

namespace sdk::fraud {

struct Record {
    bool initialized = false;
    bool tracking = false;
    bool hasToken = false; // a token other than the default "no_token" was given
    gates::behaviour::Flavour flavour = gates::behaviour::Flavour::Development;
    std::string userId;
    std::vector<std::pair<std::string, std::string>> keyValues;
};

class StandIn final : public gates::behaviour::IBehaviourSdk {
public:
    void Initialize(const gates::behaviour::Settings& settings) override;
    void BeginTracking() override;
    void SetUserId(const std::string& userId) override;
    void SetKeyValues(const std::string& key, const std::string& value) override;

    const Record& GetRecord() const { return _record; }

private:
    Record _record;
};

} // namespace sdk::fraud

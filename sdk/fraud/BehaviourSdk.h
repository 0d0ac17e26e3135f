#pragma once

// What the behavioural fraud SDK's controller needs of the vendor's SDK: start it with an app
// token, begin tracking, and tell it the player's id and key values. The desktop's implementation
// is the stand-in in sdk/fraud; the app installs it.

#include <memory>
#include <string>

namespace gates::behaviour {

enum class Flavour {
    Production,
    Development
};

enum class LogLevel {
    Info,
    Warning,
    Error
};

struct Settings {
    std::string appToken; // a secret of the deployment: never logged
    Flavour flavour = Flavour::Production;
    LogLevel logLevel = LogLevel::Info;
};

class IBehaviourSdk {
public:
    virtual ~IBehaviourSdk() = default;
    virtual void Initialize(const Settings& settings) = 0;
    virtual void BeginTracking() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetKeyValues(const std::string& key, const std::string& value) = 0;
};

// The SDK in use; none until the app installs one (the controller then starts nothing).
class BehaviourSdk {
public:
    static IBehaviourSdk* Get();
    static void Install(std::unique_ptr<IBehaviourSdk> sdk);
};

} // namespace gates::behaviour

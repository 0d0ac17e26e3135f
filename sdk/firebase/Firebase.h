#pragma once

// The Firebase SDK as the app sees it: a dependency check, Analytics, Crashlytics, Cloud
// Messaging and Remote Config. The app talks only to these interfaces; on the desktop they are
// served by the stand-in of StandIn.h.
//
// Everything here is main-thread only. Asynchronous results are Futures that the caller polls
// once per frame; the SDK completes them from its per-frame Update().

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sdk::firebase {

using Clock = std::chrono::system_clock;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

// The result of an asynchronous call. Copies share one state.
template <class T>
class Future {
public:
    Future() : _state(std::make_shared<State>()) {}
    bool IsCompleted() const { return _state->completed; }
    bool IsFaulted() const { return _state->completed && !_state->error.empty(); }
    const std::string& Error() const { return _state->error; }
    // The result once completed without fault; a default value otherwise.
    const T& Result() const { return _state->result; }

    void Complete(T result) {
        _state->result = std::move(result);
        _state->completed = true;
    }
    void Fail(std::string error) {
        _state->error = error.empty() ? "failed" : std::move(error);
        _state->completed = true;
    }

private:
    struct State {
        bool completed = false;
        std::string error;
        T result{};
    };
    std::shared_ptr<State> _state;
};

struct Nothing {};

// ---- App -------------------------------------------------------------------------------------
class IApp {
public:
    virtual ~IApp() = default;
    virtual const std::string& Name() const = 0;
};

// ---- Analytics -------------------------------------------------------------------------------
using ParameterValue = std::variant<std::string, std::int64_t, double>;
struct Parameter {
    std::string name;
    ParameterValue value;
};

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
};

// ---- Crashlytics -----------------------------------------------------------------------------
class ICrashlytics {
public:
    virtual ~ICrashlytics() = default;
    // When on, an exception that escapes to std::terminate is recorded as a fatal crash first.
    virtual void SetReportUncaughtExceptionsAsFatal(bool enabled) = 0;
    virtual bool ReportsUncaughtExceptionsAsFatal() const = 0;
    virtual void RecordError(const std::string& message, bool fatal) = 0;
    virtual void Log(const std::string& message) = 0;
};

// ---- Cloud Messaging -------------------------------------------------------------------------
struct Message {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
};

class IMessaging {
public:
    virtual ~IMessaging() = default;
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const Message& message)>;
    // Handlers are called from Update(). The returned id removes them again.
    virtual int AddTokenReceived(TokenHandler handler) = 0;
    virtual void RemoveTokenReceived(int id) = 0;
    virtual int AddMessageReceived(MessageHandler handler) = 0;
    virtual void RemoveMessageReceived(int id) = 0;
};

// ---- Remote Config ---------------------------------------------------------------------------
enum class ValueSource {
    StaticValue,
    DefaultValue,
    RemoteValue
};
enum class FetchStatus {
    NoFetchYet,
    Success,
    Failure,
    Pending
};

// One configuration value, kept as text and converted on request.
class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(std::string text, ValueSource source) : _text(std::move(text)), _source(source) {}
    const std::string& StringValue() const { return _text; }
    std::int64_t LongValue() const; // 0 when the text is not an integer
    double DoubleValue() const;     // 0 when the text is not a number
    bool BooleanValue() const;      // "true", "1", "yes", "y", "on" in any case
    ValueSource Source() const { return _source; }

private:
    std::string _text;
    ValueSource _source = ValueSource::StaticValue;
};

struct ConfigInfo {
    FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
    Clock::time_point fetchTime{}; // time of the last successful fetch
};

struct ConfigUpdate {
    std::string error; // empty when the update is good
    std::vector<std::string> updatedKeys;
};

using DefaultValue = std::variant<bool, std::int64_t, double, std::string>;

class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    // Fetches the remote values unless the last fetch is younger than cacheExpiration.
    virtual Future<Nothing> FetchAsync(std::chrono::nanoseconds cacheExpiration) = 0;
    virtual ConfigInfo Info() const = 0;
    // Makes the last fetched values the active ones; true when they changed anything.
    virtual Future<bool> ActivateAsync() = 0;
    virtual Future<Nothing> SetDefaultsAsync(const std::map<std::string, DefaultValue>& defaults) = 0;
    // Keys of the active values and the defaults.
    virtual std::vector<std::string> Keys() const = 0;
    virtual ConfigValue GetValue(const std::string& key) const = 0;
    using UpdateListener = std::function<void(const ConfigUpdate& update)>;
    virtual int AddOnConfigUpdateListener(UpdateListener listener) = 0;
    virtual void RemoveOnConfigUpdateListener(int id) = 0;
};

// ---- The SDK ---------------------------------------------------------------------------------
class IFirebase {
public:
    virtual ~IFirebase() = default;
    virtual Future<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    // The default app; created on first use.
    virtual IApp& DefaultInstance() = 0;
    virtual IAnalytics& Analytics() = 0;
    virtual ICrashlytics& Crashlytics() = 0;
    virtual IMessaging& Messaging() = 0;
    virtual IRemoteConfig& RemoteConfig() = 0;
    // Completes due work and raises due events; called once per frame on the main thread.
    virtual void Update() = 0;
};

// The SDK in use. Until one is installed, a stand-in with default settings is made.
class Firebase {
public:
    static IFirebase& Get();
    static void Install(std::unique_ptr<IFirebase> sdk);
};

} // namespace sdk::firebase

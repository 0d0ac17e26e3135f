#pragma once

// Remote configuration: once Firebase is ready the values are fetched and activated, the
// controller is marked updated and OnDataUpdated is raised; real-time updates are activated as
// they come and cached for the next run. A failed fetch is tried again after a fixed delay, or
// sooner when the network comes back. Main thread only.

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/utils/DateTime.h"
#include "kit/startup/SingletonMonoless.h"
#include "sdk/firebase/Firebase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

namespace kit {

// The type a cached remote value declares for its key, so that the cache keeps that type.
enum class RemoteValueType {
    Bool,
    Int,
    Float,
    Text
};

class FirebaseRemoteConfigController : public SingletonMonoless<FirebaseRemoteConfigController> {
public:
    static constexpr double FetchRetrySeconds = 30.0;

    static bool IsUpdated();
    // The last fetch failed (it is being tried again); what waits for the fetch may go on with the
    // cached or default values.
    static bool HasFetchFailed();
    static DateTime FetchTime();
    static engine::Event<>& OnDataUpdated();

    // Runs the action at once when updated, otherwise when the first fetch has succeeded.
    static void ExecuteWhenInited(std::function<void()> action);

    template <class T>
    static T GetValue(const std::string& key, const T& defaultValue);
    // True unless the configuration is updated and knows the key.
    static bool IsDefaultValue(const std::string& key);

    static void AddDefault(const std::string& key, sdk::firebase::DefaultValue value, bool isApply);
    static void AddDefault(const std::map<std::string, sdk::firebase::DefaultValue>& values, bool isApply);

    // The service's start hook: fetch once Firebase is ready.
    void StartService() override;
    // Starts the fetch routine on the hub (a fetch already running is followed by one more).
    static void FetchData();
    static engine::Routine FetchDataAsyncRoutine();

    static void DeclareType(const std::string& key, RemoteValueType type);
    // Forgets the state of this run (for a fresh start).
    static void Reset();

private:
    static sdk::firebase::ConfigValue RawValue(const std::string& key);
    static void SetDefaults();
    static void AddListenerOnce();
    static void OnConfigUpdated(const sdk::firebase::ConfigUpdate& update);
    static engine::Routine ActivateUpdate(std::vector<std::string> keys);
    static void WriteCache(const std::vector<std::string>& keys);
    static void RetryLater();
    static engine::Routine Retrying();
    static int ParseInt(const std::string& text);
    static float ParseFloat(std::string text);
};

template <class T>
T FirebaseRemoteConfigController::GetValue(const std::string& key, const T& defaultValue) {
    if (IsDefaultValue(key)) return defaultValue;
    sdk::firebase::ConfigValue value = RawValue(key);
    if constexpr (std::is_same_v<T, std::string>)
        return value.StringValue();
    else if constexpr (std::is_same_v<T, bool>)
        return value.BooleanValue();
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return value.LongValue();
    else if constexpr (std::is_same_v<T, double>)
        return value.DoubleValue();
    else if constexpr (std::is_same_v<T, int>)
        return ParseInt(value.StringValue());
    else if constexpr (std::is_same_v<T, float>)
        return ParseFloat(value.StringValue());
    else if constexpr (std::is_same_v<T, sdk::firebase::ValueSource>)
        return value.Source();
    else
        static_assert(!sizeof(T), "no remote conversion for this type");
}

} // namespace kit

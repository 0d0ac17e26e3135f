/*
 * Fetches the remote configuration, activates it and tells listeners, with all progress kept in
 * one shared State. StartService queues FetchData behind the Firebase gate; the fetch routine then
 * either publishes the values or hands over to Retrying, which calls FetchData again. Later
 * changes arrive through the update listener, are moved to the main thread, activated and written
 * to the preferences under the same keys the cached values read. Defaults gathered before the
 * first success are sent by the fetch routine itself and again by any queued SetDefaults.
 */
#include "kit/remote/FirebaseRemoteConfigController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/Coroutines.h"
#include "kit/remote/FirebaseInitializer.h"
#include "kit/utils/InvariantNumber.h"
#include "kit/startup/MainThreadDispatcher.h"

#include <algorithm>
#include <memory>

namespace kit {

namespace {

struct State {
    bool isUpdated = false;
    DateTime fetchTime = DateTime::MinValue();
    std::map<std::string, sdk::firebase::DefaultValue> defaults;
    bool isWaitingInitToSetDefaults = false;
    std::unique_ptr<ConditionWaitActionQueue> waitQueue;
    bool listenerAdded = false;
    bool fetching = false;
    bool fetchAgain = false;
    bool retryWaiting = false;
    bool lastFetchFailed = false;
    std::map<std::string, RemoteValueType> declared;
};

State& S() {
    static State state;
    return state;
}

sdk::firebase::IRemoteConfig& Sdk() {
    return sdk::firebase::Firebase::Get().RemoteConfig();
}

// Counts in units of 1/TicksPerSecond from the clock's epoch and shifts by UnixEpochTicks, so a
// time point at the epoch gives exactly UnixEpochTicks. Anything finer than one tick is cut off.
DateTime ToDateTime(sdk::firebase::Clock::time_point time) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TicksPerSecond>>;
    return DateTime::FromTicks(DateTime::UnixEpochTicks +
                                   std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count(),
                               DateTimeKind::Utc);
}

bool IsKnownKey(const std::string& key) {
    auto keys = Sdk().Keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

bool FirebaseRemoteConfigController::IsUpdated() {
    return S().isUpdated;
}
bool FirebaseRemoteConfigController::HasFetchFailed() {
    return S().lastFetchFailed;
}
DateTime FirebaseRemoteConfigController::FetchTime() {
    return S().fetchTime;
}

engine::Event<>& FirebaseRemoteConfigController::OnDataUpdated() {
    static engine::Event<> event("OnDataUpdated");
    return event;
}

void FirebaseRemoteConfigController::ExecuteWhenInited(std::function<void()> action) {
    auto& s = S();
    if (!s.waitQueue) s.waitQueue = std::make_unique<ConditionWaitActionQueue>([] { return S().isUpdated; }, 0.0f);
    s.waitQueue->InvokeOnReady(std::move(action));
}

bool FirebaseRemoteConfigController::IsDefaultValue(const std::string& key) {
    return !S().isUpdated || !IsKnownKey(key);
}

sdk::firebase::ConfigValue FirebaseRemoteConfigController::RawValue(const std::string& key) {
    return Sdk().GetValue(key);
}

// Text that is not a number gives 0, not the default the caller passed to GetValue; that default
// is used just for keys that are not known.
int FirebaseRemoteConfigController::ParseInt(const std::string& text) {
    return InvariantNumber::ParseInt(text).value_or(0);
}

// A decimal comma is accepted: "1,5" becomes "1.5" and yields 1.5. The text is taken by value
// because it is edited in place.
float FirebaseRemoteConfigController::ParseFloat(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return InvariantNumber::ParseFloat(text).value_or(0.0f);
}

void FirebaseRemoteConfigController::AddDefault(const std::string& key, sdk::firebase::DefaultValue value,
                                                bool isApply) {
    S().defaults[key] = std::move(value);
    if (isApply) SetDefaults();
}

void FirebaseRemoteConfigController::AddDefault(const std::map<std::string, sdk::firebase::DefaultValue>& values,
                                                bool isApply) {
    for (const auto& [key, value] : values) S().defaults[key] = value;
    if (isApply) SetDefaults();
}

// Before the first success this queues itself once, and the flag keeps further calls from queueing
// more. Three AddDefault calls with isApply thus share one queued run, which is enough because the
// whole map is sent each time.
void FirebaseRemoteConfigController::SetDefaults() {
    auto& s = S();
    if (s.isUpdated) {
        Sdk().SetDefaultsAsync(s.defaults);
        s.isWaitingInitToSetDefaults = false;
    } else if (!s.isWaitingInitToSetDefaults) {
        s.isWaitingInitToSetDefaults = true;
        ExecuteWhenInited(&FirebaseRemoteConfigController::SetDefaults);
    }
}

void FirebaseRemoteConfigController::DeclareType(const std::string& key, RemoteValueType type) {
    S().declared[key] = type;
}

void FirebaseRemoteConfigController::StartService() {
    FirebaseInitializer::ExecuteOnReady(&FirebaseRemoteConfigController::FetchData);
}

void FirebaseRemoteConfigController::FetchData() {
    Coroutines::StartRoutine(FetchDataAsyncRoutine());
}

engine::Routine FirebaseRemoteConfigController::FetchDataAsyncRoutine() {
    auto& s = S();
    if (s.fetching) {
        // Asked again while a fetch runs (a changed user property): fetch once more after it.
        s.fetchAgain = true;
        co_return;
    }
    s.fetching = true;
    AddListenerOnce();

    // In Firebase this argument is the age up to which cached values still count as fresh; 100 ns
    // makes practically every call ask the server.
    auto fetch = Sdk().FetchAsync(std::chrono::nanoseconds(100));
    while (!fetch.IsCompleted()) co_await engine::NextFrame();
    auto info = Sdk().Info();
    // A future can complete without a fault although the fetch did not succeed, so the reported
    // status is tested too.
    if (fetch.IsFaulted() || info.lastFetchStatus != sdk::firebase::FetchStatus::Success) {
        engine::Log::Warning("[FirebaseRemote]: fetch failed (" + fetch.Error() + "); trying again in " +
                             std::to_string(static_cast<int>(FetchRetrySeconds)) + " s or when the network is back");
        s.fetching = false;
        s.lastFetchFailed = true;
        RetryLater();
    } else {
        auto activate = Sdk().ActivateAsync();
        while (!activate.IsCompleted()) co_await engine::NextFrame();
        // The order below matters. The defaults are in place before isUpdated lets readers and
        // queued actions through, and both the time and the flag are set before the event, so that
        // a handler reading a cached value gets the new one.
        s.fetchTime = ToDateTime(info.fetchTime);
        auto defaults = Sdk().SetDefaultsAsync(s.defaults);
        while (!defaults.IsCompleted()) co_await engine::NextFrame();
        s.lastFetchFailed = false;
        s.isUpdated = true;
        s.fetching = false;
        OnDataUpdated().Raise();
    }
    // Reached after success and failure alike. The request is cleared first, so the follow-up
    // fetch does not ask for yet another one.
    if (s.fetchAgain) {
        s.fetchAgain = false;
        FetchData();
    }
}

void FirebaseRemoteConfigController::RetryLater() {
    // One waiter is enough: further failures while it waits do not start a second one.
    if (S().retryWaiting) return;
    S().retryWaiting = true;
    Coroutines::StartRoutine(Retrying());
}

// Waits for the network to return or for the delay to pass with the network up. Failing at 100 s
// with a steady network, it retries at 130 s; if the network drops and returns at 112 s, it
// retries then. If it is still down at 130 s, the loop goes on until it is back.
engine::Routine FirebaseRemoteConfigController::Retrying() {
    engine::Engine* engine = engine::Engine::Current();
    const double start = engine ? engine->RealTime() : 0;
    bool wasReachable = FirebaseInitializer::IsNetworkReachable();
    for (;;) {
        co_await engine::NextFrame();
        bool reachable = FirebaseInitializer::IsNetworkReachable();
        bool networkBack = reachable && !wasReachable;
        wasReachable = reachable;
        engine::Engine* now = engine::Engine::Current();
        bool delayOver = now && now->RealTime() - start >= FetchRetrySeconds;
        if (networkBack || (delayOver && reachable)) break;
    }
    S().retryWaiting = false;
    // Another fetch may have succeeded or started during the wait, in which case there is nothing
    // left to retry.
    if (S().lastFetchFailed && !S().fetching) FetchData();
}

void FirebaseRemoteConfigController::AddListenerOnce() {
    auto& s = S();
    if (s.listenerAdded) return;
    s.listenerAdded = true;
    // The callback can come from a thread other than the main one, while State is used without a
    // lock, so it is passed on. The update is captured by copy because the reference may not last
    // until the queue runs.
    Sdk().AddOnConfigUpdateListener([](const sdk::firebase::ConfigUpdate& update) {
        engine::Engine* engine = engine::Engine::Current();
        if (engine && !engine->IsMainThread())
            MainThreadDispatcher::Enqueue([update] { OnConfigUpdated(update); });
        else
            OnConfigUpdated(update);
    });
}

void FirebaseRemoteConfigController::OnConfigUpdated(const sdk::firebase::ConfigUpdate& update) {
    if (!update.error.empty()) return;
    Coroutines::StartRoutine(ActivateUpdate(update.updatedKeys));
}

// Takes the keys by value: the routine suspends, and a reference to the listener's update could be
// dead when it resumes. It leaves isUpdated alone, since that marks the first successful fetch.
engine::Routine FirebaseRemoteConfigController::ActivateUpdate(std::vector<std::string> keys) {
    auto activate = Sdk().ActivateAsync();
    while (!activate.IsCompleted()) co_await engine::NextFrame();
    S().fetchTime = ToDateTime(Sdk().Info().fetchTime);
    // Written after the activation, so the cache holds the new values, not the old ones.
    WriteCache(keys);
    OnDataUpdated().Raise();
}

// Stores each changed key in the form its declared type is read back in, so the next run finds the
// new value even if no cached value object asks for it in this one.
void FirebaseRemoteConfigController::WriteCache(const std::vector<std::string>& keys) {
    const auto& declared = S().declared;
    for (const auto& key : keys) {
        const std::string prefsKey = key + "_cached";
        if (!IsKnownKey(key)) {
            engine::PlayerPrefs::DeleteKey(prefsKey); // gone remotely: the code default applies again
            continue;
        }
        const std::string text = RawValue(key).StringValue();
        auto it = declared.find(key);
        if (it != declared.end()) {
            switch (it->second) {
            case RemoteValueType::Bool:
                engine::PlayerPrefs::SetInt(prefsKey, RawValue(key).BooleanValue() ? 1 : 0);
                break;
            case RemoteValueType::Int:
                engine::PlayerPrefs::SetInt(prefsKey, ParseInt(text));
                break;
            case RemoteValueType::Float:
                engine::PlayerPrefs::SetFloat(prefsKey, ParseFloat(text));
                break;
            case RemoteValueType::Text:
                engine::PlayerPrefs::SetString(prefsKey, text);
                break;
            }
            continue;
        }
        // No value of this run declares the key: guess its type from the text.
        if (auto i = InvariantNumber::ParseInt(text)) {
            engine::PlayerPrefs::SetInt(prefsKey, *i);
        } else if (auto f = InvariantNumber::ParseFloat(text)) {
            engine::PlayerPrefs::SetFloat(prefsKey, *f);
        } else {
            // Text that is not a number: "TRUE" is cached as 1 and "False" as 0, while anything
            // else keeps its original case. The unsigned char parameter matters, as std::tolower
            // is undefined for negative values other than EOF.
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower == "true" || lower == "false")
                engine::PlayerPrefs::SetInt(prefsKey, lower == "true" ? 1 : 0);
            else
                engine::PlayerPrefs::SetString(prefsKey, text);
        }
    }
    engine::PlayerPrefs::Save();
}

void FirebaseRemoteConfigController::Reset() {
    // The declared types survive because they are registered in constructors, which do not run
    // again for objects that already exist.
    auto declared = std::move(S().declared);
    S() = State{};
    S().declared = std::move(declared);
}

} // namespace kit

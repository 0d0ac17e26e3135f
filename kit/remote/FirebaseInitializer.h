#pragma once

// The one gate in front of every use of Firebase: once the device reports a network, the SDK is
// asked to check its dependencies, again every 3 s until they are available. Work handed to
// ExecuteOnReady runs once that has happened.

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/startup/SingletonMonoless.h"
#include "sdk/firebase/Firebase.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class FirebaseInitializer : public SingletonMonoless<FirebaseInitializer> {
public:
    static constexpr double DependencyRetrySeconds = 3.0;

    static bool IsFirebaseInitialized();
    static sdk::firebase::DependencyStatus dependencyStatus();
    static engine::Event<>& OnFirebaseInitialized();
    static void ExecuteOnReady(std::function<void()> action);

    // The service's hooks: the start-up routine on the first frame; the SDK's own work each frame.
    void StartService() override;
    void Tick() override;

    // Whether the device reports a network (any state but not reachable).
    static bool IsNetworkReachable();
    // Forgets the state of this run (for a fresh start).
    static void Reset();

private:
    static engine::Routine Starting();
    static void CheckDependencies();
    static engine::Routine AwaitDependencies(sdk::firebase::Future<sdk::firebase::DependencyStatus> future);
};

// Turns on crash reporting, with uncaught exceptions reported as fatal, once Firebase is ready.
class FirebaseCrashlyticsInitializer {
public:
    FirebaseCrashlyticsInitializer();
    bool IsFirebaseCrashlyticsReady() const { return *_ready; }

private:
    std::shared_ptr<bool> _ready = std::make_shared<bool>(false);
};

// Cloud messaging: keeps the registration token; incoming messages only reach the silent log.
class FirebaseMessagingController : public SingletonMonoless<FirebaseMessagingController> {
public:
    void StartService() override;
    void SubscribeEvents();
    void UnsubscribeEvents();
    void OnDispose() override { UnsubscribeEvents(); }

    // The last registration token, empty until one arrives. A secret: never logged.
    const std::string& Token() const { return _token; }
    bool IsSubscribed() const { return _isSubscribed; }

private:
    std::string _token;
    bool _isSubscribed = false;
    int _tokenHandler = 0;
    int _messageHandler = 0;
};

class FirebaseLogger {
public:
    // Once Firebase is ready, logs one analytics event with a text parameter per entry, in order.
    static void SubmitCustomStats(std::vector<std::pair<std::string, std::string>> stats, std::string eventName);
};

} // namespace kit

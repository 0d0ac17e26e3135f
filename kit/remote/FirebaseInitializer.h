#pragma once

// The one gate in front of every use of Firebase: once the device reports a network, the SDK is
// asked to check its dependencies, again every 3 s until they are available. Work handed to
// ExecuteOnReady runs once that has happened.

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "kit/startup/SingletonMonoless.h"
#include "sdk/firebase/Firebase.h"

#include <functional>
#include <string>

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

} // namespace kit

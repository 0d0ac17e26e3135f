/*
 * Brings Firebase up and holds back work that needs it until then. Starting waits for the network,
 * launches the dependency check, then polls the shared State and raises the event.
 * AwaitDependencies is what sets the initialized flag, or else schedules another check. Queued
 * actions wait on that same flag, so they may be handed in before the service starts. The routines
 * poll once a frame instead of blocking.
 */
#include "kit/remote/FirebaseInitializer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "kit/startup/Coroutines.h"
#include "kit/net/ZeoNetworking.h"

#include <memory>
#include <optional>

namespace kit {

namespace {

struct State {
    bool initialized = false;
    sdk::firebase::DependencyStatus status = sdk::firebase::DependencyStatus::UnavailableOther;
    std::unique_ptr<ConditionWaitActionQueue> queue;
};

State& S() {
    static State state;
    return state;
}

} // namespace

bool FirebaseInitializer::IsFirebaseInitialized() {
    return S().initialized;
}
sdk::firebase::DependencyStatus FirebaseInitializer::dependencyStatus() {
    return S().status;
}

engine::Event<>& FirebaseInitializer::OnFirebaseInitialized() {
    static engine::Event<> event("OnFirebaseInitialized");
    return event;
}

void FirebaseInitializer::ExecuteOnReady(std::function<void()> action) {
    auto& s = S();
    // The queue is made by the first caller, so no start order is needed. Its condition reads the
    // flag through S() at each test, not a copy taken here.
    if (!s.queue) s.queue = std::make_unique<ConditionWaitActionQueue>([] { return S().initialized; }, 0.0f);
    s.queue->InvokeOnReady(std::move(action));
}

bool FirebaseInitializer::IsNetworkReachable() {
    return ZeoNetworking::isInternetConnectionAvailable();
}

void FirebaseInitializer::StartService() {
    Coroutines::StartRoutine(Starting());
}

void FirebaseInitializer::Tick() {
    sdk::firebase::Firebase::Get().Update();
}

engine::Routine FirebaseInitializer::Starting() {
    while (!IsNetworkReachable()) co_await engine::NextFrame();
    CheckDependencies();
    while (!S().initialized) co_await engine::NextFrame();
    OnFirebaseInitialized().Raise();
}

void FirebaseInitializer::CheckDependencies() {
    Coroutines::StartRoutine(AwaitDependencies(sdk::firebase::Firebase::Get().CheckAndFixDependenciesAsync()));
}

engine::Routine FirebaseInitializer::AwaitDependencies(sdk::firebase::Future<sdk::firebase::DependencyStatus> future) {
    while (!future.IsCompleted()) co_await engine::NextFrame();
    auto& s = S();
    // The result is read only if the future did not fault; a faulted check counts as
    // UnavailableOther and so takes the same retry path below.
    s.status = future.IsFaulted() ? sdk::firebase::DependencyStatus::UnavailableOther : future.Result();
    if (s.status == sdk::firebase::DependencyStatus::Available) {
        s.initialized = true;
        co_return;
    }
    engine::Log::Error(std::string("Could not resolve all Firebase dependencies ") + sdk::firebase::ToString(s.status) +
                       ". Retry in 3 seconds...");
    // Each retry begins a new future and a new routine. Starting is still polling the flag
    // meanwhile, so it needs no restart.
    Coroutines::ActionDelayed(&FirebaseInitializer::CheckDependencies, DependencyRetrySeconds);
}

void FirebaseInitializer::Reset() {
    auto& s = S();
    s.initialized = false;
    s.status = sdk::firebase::DependencyStatus::UnavailableOther;
    s.queue.reset();
}

} // namespace kit

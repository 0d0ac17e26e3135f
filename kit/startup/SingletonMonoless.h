#pragma once

// Base of every service object: a plain object (not an engine object), one per class, created once
// by AppInit at start-up and kept for the whole run.
//
//   class PushController : public kit::SingletonMonoless<PushController> {
//   protected:
//       void Setup() override;             // hooks in this order; all empty by default
//       void StartService() override;
//   };
//   PushController::Instance()             // nullptr until created (or when disabled)
//
// Creation (InitializeService) runs, in order: Setup(); subscribe Tick, FixedTick, OnPauseChanged,
// OnFocusChanged and OnQuit to the hub's events; SetupSingleton(); schedule StartService() for the
// next frame. The instance is set only after all of that returns, so set-up may use only services
// created earlier. Do set-up work in Setup, not in a constructor: the hooks run after the
// constructors (C++ cannot call overrides from a base constructor).

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "kit/startup/Coroutines.h"
#include "kit/startup/EngineEventHub.h"

namespace kit {

// The service marker.
class ISingletonMonoless {
public:
    virtual ~ISingletonMonoless() = default;
    virtual void Dispose() = 0;
};

template <typename T>
class SingletonMonoless : public ISingletonMonoless {
public:
    static T* Instance() { return _instance; }

    // Creates the service and stores it in Instance. The object stays alive for the whole run (the
    // services registry owns it). False when it exists already or its creation failed (logged).
    static bool InitializeService();

    // Runs a routine for the service on the hub.
    engine::RoutineHandle StartRoutine(engine::Routine routine) { return Coroutines::StartRoutine(std::move(routine)); }

    // OnDispose, then removes the hub subscriptions and clears Instance. Nothing in the app calls it.
    void Dispose() override;

protected:
    SingletonMonoless() = default;

    virtual void Setup() {}
    virtual void SetupSingleton() {}
    virtual void StartService() {}
    virtual void Tick() {}
    virtual void FixedTick() {}
    virtual void OnFocusChanged(bool /*hasFocus*/) {}
    virtual void OnPauseChanged(bool /*isPaused*/) {}
    virtual void OnQuit() {}
    virtual void OnDispose() {}

private:
    void Construct();
    void Unsubscribe();

    static inline T* _instance = nullptr;
    engine::CallbackId _tick, _fixedTick, _pause, _focus, _quit;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Owns the services for the run (they are never destroyed while it runs).
class ServiceObjects {
public:
    static void Keep(std::unique_ptr<ISingletonMonoless> service);
    // Disposes every service, newest first, and frees them (for a fresh start in tests).
    static void DisposeAll();
    static std::size_t Count();
};

template <typename T>
bool SingletonMonoless<T>::InitializeService() {
    if (_instance) return false;
    std::unique_ptr<T> service(new T());
    SingletonMonoless<T>& base = *service;
    try {
        base.Construct();
    } catch (...) {
        base.Unsubscribe();
        *base._alive = false;
        throw; // AppInit logs it and goes on with the next service
    }
    _instance = service.get();
    ServiceObjects::Keep(std::move(service));
    return true;
}

template <typename T>
void SingletonMonoless<T>::Construct() {
    Setup();
    _tick = EngineEventHub::OnFrameEvent.Add([this] { Tick(); });
    _fixedTick = EngineEventHub::OnFixedStepEvent.Add([this] { FixedTick(); });
    _pause = EngineEventHub::OnPauseEvent.Add([this](bool paused) { OnPauseChanged(paused); });
    _focus = EngineEventHub::OnFocusEvent.Add([this](bool focus) { OnFocusChanged(focus); });
    _quit = EngineEventHub::OnQuitEvent.Add([this] { OnQuit(); });
    SetupSingleton();
    // The start hook runs on the next frame; a service disposed or failed before then is skipped.
    Coroutines::ActionDelayed([this, alive = std::weak_ptr<bool>(_alive)] {
        if (auto flag = alive.lock(); flag && *flag) StartService();
    });
}

template <typename T>
void SingletonMonoless<T>::Unsubscribe() {
    if (!_tick.IsEmpty()) EngineEventHub::OnFrameEvent.Remove(_tick);
    if (!_fixedTick.IsEmpty()) EngineEventHub::OnFixedStepEvent.Remove(_fixedTick);
    if (!_pause.IsEmpty()) EngineEventHub::OnPauseEvent.Remove(_pause);
    if (!_focus.IsEmpty()) EngineEventHub::OnFocusEvent.Remove(_focus);
    if (!_quit.IsEmpty()) EngineEventHub::OnQuitEvent.Remove(_quit);
    _tick = _fixedTick = _pause = _focus = _quit = engine::CallbackId();
}

template <typename T>
void SingletonMonoless<T>::Dispose() {
    OnDispose();
    Unsubscribe();
    *_alive = false;
    if (_instance == static_cast<T*>(this)) _instance = nullptr;
}

} // namespace kit

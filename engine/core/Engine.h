#pragma once

// The engine core: the clock, the frame loop, objects and components, scenes, resources, templates,
// routines and the main-thread queue. The game's code is written against it as against a phone game
// engine; the model is deliberately the familiar one (GameObject, Component, AddComponent<T>,
// GetComponent<T>, SetActive, DontDestroyOnLoad, Destroy).
//
// Overview
//   Engine engine;                      // one per program (tests make one per test); Engine::Current()
//   engine.Step(1.0 / 60);              // runs one frame with that much real time passed
//   engine.Run({...});                  // the desktop loop: steps from a steady clock until Quit()
//
// One frame (Step) runs, in this order:
//   1. the main-thread queue (Post from any thread; actions run here, on the main thread)
//   2. input: every InputBackend's PollInput, then FramePhase::Input hooks
//   3. Start of components enabled in an earlier frame
//   4. fixed steps (0..cap): FixedUpdate of components, then FramePhase::FixedStep hooks
//   5. Update of components, then FramePhase::Update hooks
//   6. routines whose wait is over
//   7. FramePhase::AfterRoutines hooks (tweens)
//   8. LateUpdate of components, then FramePhase::LateUpdate hooks
//   9. deferred destruction (Destroy), then a scene load requested during the frame
//  10. FramePhase::BeforeRender hooks, then every RenderBackend's Render
//
// Objects: CreateObject(name, parent) makes a GameObject in the active scene; components are added
// with AddComponent<T>(args...) and found with GetComponent<T>(). Destroy(object or component) takes
// effect at the end of the frame (OnDisable, OnDestroy, routines stopped). ObjectRef<T> is a weak
// reference that answers nullptr once its object is gone. UI nodes are objects carrying a
// rect-transform component (engine/ui).
//
// Scenes: AddScene(name, builder) in build order; LoadScene(name or index) destroys every object
// not marked DontDestroyOnLoad and runs the builder. Inside a frame the load happens at the end of it.
//
// Routines: C++20 coroutines returning engine::Routine that co_await NextFrame(), WaitSeconds(s)
// (scaled), WaitRealSeconds(s), WaitUntil(pred), WaitWhile(pred), any WaitInstruction subclass, or a
// nested Routine. StartRoutine runs the first step at once and returns a handle for StopRoutine; a
// routine hosted by a component stops with it.
//
// Resources: GetResources().LoadText("Configs") reads assets/Configs.json (see Resources.h).
// Templates: GetTemplates().Register("HUD", builder); Instantiate("HUD") builds a fresh object.
// Application: SetFocus, SetPaused and Quit deliver OnApplicationFocus/Pause/Quit to components and
// raise FocusChanged, PauseChanged and Quitting.
// Backends: AddInputBackend / AddRenderBackend plug in a window, input and drawing (engine/render);
// without them the engine runs headless.
//
// Everything except MainThreadQueue::Post / Engine::Post and the Event add/remove operations is for
// the main thread only. A hook or handler that throws is logged and does not stop the others.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Templates.h"

namespace engine {

class Engine;

// Delivers input once per frame (polls the window, feeds pointer state to the UI, may call
// SetFocus, SetPaused or Quit on the engine).
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void PollInput(Engine& engine) = 0;
};

// Draws the frame, last thing in every frame.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render(Engine& engine) = 0;
};

enum class FramePhase {
    Input,
    FixedStep,
    Update,
    AfterRoutines,
    LateUpdate,
    BeforeRender
};

struct RunOptions {
    long maxFrames = -1;   // < 0: until Quit()
    double fixedDelta = 0; // > 0: every frame advances this much, without waiting (headless)
    double targetFps = 60; // pacing of the real-time loop
};

class Engine {
public:
    using SceneBuilder = std::function<void(Engine&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently constructed engine that still exists (nullptr when none).
    static Engine* Current();

    // Time
    Clock& GetClock() { return _clock; }
    const Clock& GetClock() const { return _clock; }
    double Time() const { return _clock.Time(); }
    double DeltaTime() const { return _clock.DeltaTime(); }
    double RealTime() const { return _clock.RealTime(); }
    std::uint64_t FrameCount() const { return _clock.FrameCount(); }
    void SetTimeScale(double scale) { _clock.SetTimeScale(scale); }

    // The frame loop
    void Step(double realDeltaSeconds);
    long Run(const RunOptions& options); // returns the number of frames run
    bool InFrame() const { return _inFrame; }

    // Work handed to the main thread (safe from any thread).
    void Post(std::function<void()> action) { _queue.Post(std::move(action)); }
    MainThreadQueue& Queue() { return _queue; }
    bool IsMainThread() const { return std::this_thread::get_id() == _mainThread; }

    // Backends (not owned; remove them before destroying them)
    void AddInputBackend(InputBackend* backend);
    void RemoveInputBackend(InputBackend* backend);
    void AddRenderBackend(RenderBackend* backend);
    void RemoveRenderBackend(RenderBackend* backend);

    // Hooks into the frame loop that are not components (tweens, the UI, the app).
    CallbackId AddHook(FramePhase phase, std::function<void()> hook);
    bool RemoveHook(FramePhase phase, const CallbackId& id);

    // Objects
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object); // applies to the object's root
    bool IsPersistent(const GameObject* object) const;
    std::vector<GameObject*> RootObjects() const;  // of every loaded scene, in creation order
    GameObject* Find(std::string_view name) const; // first active object with this name
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    std::size_t ObjectCount() const { return _objects.size(); }

    // Routines
    RoutineHandle StartRoutine(Routine routine, Component* host = nullptr);
    bool StopRoutine(RoutineHandle handle) { return _routines.Stop(handle); }
    bool IsRoutineRunning(RoutineHandle handle) const { return _routines.IsRunning(handle); }
    RoutineRunner& Routines() { return _routines; }

    // Scenes
    int AddScene(std::string name, SceneBuilder builder); // returns the build index
    bool LoadScene(std::string_view name);                // false for an unknown scene
    bool LoadScene(int buildIndex);
    const std::string& ActiveSceneName() const { return _activeSceneName; }
    int ActiveSceneIndex() const { return _activeSceneIndex; } // -1 before the first load
    int SceneCount() const { return static_cast<int>(_scenes.size()); }
    // Raised when a load is accepted (inside a frame the load itself follows at the end of it), and
    // after the new scene is built; every start is followed by its end.
    Event<const std::string&, int> SceneLoadStarted{"SceneLoadStarted"};
    Event<const std::string&, int> SceneLoaded{"SceneLoaded"};

    // Resources and templates
    Resources& GetResources() { return _resources; }
    TemplateRegistry& GetTemplates() { return _templates; }
    GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);

    // Application state
    void SetFocus(bool hasFocus);
    void SetPaused(bool paused);
    void Quit(); // delivers quit once and ends Run after the current frame
    bool HasFocus() const { return _hasFocus; }
    bool IsPaused() const { return _paused; }
    bool QuitRequested() const { return _quitRequested; }
    Event<bool> FocusChanged{"FocusChanged"};
    Event<bool> PauseChanged{"PauseChanged"};
    Event<> Quitting{"Quitting"};

private:
    friend class GameObject;
    friend class Component;

    struct Scene {
        std::string name;
        SceneBuilder builder;
    };

    void Register(Component* component);
    void Activate(Component* component);   // Awake once, then OnEnable when enabled
    void Deactivate(Component* component); // OnDisable when enabled
    void HierarchyActiveChanged(GameObject* object, bool active);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void ProcessDestroys();
    void Compact();
    void DoLoadScene(int index);
    void RunStarts();
    void ForgetPendingStart(Component* component);
    template <typename F>
    void ForEachComponent(F&& f);
    template <typename F>
    void Call(Component* component, const char* hook, F&& f);
    int SlotOf(const GameObject* object) const;

    Clock _clock;
    RoutineRunner _routines{_clock};
    MainThreadQueue _queue;
    Resources _resources;
    TemplateRegistry _templates;
    std::thread::id _mainThread = std::this_thread::get_id();

    std::map<std::uint64_t, std::unique_ptr<GameObject>> _objects; // by id = creation order
    std::uint64_t _nextObjectId = 1;
    std::vector<Component*> _components; // creation order; null where destroyed
    std::unordered_map<const Component*, std::size_t> _componentSlots;
    std::uint64_t _nextComponentOrder = 1;
    std::vector<Component*> _startPending; // enabled once, Start not run yet; null where destroyed
    std::vector<GameObject*> _pendingObjectDestroys;
    std::vector<Component*> _pendingComponentDestroys;

    std::vector<Scene> _scenes;
    std::string _activeSceneName;
    int _activeSceneIndex = -1;
    int _sceneSlot = 0; // slot of the loaded scene; objects of older slots are gone
    int _pendingScene = -1;

    std::vector<InputBackend*> _inputBackends;
    std::vector<RenderBackend*> _renderBackends;
    std::map<FramePhase, std::unique_ptr<Event<>>> _hooks;

    bool _inFrame = false;
    int _callDepth = 0; // > 0 while a component hook runs
    bool _hasFocus = true;
    bool _paused = false;
    bool _quitRequested = false;
    bool _shuttingDown = false;
    Engine* _previousCurrent = nullptr;
};

inline constexpr int kPersistentSceneSlot = -1;

// Unity-style free functions that act on the object's own engine.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (const auto& [id, object] : _objects) {
        if (object->IsDestroyed() || (!includeInactive && !object->ActiveInHierarchy())) continue;
        if (T* found = object->template GetComponent<T>()) return found;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    for (const auto& [id, object] : _objects) {
        if (object->IsDestroyed() || (!includeInactive && !object->ActiveInHierarchy())) continue;
        for (T* component : object->template GetComponents<T>()) found.push_back(component);
    }
    return found;
}

} // namespace engine

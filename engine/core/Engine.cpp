/*
 * Runs the frame loop and the life cycle of objects and components. _objects owns the objects,
 * while _components is a flat list in creation order that the per-frame walks use, with
 * _componentSlots as its reverse index. Hooks may create and destroy things during a walk, so
 * removal only nulls a list entry and Compact closes the gaps once the walks are over. For the
 * same reason Destroy and LoadScene put their work off to the end of the frame, and component
 * hooks go through Call, which logs what they throw.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace engine {
namespace {
// Returns a reference, so the constructor and destructor can replace the pointer itself.
Engine*& CurrentEngine() {
    static Engine* current = nullptr;
    return current;
}
} // namespace

Engine::Engine() {
    // An event is made for each phase up front, because AddHook, RemoveHook and Step dereference
    // the map entry without a check. A new phase must be added to this list too.
    for (FramePhase phase : {FramePhase::Input, FramePhase::FixedStep, FramePhase::Update, FramePhase::AfterRoutines,
                             FramePhase::LateUpdate, FramePhase::BeforeRender})
        _hooks[phase] = std::make_unique<Event<>>("FrameHook");
    // Remembered so that destroying an inner engine makes the outer one current again.
    _previousCurrent = CurrentEngine();
    CurrentEngine() = this;
}

Engine::~Engine() {
    _shuttingDown = true;
    // Tear objects down the way a scene unload does, newest first, so OnDestroy sees a live engine.
    std::vector<GameObject*> roots = RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(*it);
    if (CurrentEngine() == this) CurrentEngine() = _previousCurrent;
}

Engine* Engine::Current() {
    return CurrentEngine();
}

// Runs one component hook and keeps its exception from ending the walk it was called from. The
// depth is a count, not a flag, because hooks nest: an Update that calls Quit raises it from 1 to
// 2 while an OnApplicationQuit runs, and it must still be 1 afterwards for LoadScene to see a hook
// in progress.
template <typename F>
void Engine::Call(Component* component, const char* hook, F&& f) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(_callDepth);
    try {
        f();
    } catch (const std::exception& error) {
        Log::Error(std::string("[Engine] ") + hook + " of " + component->GetGameObject().Name() +
                   " failed: " + error.what());
    } catch (...) {
        Log::Error(std::string("[Engine] ") + hook + " of " + component->GetGameObject().Name() + " failed");
    }
}

template <typename F>
void Engine::ForEachComponent(F&& f) {
    // Components added meanwhile are not visited (they have not started yet); destroyed ones are null.
    const std::size_t count = _components.size();
    // Goes by index, since a hook that adds a component may reallocate the vector and would
    // invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = _components[i];
        if (component && !component->_destroyRequested) f(component);
    }
}

void Engine::Step(double realDeltaSeconds) {
    if (_inFrame) {
        Log::Error("[Engine] Step called from inside a frame");
        return;
    }
    _inFrame = true;
    // The clock advances first, so queued actions and input already see this frame's time, and
    // RunStarts compares against the new frame count.
    const int fixedSteps = _clock.BeginFrame(realDeltaSeconds);

    _queue.Drain();

    // Iterates over a copy, so a backend may add or remove backends while it is polled.
    for (InputBackend* backend : std::vector<InputBackend*>(_inputBackends)) {
        try {
            backend->PollInput(*this);
        } catch (const std::exception& error) {
            Log::Error(std::string("[Engine] input backend failed: ") + error.what());
        }
    }
    _hooks[FramePhase::Input]->Raise();

    RunStarts();

    for (int i = 0; i < fixedSteps; ++i) {
        // Between Begin and End, DeltaTime answers the fixed step, for the components and for the
        // FixedStep hooks alike.
        _clock.BeginFixedStep();
        ForEachComponent([&](Component* c) {
            if (!c->_noFixedUpdate && c->_started && c->IsActiveAndEnabled())
                Call(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        });
        _hooks[FramePhase::FixedStep]->Raise();
        _clock.EndFixedStep();
    }

    ForEachComponent([&](Component* c) {
        if (!c->_noUpdate && c->_started && c->IsActiveAndEnabled()) Call(c, "Update", [c] { c->Update(); });
    });
    _hooks[FramePhase::Update]->Raise();

    _routines.Tick();
    _hooks[FramePhase::AfterRoutines]->Raise();

    ForEachComponent([&](Component* c) {
        if (!c->_noLateUpdate && c->_started && c->IsActiveAndEnabled())
            Call(c, "LateUpdate", [c] { c->LateUpdate(); });
    });
    _hooks[FramePhase::LateUpdate]->Raise();

    ProcessDestroys();
    if (_pendingScene >= 0) {
        // The request is cleared before the load, so a LoadScene made by the scene builder is kept
        // and carried out at the end of the next frame.
        int index = std::exchange(_pendingScene, -1);
        DoLoadScene(index);
        // Takes care of Destroy calls made while the new scene was being built.
        ProcessDestroys();
    }
    // Cleared before rendering: a LoadScene from a BeforeRender hook or a render backend runs at
    // once, as the component walks of this frame are over.
    _inFrame = false;

    _hooks[FramePhase::BeforeRender]->Raise();
    for (RenderBackend* backend : std::vector<RenderBackend*>(_renderBackends)) {
        try {
            backend->Render(*this);
        } catch (const std::exception& error) {
            Log::Error(std::string("[Engine] render backend failed: ") + error.what());
        }
    }
}

long Engine::Run(const RunOptions& options) {
    using SteadyClock = std::chrono::steady_clock;
    long frames = 0;
    auto last = SteadyClock::now();
    while (!_quitRequested && (options.maxFrames < 0 || frames < options.maxFrames)) {
        auto frameStart = SteadyClock::now();
        // Measured from frame start to frame start, so it covers both the work and the sleep of
        // the previous round. The first frame gets almost 0.
        double delta =
            options.fixedDelta > 0 ? options.fixedDelta : std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        Step(delta);
        ++frames;
        if (options.fixedDelta <= 0 && options.targetFps > 0) {
            // The deadline counts from this frame's start. At 60 fps that is about 16.7 ms; a
            // frame that took 20 ms is past it, does not sleep, and the delay is not made up
            // later.
            auto frameEnd = frameStart + std::chrono::duration_cast<SteadyClock::duration>(
                                             std::chrono::duration<double>(1.0 / options.targetFps));
            std::this_thread::sleep_until(frameEnd);
        }
    }
    return frames;
}

void Engine::RunStarts() {
    // ForgetPendingStart leaves nulls behind, and the sort below dereferences its entries.
    std::erase(_startPending, nullptr);
    if (_startPending.empty()) return;
    // Only components queued before this pass can be due (one enabled now waits for the next frame);
    // they start in creation order, whatever order they were enabled in.
    auto byOrder = [](const Component* a, const Component* b) { return a->_order < b->_order; };
    if (!std::is_sorted(_startPending.begin(), _startPending.end(), byOrder))
        std::sort(_startPending.begin(), _startPending.end(), byOrder);
    const std::uint64_t frame = _clock.FrameCount();
    const std::size_t count = _startPending.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _startPending[i];
        // A component activated during frame 5 has _startFrame 6, so even one enabled by this
        // frame's queue or input waits for the next pass. One that is disabled again is skipped
        // here but keeps its place in the list.
        if (!c || c->_started || !c->_enableDelivered || c->_startFrame > frame || !c->IsActiveAndEnabled()) continue;
        // Set before the call, so a Start that throws is not tried again and the component gets
        // its updates from here on.
        c->_started = true;
        Call(c, "Start", [c] { c->Start(); });
    }
    // Started ones leave the list; disabled ones stay until they start or go.
    std::erase_if(_startPending, [](Component* c) {
        if (c && !c->_started) return false;
        if (c) c->_startQueued = false;
        return true;
    });
}

// Nulls the entry instead of erasing it, so the positions of the others hold for a RunStarts pass
// in progress. The flag spares the search for components that are not in the list.
void Engine::ForgetPendingStart(Component* c) {
    if (!c->_startQueued) return;
    c->_startQueued = false;
    std::replace(_startPending.begin(), _startPending.end(), c, static_cast<Component*>(nullptr));
}

// Null and repeated backends are ignored, so adding one twice does not poll it twice per frame.
void Engine::AddInputBackend(InputBackend* backend) {
    if (backend && std::find(_inputBackends.begin(), _inputBackends.end(), backend) == _inputBackends.end())
        _inputBackends.push_back(backend);
}

void Engine::RemoveInputBackend(InputBackend* backend) {
    _inputBackends.erase(std::remove(_inputBackends.begin(), _inputBackends.end(), backend), _inputBackends.end());
}

void Engine::AddRenderBackend(RenderBackend* backend) {
    if (backend && std::find(_renderBackends.begin(), _renderBackends.end(), backend) == _renderBackends.end())
        _renderBackends.push_back(backend);
}

void Engine::RemoveRenderBackend(RenderBackend* backend) {
    _renderBackends.erase(std::remove(_renderBackends.begin(), _renderBackends.end(), backend), _renderBackends.end());
}

CallbackId Engine::AddHook(FramePhase phase, std::function<void()> hook) {
    return _hooks[phase]->Add(std::move(hook));
}

bool Engine::RemoveHook(FramePhase phase, const CallbackId& id) {
    return _hooks[phase]->Remove(id);
}

// Objects

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    std::uint64_t id = _nextObjectId++;
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, id, std::move(name)));
    GameObject* raw = object.get();
    // Set even when a parent follows, though SlotOf looks only at the root of a tree.
    raw->_sceneSlot = _sceneSlot;
    _objects.emplace(id, std::move(object));
    if (parent) raw->SetParent(parent);
    return raw;
}

int Engine::SlotOf(const GameObject* object) const {
    while (object->_parent) object = object->_parent;
    return object->_sceneSlot;
}

void Engine::Register(Component* component) {
    // The order number never changes, unlike the position in _components, which Compact can shift;
    // RunStarts sorts by it.
    component->_order = _nextComponentOrder++;
    _componentSlots[component] = _components.size();
    _components.push_back(component);
}

// Awake comes once and even for a disabled component. OnEnable follows only if the component is
// enabled, and _enableDelivered keeps it from coming twice without an OnDisable in between.
void Engine::Activate(Component* c) {
    if (!c->_awakened) {
        c->_awakened = true;
        Call(c, "Awake", [c] { c->Awake(); });
    }
    // Checked after Awake, since Awake may have disabled or destroyed its own component or object.
    if (c->_enabled && !c->_enableDelivered && !c->_destroyRequested && c->_gameObject->ActiveInHierarchy()) {
        c->_enableDelivered = true;
        // 0 means never queued, as the frame count plus 1 is at least 1. A component switched off
        // and on before its Start is still in the list and must not enter it again.
        if (!c->_started && c->_startFrame == 0) {
            c->_startFrame = _clock.FrameCount() + 1;
            c->_startQueued = true;
            _startPending.push_back(c);
        }
        Call(c, "OnEnable", [c] { c->OnEnable(); });
    }
}

// Does nothing unless OnEnable was delivered, so callers need not check and a second call is
// harmless.
void Engine::Deactivate(Component* c) {
    if (!c->_enableDelivered) return;
    c->_enableDelivered = false;
    Call(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::HierarchyActiveChanged(GameObject* object, bool active) {
    // Children whose own flag is off are not affected; neither are their subtrees.
    std::vector<GameObject*> affected;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        affected.push_back(current);
        // Pushed in reverse so they pop in order: for children A and B, A and its subtree come
        // before B.
        for (auto it = current->_children.rbegin(); it != current->_children.rend(); ++it)
            if ((*it)->_activeSelf) stack.push_back(*it);
    }
    std::vector<Component*> components; // each object's list as it was when its turn came
    for (GameObject* current : affected) {
        components.clear();
        for (auto& c : current->_components) components.push_back(c.get());
        for (Component* c : components) {
            if (c->_destroyRequested) continue;
            if (active) {
                Activate(c);
            } else {
                Deactivate(c);
                // Deactivate leaves routines alone; they stop here because the whole object went
                // inactive.
                _routines.StopAll(c);
            }
        }
    }
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->_destroyRequested) return;
    std::vector<GameObject*> subtree;
    object->CollectSubtree(subtree);
    // Only the top object is queued, but the whole subtree is flagged: Find skips it from now on,
    // and a later Destroy of a child returns early.
    for (GameObject* o : subtree) o->_destroyRequested = true;
    _pendingObjectDestroys.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->_destroyRequested) return;
    // Takes the component out of ForEachComponent at once, although OnDisable and OnDestroy come
    // only in ProcessDestroys.
    component->_destroyRequested = true;
    _pendingComponentDestroys.push_back(component);
}

void Engine::ProcessDestroys() {
    // Repeats until both lists stay empty, as an OnDisable or OnDestroy may ask for more
    // destruction. Each round takes the lists away first, so such requests go into fresh ones and
    // do not disturb the loops.
    while (!_pendingObjectDestroys.empty() || !_pendingComponentDestroys.empty()) {
        auto components = std::exchange(_pendingComponentDestroys, {});
        // DestroyComponentNow reads the component's owner, so components go before the objects of
        // the same round are freed.
        for (Component* c : components) DestroyComponentNow(c);
        auto objects = std::exchange(_pendingObjectDestroys, {});
        for (GameObject* o : objects) DestroyNow(o);
    }
    Compact();
}

void Engine::DestroyComponentNow(Component* c) {
    GameObject* owner = c->_gameObject;
    if (_objects.find(owner->_id) == _objects.end()) return; // went with its object already
    Deactivate(c);
    _routines.StopAll(c);
    // A component that never woke gets no OnDestroy.
    if (c->_awakened) Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    ForgetPendingStart(c);
    if (auto slot = _componentSlots.find(c); slot != _componentSlots.end()) {
        _components[slot->second] = nullptr;
        _componentSlots.erase(slot);
    }
    auto& list = owner->_components;
    // Lets go of the component itself, so this stays last, after the hooks and after the start
    // list and _components have dropped their pointers to it.
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
}

// Destroys a whole subtree at once, in passes: first OnDisable and the end of routines for all its
// components, then OnDestroy, and only then is memory freed. A hook can therefore still reach the
// other objects of the subtree.
void Engine::DestroyNow(GameObject* object) {
    if (_objects.find(object->_id) == _objects.end()) return;
    std::vector<GameObject*> subtree;
    object->CollectSubtree(subtree);
    for (GameObject* o : subtree) o->_destroyRequested = true;
    // Nothing pending may point into what is freed here.
    auto inSubtree = [&](const GameObject* o) { return std::find(subtree.begin(), subtree.end(), o) != subtree.end(); };
    std::erase_if(_pendingObjectDestroys, inSubtree);
    std::erase_if(_pendingComponentDestroys, [&](const Component* c) { return inSubtree(c->_gameObject); });
    for (GameObject* o : subtree)
        for (auto& c : o->_components) {
            c->_destroyRequested = true;
            Deactivate(c.get());
            _routines.StopAll(c.get());
        }
    for (GameObject* o : subtree)
        for (auto& c : o->_components)
            if (c->_awakened) Call(c.get(), "OnDestroy", [p = c.get()] { p->OnDestroy(); });
    // Only the top object is unlinked, since its parent survives and would be left with a dangling
    // child pointer.
    if (object->_parent) {
        auto& siblings = object->_parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
        object->_parent = nullptr;
    }
    // Children first, so no parent is freed while a child still points at it.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->_components) {
            ForgetPendingStart(c.get());
            if (auto slot = _componentSlots.find(c.get()); slot != _componentSlots.end()) {
                // Nulled, not erased, because DestroyNow can run inside a walk, when Instantiate
                // fails in a hook. The other slots stay valid until Compact.
                _components[slot->second] = nullptr;
                _componentSlots.erase(slot);
            }
        }
        _objects.erase(o->_id);
    }
}

void Engine::Compact() {
    // A destroyed component leaves a null here but loses its slot entry, so equal sizes mean there
    // are no gaps. With 5 entries and 2 nulls, the 3 live ones keep their order and get slots 0 to
    // 2.
    if (_components.size() == _componentSlots.size()) return;
    std::vector<Component*> live;
    live.reserve(_componentSlots.size());
    for (Component* c : _components)
        if (c) live.push_back(c);
    _components = std::move(live);
    for (std::size_t i = 0; i < _components.size(); ++i) _componentSlots[_components[i]] = i;
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    // _sceneSlot starts at 0 and only counts up, so it never meets the persistent value of -1.
    if (object) object->Root()->_sceneSlot = kPersistentSceneSlot;
}

bool Engine::IsPersistent(const GameObject* object) const {
    return object && SlotOf(object) == kPersistentSceneSlot;
}

// Returns a snapshot, so callers can destroy objects while they go through it.
std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& [id, object] : _objects)
        if (!object->_parent) roots.push_back(object.get());
    return roots;
}

GameObject* Engine::Find(std::string_view name) const {
    for (const auto& [id, object] : _objects)
        if (object->_name == name && !object->_destroyRequested && object->ActiveInHierarchy()) return object.get();
    return nullptr;
}

RoutineHandle Engine::StartRoutine(Routine routine, Component* host) {
    // Looks at the object, not at the component's own enabled flag: a disabled component on an
    // active object can still host a routine.
    if (host && (host->_destroyRequested || !host->_gameObject->ActiveInHierarchy())) {
        Log::Warning("[Engine] a routine cannot start on an inactive or destroyed host");
        return {};
    }
    return _routines.Start(std::move(routine), host);
}

// Scenes

int Engine::AddScene(std::string name, SceneBuilder builder) {
    _scenes.push_back(Scene{std::move(name), std::move(builder)});
    // Scenes are only ever appended, so a build index stays valid.
    return static_cast<int>(_scenes.size()) - 1;
}

bool Engine::LoadScene(std::string_view name) {
    // Names are not checked for duplicates in AddScene; the scene added first wins.
    for (std::size_t i = 0; i < _scenes.size(); ++i)
        if (_scenes[i].name == name) return LoadScene(static_cast<int>(i));
    Log::Error("[Engine] no scene named \"" + std::string(name) + "\"");
    return false;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_scenes.size())) {
        Log::Error("[Engine] no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    SceneLoadStarted.Raise(_scenes[buildIndex].name, buildIndex);
    // _callDepth covers hooks that run outside a frame, such as OnApplicationFocus from a SetFocus
    // between frames. Their load waits for the end of the next Step, so the walk that called them
    // is not cut from under it.
    if (_inFrame || _callDepth > 0)
        _pendingScene = buildIndex; // at the end of the frame, when nothing iterates the objects
    else
        DoLoadScene(buildIndex);
    return true;
}

void Engine::DoLoadScene(int index) {
    for (GameObject* root : RootObjects())
        if (root->_sceneSlot != kPersistentSceneSlot) DestroyNow(root);
    Compact();
    // Raised after the old objects are gone and before the builder runs, so what it creates
    // carries the new slot.
    ++_sceneSlot;
    _activeSceneIndex = index;
    _activeSceneName = _scenes[index].name;
    if (_scenes[index].builder) {
        try {
            _scenes[index].builder(*this);
        } catch (const std::exception& error) {
            // A builder that throws does not undo the load: what it made so far stays, and
            // SceneLoaded is still raised.
            Log::Error("[Engine] building scene " + _activeSceneName + " failed: " + error.what());
        }
    }
    SceneLoaded.Raise(_activeSceneName, index);
}

GameObject* Engine::Instantiate(std::string_view templateName, GameObject* parent) {
    const TemplateRegistry::Builder* builder = _templates.Find(templateName);
    if (!builder) {
        Log::Error("[Engine] no template named \"" + std::string(templateName) + "\"");
        return nullptr;
    }
    GameObject* object = CreateObject(std::string(templateName), parent);
    object->_activeSelf = false; // built complete before any of its components wakes up
    object->RefreshActiveInHierarchy();
    try {
        (*builder)(*object);
    } catch (const std::exception& error) {
        Log::Error("[Engine] building template " + std::string(templateName) + " failed: " + error.what());
        // Destroyed at once instead of queued, because the caller gets nullptr and the half-built
        // object must not stay around until the end of the frame.
        DestroyNow(object);
        return nullptr;
    }
    object->SetActive(true);
    return object;
}

// Application state

void Engine::SetFocus(bool hasFocus) {
    if (_hasFocus == hasFocus) return;
    // Stored before the hooks run, so HasFocus already gives the new value inside them. They need
    // only _awakened, so a component still waiting for its Start is told too.
    _hasFocus = hasFocus;
    ForEachComponent([&](Component* c) {
        if (c->_awakened && c->IsActiveAndEnabled())
            Call(c, "OnApplicationFocus", [c, hasFocus] { c->OnApplicationFocus(hasFocus); });
    });
    FocusChanged.Raise(hasFocus);
}

// Only records the state and passes it on, components first and then PauseChanged; the clock is
// not touched here, so game time stops only if the time scale is set to 0.
void Engine::SetPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    ForEachComponent([&](Component* c) {
        if (c->_awakened && c->IsActiveAndEnabled())
            Call(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    });
    PauseChanged.Raise(paused);
}

void Engine::Quit() {
    if (_quitRequested) return;
    // Set first, so a Quit from within OnApplicationQuit returns at once. Run reads it between
    // frames, which lets the current frame finish.
    _quitRequested = true;
    ForEachComponent([&](Component* c) {
        if (c->_awakened && c->IsActiveAndEnabled()) Call(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    });
    Quitting.Raise();
}

// The free functions accept null and find the engine through the object, so they work with several
// engines alive, whichever is current.
void Destroy(GameObject* object) {
    if (object) object->GetEngine().Destroy(object);
}

void Destroy(Component* component) {
    if (component) component->GetEngine().Destroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->GetEngine().DontDestroyOnLoad(object);
}

} // namespace engine

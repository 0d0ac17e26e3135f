#include "engine/tween/Tweens.h"

#include <map>

namespace engine {

void TweenHost::Awake() {
    Engine& engine = GetEngine();
    _hook = engine.AddHook(FramePhase::AfterRoutines, [this, &engine] {
        const Clock& clock = engine.GetClock();
        _tweens.Update(clock.DeltaTime(), clock.UnscaledDeltaTime());
    });
    _hooked = true;
}

void TweenHost::OnDestroy() {
    if (_hooked) GetEngine().RemoveHook(FramePhase::AfterRoutines, _hook);
    _hooked = false;
    _tweens.KillAll();
}

TweenManager* Tweens(Engine* engine) {
    if (!engine) engine = Engine::Current();
    if (!engine) return nullptr;
    // The weak reference answers null once the host is gone, also when a later engine happens to
    // live at the same address.
    static std::map<const Engine*, ObjectRef<TweenHost>> hosts;
    if (TweenHost* host = hosts[engine].Get()) return &host->Manager();
    TweenHost* host = engine->FindObjectOfType<TweenHost>(true);
    if (!host) {
        GameObject* object = engine->CreateObject("Tweens");
        engine->DontDestroyOnLoad(object);
        host = object->AddComponent<TweenHost>();
    }
    hosts[engine] = ObjectRef<TweenHost>(host);
    return &host->Manager();
}

} // namespace engine

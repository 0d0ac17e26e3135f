#pragma once
// The engine's tweens: one TweenManager per engine, run in the frame loop after the routines on
// the frame's game time (scaled) or real time.

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// Carries the manager on a persistent object ("Tweens") and runs it every frame.
class TweenHost : public Component {
public:
    TweenManager& Manager() { return _tweens; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    TweenManager _tweens;
    CallbackId _hook;
    bool _hooked = false;
};

// The manager of the engine (the current engine by default), made on first use. Null only when
// there is no engine.
TweenManager* Tweens(Engine* engine = nullptr);

} // namespace engine

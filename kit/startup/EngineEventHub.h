#pragma once

// The one engine object the kit needs: it re-raises the engine's start, frame, fixed-step, focus,
// pause and quit callbacks as static events, and hosts every kit routine (see Coroutines.h). It
// survives scene loads; its events are static, so subscriptions outlive any one hub object.
// Adding and removing handlers is safe from any thread; raising happens on the main thread, and a
// handler that throws is logged without stopping the others.

#include "engine/core/Event.h"
#include "kit/startup/SingletonMono.h"

namespace kit {

class EngineEventHub : public SingletonMono<EngineEventHub> {
public:
    static inline engine::Event<> OnStartEvent{"OnStartEvent"};
    static inline engine::Event<> OnFrameEvent{"OnFrameEvent"};
    static inline engine::Event<> OnFixedStepEvent{"OnFixedStepEvent"};
    static inline engine::Event<bool> OnFocusEvent{"OnFocusEvent"};
    static inline engine::Event<bool> OnPauseEvent{"OnPauseEvent"};
    static inline engine::Event<> OnQuitEvent{"OnQuitEvent"};

    // True once OnStartEvent has been raised.
    static bool IsStartedAlready() { return _isStartedAlready; }

    // Makes sure the hub exists (created when absent).
    static void CheckInstance() { Instance(); }

    // Forgets the subscriptions and the started flag (for a fresh start in tests).
    static void ResetStatics();

protected:
    void Start() override;
    void Update() override { OnFrameEvent.Raise(); }
    void FixedUpdate() override { OnFixedStepEvent.Raise(); }
    void OnApplicationFocus(bool hasFocus) override { OnFocusEvent.Raise(hasFocus); }
    void OnApplicationPause(bool isPaused) override { OnPauseEvent.Raise(isPaused); }
    void OnApplicationQuit() override;

private:
    static inline bool _isStartedAlready = false;
};

} // namespace kit

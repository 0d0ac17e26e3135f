/*
 * Raises the hub's start and quit events and resets its static state.
 */
#include "kit/startup/EngineEventHub.h"

namespace kit {

void EngineEventHub::Start() {
    OnStartEvent.Raise();
    _isStartedAlready = true;
}

void EngineEventHub::OnApplicationQuit() {
    SingletonMono<EngineEventHub>::OnApplicationQuit(); // marks the hub as quitting first
    OnQuitEvent.Raise();
}

void EngineEventHub::ResetStatics() {
    OnStartEvent.Clear();
    OnFrameEvent.Clear();
    OnFixedStepEvent.Clear();
    OnFocusEvent.Clear();
    OnPauseEvent.Clear();
    OnQuitEvent.Clear();
    // Left set, this would make objects bound after the reset get OnStart at once.
    _isStartedAlready = false;
}

} // namespace kit

/*
 * Ties a plain object's handlers to the hub's static events: Bind adds five subscriptions, Dispose
 * removes the same five, and _bound keeps a repeated call from doing either twice.
 */
#include "kit/startup/HubBoundObject.h"

#include "kit/startup/EngineEventHub.h"

namespace kit {

void HubBoundObject::Bind() {
    if (_bound) return;
    _bound = true;
    EngineEventHub::OnStartEvent.Add(this, &HubBoundObject::HandleStart);
    EngineEventHub::OnFrameEvent.Add(this, &HubBoundObject::HandleFrame);
    EngineEventHub::OnFocusEvent.Add(this, &HubBoundObject::HandleFocus);
    EngineEventHub::OnPauseEvent.Add(this, &HubBoundObject::HandlePause);
    EngineEventHub::OnQuitEvent.Add(this, &HubBoundObject::HandleQuit);
    // A late object has missed the start event, so its hook is called directly.
    if (EngineEventHub::IsStartedAlready()) OnStart();
}

void HubBoundObject::Dispose() {
    // The destructor also comes here, possibly after an explicit Dispose or without any Bind.
    if (!_bound) return;
    _bound = false;
    EngineEventHub::OnStartEvent.Remove(this, &HubBoundObject::HandleStart);
    EngineEventHub::OnFrameEvent.Remove(this, &HubBoundObject::HandleFrame);
    EngineEventHub::OnFocusEvent.Remove(this, &HubBoundObject::HandleFocus);
    EngineEventHub::OnPauseEvent.Remove(this, &HubBoundObject::HandlePause);
    EngineEventHub::OnQuitEvent.Remove(this, &HubBoundObject::HandleQuit);
}

} // namespace kit

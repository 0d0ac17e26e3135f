/*
 * Keeps an event's listeners and callbacks in two lists and runs them on a raise. Each entry has
 * an identity, a pointer or a CallbackId, which blocks duplicates and finds the entry to remove.
 * Listener components register while enabled and can switch to another event.
 */
#include "engine/shared_assets/SharedAssets.h"

namespace engine {

void detail::ReportFailure(const std::string& asset, const char* what) {
    Log::Error("[SharedAssets] a handler of " + (asset.empty() ? std::string("an event") : asset) + " failed: " + what);
}

void GameEvent::Raise() {
    RaiseListeners();
    RaiseCallbacks();
}

void GameEvent::RaiseListeners() {
    detail::NewestFirst(Name(), _listeners, [](const auto& e) { e.listener->OnEventRaised(); });
}

void GameEvent::RaiseCallbacks() {
    detail::NewestFirst(Name(), _callbacks, [](const auto& e) { e.fn(); });
}

bool GameEvent::AddListener(IGameEventListener* listener) {
    return listener && detail::AddUnique(_listeners, detail::ListenerEntry<IGameEventListener*>{listener});
}

bool GameEvent::RemoveListener(IGameEventListener* listener) {
    return detail::RemoveLast(_listeners, [&](const auto& e) { return e.listener == listener; });
}

bool GameEvent::AddCallback(CallbackId id, std::function<void()> callback) {
    if (!callback) return false;
    return detail::AddUnique(_callbacks, detail::CallbackEntry<std::function<void()>>{id, std::move(callback)});
}

// An empty callback is not stored, yet a fresh id still comes back; removing by it returns false.
CallbackId GameEvent::AddCallback(std::function<void()> callback) {
    CallbackId id = CallbackId::Unique();
    AddCallback(id, std::move(callback));
    return id;
}

bool GameEvent::RemoveCallback(const CallbackId& id) {
    return detail::RemoveLast(_callbacks, [&](const auto& e) { return e.id == id; });
}

Connection GameEvent::Connect(std::function<void()> callback) {
    if (!callback) return {};
    CallbackId id = CallbackId::Unique();
    AddCallback(id, std::move(callback));
    return ConnectionFor(id);
}

Connection GameEvent::ConnectionFor(const CallbackId& id) {
    if (!_connections) _connections = std::make_shared<Connections>(*this);
    // Ending the connection goes through the virtual DropCallback, so a typed event clears its
    // typed list too.
    return Connection(_connections, id);
}

void GameEventListener::SetEvent(GameEvent* event) {
    bool registered = IsActiveAndEnabled() && _event;
    // Leaves the old event while _event still points at it. Setting the same event again makes
    // this listener the newest, so it runs first among the listeners.
    if (registered) _event->RemoveListener(this);
    _event = event;
    if (IsActiveAndEnabled() && _event) _event->AddListener(this);
}

} // namespace engine

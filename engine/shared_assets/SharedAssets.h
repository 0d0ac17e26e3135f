#pragma once

// The shared-asset framework: assets made once and shared by scenes and code.
//   GameEvent            a parameterless event asset
//   TypedGameEvent<T>    an event asset with an argument (BoolGameEvent, IntGameEvent, ...)
//   Variable<T>          a typed variable asset: value, default, read-only guard, optional clamping,
//                        change notification only when the value changed (it is a TypedGameEvent<T>)
//   GameEventListener / TypedGameEventListener<T>
//                        components that register with an event while enabled and run a response
//   Reference<T>         a constant or a variable asset
//   Collection<T>        a list asset
//
// Raise order (callers depend on it):
//   GameEvent::Raise()             listener components, then plain callbacks; each group from the
//                                  most recently registered back to the first.
//   TypedGameEvent<T>::Raise(v)    typed listeners, parameterless listeners, typed callbacks,
//                                  parameterless callbacks; each group newest first.
// Everything registered runs before Raise returns. Registering a listener or a callback that is
// already registered does nothing; two callbacks are the same when they call the same member
// function on the same object (CallbackId), so a callback made anew for that pair unregisters the
// one registered before. A listener or callback that throws is logged; the others still run.
// Main thread only.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace engine {

class SharedAsset {
public:
    explicit SharedAsset(std::string name = {}) : _name(std::move(name)) {}
    virtual ~SharedAsset() = default;
    SharedAsset(const SharedAsset&) = delete;
    SharedAsset& operator=(const SharedAsset&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

private:
    std::string _name;
};

class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventRaised() = 0;
};

template <typename T>
class ITypedGameEventListener {
public:
    virtual ~ITypedGameEventListener() = default;
    virtual void OnEventRaised(const T& value) = 0;
};

namespace detail {

void ReportFailure(const std::string& asset, const char* what);

// Runs f on each element from the last to the first of a list that the calls may change: an element
// removed meanwhile is not called, one added meanwhile is not called in this raise.
template <typename List, typename F>
void NewestFirst(const std::string& asset, List& list, F&& f) {
    auto snapshot = list;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        bool stillThere = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.Same(*it); });
        if (!stillThere) continue;
        try {
            f(*it);
        } catch (const std::exception& error) {
            ReportFailure(asset, error.what());
        } catch (...) {
            ReportFailure(asset, "unknown error");
        }
    }
}

template <typename Pointer>
struct ListenerEntry {
    Pointer listener;
    bool Same(const ListenerEntry& other) const { return listener == other.listener; }
};

template <typename Fn>
struct CallbackEntry {
    CallbackId id;
    Fn fn;
    bool Same(const CallbackEntry& other) const { return id == other.id; }
};

template <typename List, typename Entry>
bool AddUnique(List& list, Entry entry) {
    for (const auto& e : list)
        if (e.Same(entry)) return false;
    list.push_back(std::move(entry));
    return true;
}

template <typename List, typename Pred>
bool RemoveLast(List& list, Pred pred) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (pred(*it)) {
            list.erase(std::next(it).base());
            return true;
        }
    return false;
}

} // namespace detail

// A parameterless event asset.
class GameEvent : public SharedAsset {
public:
    using SharedAsset::SharedAsset;

    virtual void Raise();

    bool AddListener(IGameEventListener* listener);
    bool RemoveListener(IGameEventListener* listener);

    // Plain callbacks. Add(object, &Type::Method) has a comparable identity; a lambda gets a fresh one
    // (returned, for RemoveCallback).
    bool AddCallback(CallbackId id, std::function<void()> callback);
    CallbackId AddCallback(std::function<void()> callback);
    template <typename O>
    bool AddCallback(O* object, void (O::*member)()) {
        return AddCallback(CallbackId::Of(object, member),
                           BindToObject(object, [object, member] { (object->*member)(); }));
    }
    bool RemoveCallback(const CallbackId& id);
    template <typename O>
    bool RemoveCallback(O* object, void (O::*member)()) {
        return RemoveCallback(CallbackId::Of(object, member));
    }

    // Callbacks held as connections that take them out when they end (see engine::Connection). One
    // for a target object, or a member function of a component or game object, is never called once
    // that object is destroyed.
    Connection Connect(std::function<void()> callback);
    template <typename O>
    requires HasLifeToken<O> Connection Connect(const O& target, std::function<void()> callback) {
        if (!callback) return {};
        return Connect(std::function<void()>(BindToLife(target.LifeToken(), std::move(callback))));
    }
    template <typename O>
    Connection Connect(O* object, void (O::*member)()) {
        return Connect(std::function<void()>(BindToObject(object, [object, member] { (object->*member)(); })));
    }

    std::size_t ListenerCount() const { return _listeners.size(); }
    std::size_t CallbackCount() const { return _callbacks.size(); }

protected:
    void RaiseListeners();
    void RaiseCallbacks();
    // A connection that ends by DropCallback(id).
    Connection ConnectionFor(const CallbackId& id);
    // Takes the callback with this identity out of every list of callbacks.
    virtual void DropCallback(const CallbackId& id) { RemoveCallback(id); }

private:
    struct Connections final : ConnectionSource {
        explicit Connections(GameEvent& owner_) : owner(owner_) {}
        void Disconnect(const CallbackId& id) override { owner.DropCallback(id); }
        GameEvent& owner;
    };
    std::shared_ptr<Connections> _connections; // made on the first connection
    std::vector<detail::ListenerEntry<IGameEventListener*>> _listeners;
    std::vector<detail::CallbackEntry<std::function<void()>>> _callbacks;
};

// An event asset with an argument. It also takes parameterless listeners and callbacks.
template <typename T>
class TypedGameEvent : public GameEvent {
public:
    using GameEvent::AddCallback;
    using GameEvent::AddListener;
    using GameEvent::GameEvent;
    using GameEvent::RemoveCallback;
    using GameEvent::RemoveListener;

    // Raises with a default argument.
    void Raise() override { Raise(T{}); }

    virtual void Raise(const T& value) {
        detail::NewestFirst(Name(), _typedListeners, [&](const auto& e) { e.listener->OnEventRaised(value); });
        RaiseListeners();
        detail::NewestFirst(Name(), _typedCallbacks, [&](const auto& e) { e.fn(value); });
        RaiseCallbacks();
    }

    bool AddListener(ITypedGameEventListener<T>* listener) {
        return listener &&
               detail::AddUnique(_typedListeners, detail::ListenerEntry<ITypedGameEventListener<T>*>{listener});
    }
    bool RemoveListener(ITypedGameEventListener<T>* listener) {
        return detail::RemoveLast(_typedListeners, [&](const auto& e) { return e.listener == listener; });
    }

    bool AddCallback(CallbackId id, std::function<void(const T&)> callback) {
        if (!callback) return false;
        return detail::AddUnique(_typedCallbacks,
                                 detail::CallbackEntry<std::function<void(const T&)>>{id, std::move(callback)});
    }
    CallbackId AddCallback(std::function<void(const T&)> callback) {
        CallbackId id = CallbackId::Unique();
        AddCallback(id, std::move(callback));
        return id;
    }
    template <typename O>
    bool AddCallback(O* object, void (O::*member)(const T&)) {
        return AddCallback(CallbackId::Of(object, member), MemberCallback(object, member));
    }
    template <typename O>
    bool AddCallback(O* object, void (O::*member)(T)) {
        return AddCallback(CallbackId::Of(object, member), MemberCallback(object, member));
    }

    using GameEvent::Connect;
    Connection Connect(std::function<void(const T&)> callback) {
        if (!callback) return {};
        CallbackId id = CallbackId::Unique();
        AddCallback(id, std::move(callback));
        return ConnectionFor(id);
    }
    template <typename O>
    requires HasLifeToken<O> Connection Connect(const O& target, std::function<void(const T&)> callback) {
        if (!callback) return {};
        return Connect(std::function<void(const T&)>(BindToLife(target.LifeToken(), std::move(callback))));
    }
    template <typename O>
    Connection Connect(O* object, void (O::*member)(const T&)) {
        return Connect(std::function<void(const T&)>(MemberCallback(object, member)));
    }
    template <typename O>
    Connection Connect(O* object, void (O::*member)(T)) {
        return Connect(std::function<void(const T&)>(MemberCallback(object, member)));
    }
    bool RemoveTypedCallback(const CallbackId& id) {
        return detail::RemoveLast(_typedCallbacks, [&](const auto& e) { return e.id == id; });
    }
    template <typename O>
    bool RemoveCallback(O* object, void (O::*member)(const T&)) {
        return RemoveTypedCallback(CallbackId::Of(object, member));
    }
    template <typename O>
    bool RemoveCallback(O* object, void (O::*member)(T)) {
        return RemoveTypedCallback(CallbackId::Of(object, member));
    }

    std::size_t TypedListenerCount() const { return _typedListeners.size(); }
    std::size_t TypedCallbackCount() const { return _typedCallbacks.size(); }

protected:
    void DropCallback(const CallbackId& id) override {
        RemoveTypedCallback(id);
        GameEvent::DropCallback(id);
    }

private:
    template <typename O, typename Member>
    static auto MemberCallback(O* object, Member member) {
        return BindToObject(object, [object, member](const T& v) { (object->*member)(v); });
    }

    std::vector<detail::ListenerEntry<ITypedGameEventListener<T>*>> _typedListeners;
    std::vector<detail::CallbackEntry<std::function<void(const T&)>>> _typedCallbacks;
};

using BoolGameEvent = TypedGameEvent<bool>;
using IntGameEvent = TypedGameEvent<int>;
using FloatGameEvent = TypedGameEvent<float>;
using StringGameEvent = TypedGameEvent<std::string>;

// A typed variable asset. SetValue goes through the change path: refused with a warning when the
// variable is read-only, clamped when clamping is on, and raised (as a TypedGameEvent) only when the
// value changed.
template <typename T>
class Variable : public TypedGameEvent<T> {
public:
    explicit Variable(std::string name = {}, T defaultValue = T{})
        : TypedGameEvent<T>(std::move(name)), _value(defaultValue), _defaultValue(std::move(defaultValue)) {}

    const T& Value() const { return _value; }
    const T& DefaultValue() const { return _defaultValue; }
    void SetDefaultValue(T value) { _defaultValue = std::move(value); }

    // Returns whether the value changed.
    bool SetValue(T value) {
        if (_readOnly) {
            Log::Warning("Tried to set value on read-only variable " + this->Name());
            return false;
        }
        if constexpr (std::is_arithmetic_v<T>) {
            if (_clamp) value = std::clamp(value, _min, _max);
        }
        if (value == _value) return false;
        _value = std::move(value);
        TypedGameEvent<T>::Raise(_value);
        return true;
    }

    // Sets the value without the change path (how an asset is authored; nothing is raised).
    void Initialize(T value) { _value = std::move(value); }
    void ResetToDefault() { SetValue(_defaultValue); }

    bool ReadOnly() const { return _readOnly; }
    void SetReadOnly(bool readOnly) { _readOnly = readOnly; }

    void SetClamp(T min, T max) requires std::is_arithmetic_v<T> {
        _clamp = true;
        _min = std::min(min, max);
        _max = std::max(min, max);
    }
    void ClearClamp() { _clamp = false; }
    bool IsClamped() const { return _clamp; }

    using TypedGameEvent<T>::Raise;
    // A parameterless raise of a variable passes its current value.
    void Raise() override { TypedGameEvent<T>::Raise(_value); }

private:
    T _value;
    T _defaultValue;
    bool _readOnly = false;
    bool _clamp = false;
    T _min{};
    T _max{};
};

using BoolVariable = Variable<bool>;
using IntVariable = Variable<int>;
using FloatVariable = Variable<float>;
using StringVariable = Variable<std::string>;

// A constant or a variable asset.
template <typename T>
class Reference {
public:
    Reference() = default;
    explicit Reference(T constant) : _useConstant(true), _constant(std::move(constant)) {}
    explicit Reference(Variable<T>* variable) : _useConstant(false), _variable(variable) {}

    bool UseConstant() const { return _useConstant; }
    Variable<T>* GetVariable() const { return _variable; }
    // A reference to a variable that is not set has no value; Value() then answers the default of T.
    bool IsValueDefined() const { return _useConstant || _variable; }

    T Value() const {
        if (_useConstant) return _constant;
        return _variable ? _variable->Value() : T{};
    }
    void SetValue(T value) {
        if (_useConstant)
            _constant = std::move(value);
        else if (_variable)
            _variable->SetValue(std::move(value));
    }

private:
    bool _useConstant = true;
    T _constant{};
    Variable<T>* _variable = nullptr;
};

// A list asset.
template <typename T>
class Collection : public SharedAsset {
public:
    using SharedAsset::SharedAsset;

    void Add(T item) { _items.push_back(std::move(item)); }
    bool Remove(const T& item) {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end()) return false;
        _items.erase(it);
        return true;
    }
    bool Contains(const T& item) const { return std::find(_items.begin(), _items.end(), item) != _items.end(); }
    void Clear() { _items.clear(); }
    std::size_t Count() const { return _items.size(); }
    const T& operator[](std::size_t index) const { return _items.at(index); }
    T& operator[](std::size_t index) { return _items.at(index); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<T> _items;
};

// A component that registers with a parameterless event while enabled and runs its response.
class GameEventListener : public Component, public IGameEventListener {
public:
    GameEventListener(GameEvent* event = nullptr, std::function<void()> response = {})
        : _event(event), _response(std::move(response)) {}

    void SetEvent(GameEvent* event);
    void SetResponse(std::function<void()> response) { _response = std::move(response); }
    void OnEventRaised() override {
        if (_response) _response();
    }

protected:
    void OnEnable() override {
        if (_event) _event->AddListener(this);
    }
    void OnDisable() override {
        if (_event) _event->RemoveListener(this);
    }

private:
    GameEvent* _event;
    std::function<void()> _response;
};

// A component that registers with a typed event while enabled and runs its response with the value.
template <typename T>
class TypedGameEventListener : public Component, public ITypedGameEventListener<T> {
public:
    TypedGameEventListener(TypedGameEvent<T>* event = nullptr, std::function<void(const T&)> response = {})
        : _event(event), _response(std::move(response)) {}

    void SetResponse(std::function<void(const T&)> response) { _response = std::move(response); }
    void OnEventRaised(const T& value) override {
        if (_response) _response(value);
    }

protected:
    void OnEnable() override {
        if (_event) _event->AddListener(static_cast<ITypedGameEventListener<T>*>(this));
    }
    void OnDisable() override {
        if (_event) _event->RemoveListener(static_cast<ITypedGameEventListener<T>*>(this));
    }

private:
    TypedGameEvent<T>* _event;
    std::function<void(const T&)> _response;
};

} // namespace engine

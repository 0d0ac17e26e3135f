#pragma once

// A value with change notification: writing a different value raises OnValueChanged with it, in
// subscription order. Subscribe adds a subscriber once (a second Subscribe of the same identity is
// refused with a warning) and by default calls it at once with the current value.

#include <functional>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace norrel {

template <typename T>
class IReactiveProperty {
public:
    virtual ~IReactiveProperty() = default;
    virtual const T& Value() const = 0;
    virtual void Subscribe(engine::CallbackId id, std::function<void(const T&)> subscriber,
                           bool triggerUponSubscription = true) = 0;
    virtual void Unsubscribe(const engine::CallbackId& id) = 0;
};

template <typename T>
class ReactiveProperty : public IReactiveProperty<T> {
public:
    ReactiveProperty() { SetValue(T{}); }
    explicit ReactiveProperty(T initialValue) : _value(std::move(initialValue)) {}

    const T& Value() const override { return _value; }
    void SetValue(T value) {
        if (value == _value) return;
        _value = std::move(value);
        OnValueChanged.Raise(_value);
    }

    void Subscribe(engine::CallbackId id, std::function<void(const T&)> subscriber,
                   bool triggerUponSubscription = true) override {
        if (!subscriber) return;
        if (OnValueChanged.Contains(id)) {
            engine::Log::Warning("Can not subscribe same subscriber twice");
            return;
        }
        OnValueChanged.Add(id, subscriber);
        if (triggerUponSubscription) subscriber(_value);
    }
    template <typename O>
    void Subscribe(O* object, void (O::*member)(const T&), bool triggerUponSubscription = true) {
        Subscribe(
            engine::CallbackId::Of(object, member), [object, member](const T& v) { (object->*member)(v); },
            triggerUponSubscription);
    }
    void Unsubscribe(const engine::CallbackId& id) override { OnValueChanged.Remove(id); }
    template <typename O>
    void Unsubscribe(O* object, void (O::*member)(const T&)) {
        Unsubscribe(engine::CallbackId::Of(object, member));
    }

    // Raw access: no duplicate test, no immediate call.
    engine::Event<const T&> OnValueChanged{"ReactiveProperty.OnValueChanged"};

private:
    T _value{};
};

} // namespace norrel

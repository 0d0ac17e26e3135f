#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace engine {

// The identity of a callback, so that it can be removed again by what it is: std::function is not
// comparable, but "this object's member function" is. A callback made from a plain function object
// gets a fresh identity that only the returned value matches.
class CallbackId {
public:
    CallbackId() = default;

    template <typename T, typename Member>
    static CallbackId Of(const T* object, Member member) {
        static_assert(std::is_member_function_pointer_v<Member>, "CallbackId::Of takes a member function");
        static_assert(sizeof(Member) <= sizeof(MemberBytes), "member function pointer too large");
        CallbackId id;
        id._object = object;
        std::memcpy(id._member.data(), &member, sizeof(Member));
        id._memberSize = sizeof(Member);
        return id;
    }

    static CallbackId Of(void (*function)()) {
        CallbackId id;
        id._object = reinterpret_cast<const void*>(function);
        return id;
    }

    // A unique identity not equal to any other.
    static CallbackId Unique();

    bool IsEmpty() const { return _object == nullptr && _token == 0; }
    const void* Object() const { return _object; }

    friend bool operator==(const CallbackId& a, const CallbackId& b) {
        return a._object == b._object && a._token == b._token && a._memberSize == b._memberSize &&
               std::memcmp(a._member.data(), b._member.data(), a._memberSize) == 0;
    }

private:
    using MemberBytes = std::array<unsigned char, 2 * sizeof(void*)>;
    const void* _object = nullptr;
    MemberBytes _member{};
    std::size_t _memberSize = 0;
    std::uint64_t _token = 0;
};

// What a connection ends: the handler list of an event.
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual void Disconnect(const CallbackId& id) = 0;
};

// A handler's registration held as a value: the handler is taken out when the connection is
// destroyed, disconnected or assigned over, so a member connection ends with the object that holds
// it. Ending it after the event itself is gone does nothing. Move only.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<ConnectionSource> source, CallbackId id) : _source(std::move(source)), _id(id) {}
    Connection(Connection&& other) noexcept : _source(std::move(other._source)), _id(other._id) {
        other._source.reset();
    }
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _source = std::move(other._source);
            _id = other._id;
            other._source.reset();
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto source = _source.lock()) source->Disconnect(_id);
        _source.reset();
    }
    // Whether it still holds a handler on an event that exists.
    bool IsConnected() const { return !_source.expired(); }
    const CallbackId& Id() const { return _id; }

private:
    std::weak_ptr<ConnectionSource> _source;
    CallbackId _id;
};

// Objects of the frame loop (components, game objects) hand out a token that expires when they are
// destroyed.
template <typename T>
concept HasLifeToken = requires(const T& t) {
    { t.LifeToken() } -> std::convertible_to<std::weak_ptr<const void>>;
};

// handler, skipped once the target object is destroyed.
template <typename Handler>
auto BindToLife(std::weak_ptr<const void> life, Handler handler) {
    return [life = std::move(life), handler = std::move(handler)](auto&&... args) -> void
    requires std::invocable<const Handler&, decltype(args)...>
    {
        if (!life.expired()) handler(std::forward<decltype(args)>(args)...);
    };
}

// f, or for a component or game object f skipped once that object is destroyed.
template <typename O, typename F>
auto BindToObject(const O* object, F f) {
    if constexpr (HasLifeToken<O>)
        return BindToLife(object->LifeToken(), std::move(f));
    else
        return f;
}

// A multicast event: handlers run in the order they were added. Adding and removing is safe from any
// thread (copy-on-write under a lock, so raising never holds the lock while handlers run). A handler
// that throws is logged and skipped; the handlers after it still run. A handler of a member function
// of a component or game object is never called once that object is destroyed.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    explicit Event(std::string name = {}) : _core(std::make_shared<Core>(std::move(name))) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a handler with a fresh identity and returns it (pass it to Remove).
    CallbackId Add(Handler handler) {
        CallbackId id = CallbackId::Unique();
        Add(id, std::move(handler));
        return id;
    }

    void Add(CallbackId id, Handler handler) { _core->Add(id, std::move(handler)); }

    // Adds object->member as a handler; Remove(object, member) takes it out again.
    template <typename T>
    CallbackId Add(T* object, void (T::*member)(Args...)) {
        CallbackId id = CallbackId::Of(object, member);
        Add(id, MemberHandler(object, member));
        return id;
    }

    // The same, held as a connection that removes the handler when it ends.
    Connection Connect(Handler handler) {
        CallbackId id = CallbackId::Unique();
        Add(id, std::move(handler));
        return Connection(_core, id);
    }
    // A handler for a target object: never called once the target is destroyed.
    template <typename T>
    requires HasLifeToken<T>
    Connection Connect(const T& target, Handler handler) {
        if (!handler) return {};
        return Connect(Handler(BindToLife(target.LifeToken(), std::move(handler))));
    }
    template <typename T>
    Connection Connect(T* object, void (T::*member)(Args...)) {
        CallbackId id = CallbackId::Unique();
        Add(id, MemberHandler(object, member));
        return Connection(_core, id);
    }

    // Removes the most recently added handler with this identity; false when there is none.
    bool Remove(const CallbackId& id) { return _core->Remove(id); }

    template <typename T>
    bool Remove(T* object, void (T::*member)(Args...)) {
        return Remove(CallbackId::Of(object, member));
    }

    bool Contains(const CallbackId& id) const {
        auto list = _core->Snapshot();
        for (const auto& entry : *list)
            if (entry.id == id) return true;
        return false;
    }

    std::size_t Count() const { return _core->Snapshot()->size(); }

    void Clear() {
        std::lock_guard lock(_core->mutex);
        _core->handlers = std::make_shared<List>();
    }

    // Calls every handler added before the call, each in isolation.
    void Raise(Args... args) const {
        auto list = _core->Snapshot();
        for (const auto& entry : *list) {
            try {
                entry.handler(args...);
            } catch (const std::exception& error) {
                Log::Error("[Event" + (_core->name.empty() ? std::string() : " " + _core->name) +
                           "] handler failed: " + error.what());
            } catch (...) {
                Log::Error("[Event" + (_core->name.empty() ? std::string() : " " + _core->name) + "] handler failed");
            }
        }
    }

private:
    struct Entry {
        CallbackId id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    // The handler list lives apart from the event so that connections can tell it is gone.
    struct Core final : ConnectionSource {
        explicit Core(std::string name_) : name(std::move(name_)) {}

        void Add(const CallbackId& id, Handler handler) {
            if (!handler) return;
            std::lock_guard lock(mutex);
            auto next = std::make_shared<List>(*handlers);
            next->push_back(Entry{id, std::move(handler)});
            handlers = std::move(next);
        }
        bool Remove(const CallbackId& id) {
            std::lock_guard lock(mutex);
            for (std::size_t i = handlers->size(); i-- > 0;) {
                if ((*handlers)[i].id == id) {
                    auto next = std::make_shared<List>(*handlers);
                    next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                    handlers = std::move(next);
                    return true;
                }
            }
            return false;
        }
        void Disconnect(const CallbackId& id) override { Remove(id); }
        std::shared_ptr<const List> Snapshot() const {
            std::lock_guard lock(mutex);
            return handlers;
        }

        std::string name;
        mutable std::mutex mutex;
        std::shared_ptr<const List> handlers = std::make_shared<List>();
    };

    template <typename T>
    static Handler MemberHandler(T* object, void (T::*member)(Args...)) {
        return BindToObject(object, [object, member](Args... args) { (object->*member)(std::forward<Args>(args)...); });
    }

    std::shared_ptr<Core> _core;
};

// Waits for the next raise of an event after the co_await: `co_await event;`, or, to read the
// arguments of that raise, a named wait:
//     NextRaise raised(scoreChanged);
//     co_await raised;
//     int score = std::get<0>(*raised.Values());
// A raise from another thread resumes the routine in the next routines phase. The wait also ends
// when the event is destroyed (then without values).
template <typename... Args>
class NextRaise final : public WaitInstruction {
public:
    using ValueTuple = std::tuple<std::decay_t<Args>...>;

    explicit NextRaise(Event<Args...>& event) : _event(&event) {}

    void Begin(const Clock&) override {
        _state = std::make_shared<State>();
        _connection = _event->Connect([state = _state](Args... args) {
            std::lock_guard lock(state->mutex);
            if (!state->values) state->values.emplace(args...);
        });
    }
    bool KeepWaiting(const Clock&) override {
        if (!_state) return false;
        if (Raised()) {
            _connection.Disconnect();
            return false;
        }
        return _connection.IsConnected();
    }

    bool Raised() const {
        if (!_state) return false;
        std::lock_guard lock(_state->mutex);
        return _state->values.has_value();
    }
    // What the event was raised with; none before the raise.
    std::optional<ValueTuple> Values() const {
        if (!_state) return std::nullopt;
        std::lock_guard lock(_state->mutex);
        return _state->values;
    }

private:
    // Shared with the handler, which may run on another thread while the wait ends.
    struct State {
        std::mutex mutex;
        std::optional<ValueTuple> values;
    };
    Event<Args...>* _event;
    std::shared_ptr<State> _state; // made at Begin, so a moved-from wait owns nothing
    Connection _connection;
};

template <typename... Args>
NextRaise<Args...> AsWait(Event<Args...>& event) {
    return NextRaise<Args...>(event);
}

} // namespace engine

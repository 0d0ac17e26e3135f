#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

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

// A multicast event: handlers run in the order they were added. Adding and removing is safe from any
// thread (copy-on-write under a lock, so raising never holds the lock while handlers run). A handler
// that throws is logged and skipped; the handlers after it still run.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    explicit Event(std::string name = {}) : _name(std::move(name)) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Adds a handler with a fresh identity and returns it (pass it to Remove).
    CallbackId Add(Handler handler) {
        CallbackId id = CallbackId::Unique();
        Add(id, std::move(handler));
        return id;
    }

    void Add(CallbackId id, Handler handler) {
        if (!handler) return;
        std::lock_guard lock(_mutex);
        auto next = std::make_shared<List>(*_handlers);
        next->push_back(Entry{id, std::move(handler)});
        _handlers = std::move(next);
    }

    // Adds object->member as a handler; Remove(object, member) takes it out again.
    template <typename T>
    CallbackId Add(T* object, void (T::*member)(Args...)) {
        CallbackId id = CallbackId::Of(object, member);
        Add(id, [object, member](Args... args) { (object->*member)(std::forward<Args>(args)...); });
        return id;
    }

    // Removes the most recently added handler with this identity; false when there is none.
    bool Remove(const CallbackId& id) {
        std::lock_guard lock(_mutex);
        for (std::size_t i = _handlers->size(); i-- > 0;) {
            if ((*_handlers)[i].id == id) {
                auto next = std::make_shared<List>(*_handlers);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                _handlers = std::move(next);
                return true;
            }
        }
        return false;
    }

    template <typename T>
    bool Remove(T* object, void (T::*member)(Args...)) {
        return Remove(CallbackId::Of(object, member));
    }

    bool Contains(const CallbackId& id) const {
        auto list = Snapshot();
        for (const auto& entry : *list)
            if (entry.id == id) return true;
        return false;
    }

    std::size_t Count() const { return Snapshot()->size(); }

    void Clear() {
        std::lock_guard lock(_mutex);
        _handlers = std::make_shared<List>();
    }

    // Calls every handler added before the call, each in isolation.
    void Raise(Args... args) const {
        auto list = Snapshot();
        for (const auto& entry : *list) {
            try {
                entry.handler(args...);
            } catch (const std::exception& error) {
                Log::Error("[Event" + (_name.empty() ? std::string() : " " + _name) +
                           "] handler failed: " + error.what());
            } catch (...) {
                Log::Error("[Event" + (_name.empty() ? std::string() : " " + _name) + "] handler failed");
            }
        }
    }

private:
    struct Entry {
        CallbackId id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(_mutex);
        return _handlers;
    }

    std::string _name;
    mutable std::mutex _mutex;
    std::shared_ptr<const List> _handlers = std::make_shared<List>();
};

} // namespace engine

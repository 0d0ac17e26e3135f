#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"

namespace engine {

// Something a routine waits on: `co_await SomeWait(...)`, or `co_await x` for a type that has an
// AsWait(x) (an engine::Event waits for its next raise, a tween for its end). Begin runs when the routine reaches the
// co_await; KeepWaiting is asked right then and once per frame afterwards, in the routines phase of
// the frame loop, and the routine resumes as soon as it answers false. Derive from it for waits of
// your own (a wait with a timeout, a wait for a task).
//
// g++ 12 destroys the temporaries of a co_await operand twice. Waits of plain values
// (`co_await WaitSeconds(0.5)`) and predicates that capture by reference are safe inline; a
// predicate that captures by value (a shared_ptr, a string) must be built as a named wait first:
//     WaitUntil done([state] { return state->done; });
//     co_await std::move(done);
// scripts/lint.py, run with the tests, flags the unsafe form.
class WaitInstruction {
public:
    virtual ~WaitInstruction() = default;
    virtual void Begin(const Clock& /*clock*/) {}
    virtual bool KeepWaiting(const Clock& clock) = 0;
};

// Resumes on the next frame.
class NextFrame final : public WaitInstruction {
public:
    void Begin(const Clock& clock) override { _frame = clock.FrameCount(); }
    bool KeepWaiting(const Clock& clock) override { return clock.FrameCount() <= _frame; }

private:
    std::uint64_t _frame = 0;
};

// Resumes once `seconds` of scaled game time have passed, never in the frame it began (so a wait
// of 0 lasts one frame, and with a time scale of 0 it lasts until the clock runs again).
class WaitSeconds final : public WaitInstruction {
public:
    explicit WaitSeconds(double seconds) : _seconds(seconds) {}
    void Begin(const Clock& clock) override {
        _frame = clock.FrameCount();
        _until = clock.Time() + _seconds;
    }
    bool KeepWaiting(const Clock& clock) override { return clock.FrameCount() <= _frame || clock.Time() < _until; }

private:
    double _seconds;
    double _until = 0;
    std::uint64_t _frame = 0;
};

// Resumes once `seconds` of real time have passed; not affected by the time scale.
class WaitRealSeconds final : public WaitInstruction {
public:
    explicit WaitRealSeconds(double seconds) : _seconds(seconds) {}
    void Begin(const Clock& clock) override {
        _frame = clock.FrameCount();
        _until = clock.RealTime() + _seconds;
    }
    bool KeepWaiting(const Clock& clock) override { return clock.FrameCount() <= _frame || clock.RealTime() < _until; }

private:
    double _seconds;
    double _until = 0;
    std::uint64_t _frame = 0;
};

// Resumes once the predicate holds (at once when it holds already). An empty predicate does not wait.
class WaitUntil final : public WaitInstruction {
public:
    explicit WaitUntil(std::function<bool()> predicate) : _predicate(std::move(predicate)) {}
    bool KeepWaiting(const Clock&) override { return _predicate && !_predicate(); }

private:
    std::function<bool()> _predicate;
};

// Resumes once the predicate no longer holds.
class WaitWhile final : public WaitInstruction {
public:
    explicit WaitWhile(std::function<bool()> predicate) : _predicate(std::move(predicate)) {}
    bool KeepWaiting(const Clock&) override { return _predicate && _predicate(); }

private:
    std::function<bool()> _predicate;
};

// Forwards to a wait that lives elsewhere.
class BorrowedWait final : public WaitInstruction {
public:
    explicit BorrowedWait(WaitInstruction& wait) : _wait(wait) {}
    void Begin(const Clock& clock) override { _wait.Begin(clock); }
    bool KeepWaiting(const Clock& clock) override { return _wait.KeepWaiting(clock); }

private:
    WaitInstruction& _wait;
};

class RoutineRunner;

// Identifies a started routine; pass it to StopRoutine. A default handle identifies nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// The return type of a routine: a C++20 coroutine that may co_await any WaitInstruction or another
// Routine (which then runs nested, on the same host, and is stopped with its caller). Nothing runs
// until the routine is started; its first step then runs inside the start call.
class Routine {
public:
    struct promise_type {
        std::unique_ptr<WaitInstruction> wait;
        RoutineRunner* runner = nullptr;
        std::uint64_t id = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // A temporary wait is moved into the routine; a named one is used in place, so the caller
        // can read its state afterwards (it must outlive the wait).
        template <typename W>
        requires std::derived_from<std::decay_t<W>, WaitInstruction>
        auto await_transform(W&& instruction) {
            if constexpr (std::is_lvalue_reference_v<W>)
                wait = std::make_unique<BorrowedWait>(instruction);
            else
                wait = std::make_unique<std::decay_t<W>>(std::move(instruction));
            return WaitAwaiter{this};
        }

        // Anything with an AsWait(x) of its own, found next to its type (an event, a tween):
        // `co_await x` waits on what AsWait makes of it.
        template <typename T>
        requires(!std::derived_from<std::decay_t<T>, WaitInstruction>) && requires(T&& awaited) {
            { AsWait(std::forward<T>(awaited)) } -> std::derived_from<WaitInstruction>;
        }
        auto await_transform(T&& awaited) { return await_transform(AsWait(std::forward<T>(awaited))); }

        struct ChildAwaiter;
        ChildAwaiter await_transform(Routine&& child);

        struct WaitAwaiter {
            promise_type* promise;
            bool await_ready();
            void await_suspend(std::coroutine_handle<>) {}
            void await_resume() { promise->wait.reset(); }
        };

        struct ChildAwaiter {
            promise_type* promise;
            std::coroutine_handle<promise_type> child;
            bool await_ready() { return !child; }
            bool await_suspend(std::coroutine_handle<>);
            void await_resume() { promise->wait.reset(); }
        };
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(_handle); }

private:
    friend class RoutineRunner;
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle Release() { return std::exchange(_handle, {}); }
    Handle _handle;
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{this, child.Release()};
}

// Runs routines: the engine owns one and ticks it once per frame. Routines belong to a host (a
// component, or nothing); StopAll(host) ends every routine of a host.
class RoutineRunner {
public:
    explicit RoutineRunner(const Clock& clock) : _clock(clock) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    RoutineHandle Start(Routine routine, const void* host = nullptr);
    bool Stop(RoutineHandle handle); // false when the routine is not running
    void StopAll(const void* host);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    // Resumes every routine, started before this call, whose wait is over.
    void Tick();

    const Clock& GetClock() const { return _clock; }

private:
    friend struct Routine::promise_type;

    struct Entry {
        std::uint64_t id = 0;
        Routine::Handle handle;
        const void* host = nullptr;
        std::uint64_t childId = 0; // a nested routine this one waits for
        bool stopped = false;
        bool running = false;
    };

    Entry* Find(std::uint64_t id) const;
    std::uint64_t StartEntry(Routine routine, const void* host);
    void Resume(Entry& entry);
    void MarkStopped(Entry& entry);
    void Cleanup();

    const Clock& _clock;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::uint64_t _nextId = 1;
    int _tickDepth = 0;
};

} // namespace engine

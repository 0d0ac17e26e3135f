/*
 * Runs coroutines in steps: StartEntry takes over a coroutine's handle and runs it to its first
 * suspension, and Tick later polls its wait and resumes it once that is over. Stopping only sets a
 * flag; Cleanup destroys the frame afterwards, and is held back while _tickDepth is above 0 so
 * that Tick's indexes stay valid. A nested routine is an entry of its own, tied to its parent by
 * childId and a WaitForRoutine.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Waits until a nested routine has ended.
class WaitForRoutine final : public WaitInstruction {
public:
    // Holds the id rather than the entry, since the child's entry may be freed before the parent
    // looks again; an unknown id counts as ended.
    WaitForRoutine(const RoutineRunner& runner, RoutineHandle child) : _runner(runner), _child(child) {}
    bool KeepWaiting(const Clock&) override { return _runner.IsRunning(_child); }

private:
    const RoutineRunner& _runner;
    RoutineHandle _child;
};
} // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown just to learn its type. Returning normally lets the coroutine reach its final
        // suspend point, so done() turns true and the runner can free it.
        throw;
    } catch (const std::exception& error) {
        Log::Error(std::string("[Routine] stopped by an error: ") + error.what());
    } catch (...) {
        Log::Error("[Routine] stopped by an error");
    }
}

// True means the coroutine goes on without suspending, so a wait that is already over costs no
// tick. An exception thrown here surfaces in the routine's own body, unlike one from a later
// KeepWaiting, which Tick handles.
bool Routine::promise_type::WaitAwaiter::await_ready() {
    if (!promise->runner) return false;
    const Clock& clock = promise->runner->GetClock();
    promise->wait->Begin(clock);
    if (promise->wait->KeepWaiting(clock)) return false;
    promise->wait.reset();
    return true;
}

// The child gets the parent's host so StopAll reaches both. self stays valid across the child's
// first step, as entries are held by unique_ptr and Cleanup skips a running one. Returning false
// resumes the parent at once, which also covers an empty child, whose id is 0.
bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
    RoutineRunner* runner = promise->runner;
    RoutineRunner::Entry* self = runner->Find(promise->id);
    std::uint64_t childId = runner->StartEntry(Routine(std::exchange(child, {})), self ? self->host : nullptr);
    if (!runner->IsRunning(RoutineHandle{childId})) return false; // ended within its first step
    if (self) self->childId = childId;
    promise->wait = std::make_unique<WaitForRoutine>(*runner, RoutineHandle{childId});
    return true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

RoutineRunner::~RoutineRunner() {
    for (auto& entry : _entries)
        if (entry->handle) entry->handle.destroy();
}

RoutineHandle RoutineRunner::Start(Routine routine, const void* host) {
    return RoutineHandle{StartEntry(std::move(routine), host)};
}

std::uint64_t RoutineRunner::StartEntry(Routine routine, const void* host) {
    if (!routine.IsValid()) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = _nextId++;
    entry->handle = routine.Release();
    entry->host = host;
    // The awaiters need both fields in the first step, and the entry must be listed by then so
    // that Find works from inside it.
    entry->handle.promise().runner = this;
    entry->handle.promise().id = entry->id;
    Entry* raw = entry.get();
    _entries.push_back(std::move(entry));
    Resume(*raw); // the first step runs inside the start call
    // Read before Cleanup, which frees the entry if it has already finished.
    std::uint64_t id = raw->id;
    if (_tickDepth == 0) Cleanup();
    return id;
}

void RoutineRunner::Resume(Entry& entry) {
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
}

RoutineRunner::Entry* RoutineRunner::Find(std::uint64_t id) const {
    if (id == 0) return nullptr;
    for (const auto& entry : _entries)
        if (entry->id == id) return entry.get();
    return nullptr;
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* entry = Find(handle.id);
    return entry && !entry->stopped && !entry->handle.done();
}

std::size_t RoutineRunner::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(
        _entries.begin(), _entries.end(), [](const auto& entry) { return !entry->stopped && !entry->handle.done(); }));
}

void RoutineRunner::MarkStopped(Entry& entry) {
    if (entry.stopped) return;
    entry.stopped = true;
    // Goes downwards only: stopping a child leaves its parent alive, and the parent's wait then
    // ends.
    if (Entry* child = Find(entry.childId)) MarkStopped(*child);
}

bool RoutineRunner::Stop(RoutineHandle handle) {
    Entry* entry = Find(handle.id);
    if (!entry || entry->stopped || entry->handle.done()) return false;
    MarkStopped(*entry);
    if (_tickDepth == 0) Cleanup();
    return true;
}

void RoutineRunner::StopAll(const void* host) {
    bool any = false;
    for (auto& entry : _entries)
        if (entry->host == host) {
            MarkStopped(*entry);
            any = true;
        }
    // Deactivating a subtree asks this of every component; most host nothing.
    if (any && _tickDepth == 0) Cleanup();
}

void RoutineRunner::Tick() {
    ++_tickDepth;
    // Routines started during the loop have had their first step, so they are left for the next
    // tick: with three entries, a fourth added at index 3 is not visited.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = _entries[i].get();
        if (entry->stopped || entry->running || entry->handle.done()) continue;
        auto& promise = entry->handle.promise();
        bool waiting = false;
        if (promise.wait) {
            try {
                waiting = promise.wait->KeepWaiting(_clock);
            } catch (const std::exception& error) {
                Log::Error(std::string("[Routine] stopped by an error in its wait: ") + error.what());
                MarkStopped(*entry);
                continue;
            } catch (...) {
                Log::Error("[Routine] stopped by an error in its wait");
                MarkStopped(*entry);
                continue;
            }
        }
        if (waiting) continue;
        // Cleared first, because the resumed step may set a new wait.
        promise.wait.reset();
        Resume(*entry);
    }
    --_tickDepth;
    if (_tickDepth == 0) Cleanup();
}

// The first pass empties handles and the second drops the entries so marked. A routine that stops
// itself is kept until a Cleanup after its Resume has returned.
void RoutineRunner::Cleanup() {
    // A frame is destroyed only while it is not executing (a routine may stop itself).
    auto finished = [](const std::unique_ptr<Entry>& entry) {
        return !entry->running && (entry->stopped || entry->handle.done());
    };
    for (auto& entry : _entries)
        if (finished(entry)) {
            entry->handle.destroy();
            entry->handle = {};
        }
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const auto& entry) { return !entry->handle; }),
                   _entries.end());
}

} // namespace engine

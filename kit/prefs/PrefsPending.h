#pragma once

// Writes of the preference wrappers that were queued to the main thread but have not reached
// the store yet. Reads look here first, so a key read right after it was written returns the new
// value, on any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kit {

class PrefsPending {
public:
    using Value = std::variant<int, float, std::string>;

    enum class State {
        NotPending,
        Set,
        Deleted
    };
    struct Lookup {
        State state = State::NotPending;
        Value value;
    };

    static PrefsPending& Instance();

    // Records the write and queues it to the main thread, where it is applied to the store.
    void QueueSet(std::string storedKey, Value value);
    void QueueDelete(std::string storedKey);
    void QueueDeleteAll();
    void QueueSave();

    Lookup Find(std::string_view storedKey) const;
    // Forgets every pending write (the store is being replaced); the queued actions become no-ops.
    void Reset();

private:
    struct Entry {
        std::uint64_t seq;
        std::optional<Value> value;
    };
    void Applied(const std::string& storedKey, std::uint64_t seq);

    mutable std::mutex _mutex;
    std::map<std::string, Entry, std::less<>> _entries;
    std::uint64_t _nextSeq = 1;
    std::uint64_t _clearSeq = 0;   // a pending DeleteAll, 0 when none
    std::uint64_t _generation = 0; // bumped by Reset
};

} // namespace kit

/*
 * Carries preference writes from any thread to the main thread and answers reads for them
 * meanwhile. Queueing records an entry under the mutex and enqueues an action, which writes to the
 * store and then removes the entry. A sequence number lets only the action of the latest write
 * remove it, and a generation number, raised by Reset, cancels the actions queued before.
 */
#include "kit/prefs/PrefsPending.h"

#include "engine/prefs/PlayerPrefs.h"
#include "kit/startup/MainThreadDispatcher.h"

namespace kit {

PrefsPending& PrefsPending::Instance() {
    static PrefsPending pending;
    return pending;
}

void PrefsPending::QueueSet(std::string storedKey, Value value) {
    std::uint64_t seq, generation;
    {
        std::lock_guard lock(_mutex);
        seq = _nextSeq++;
        generation = _generation;
        _entries[storedKey] = Entry{seq, value};
    }
    MainThreadDispatcher::Enqueue([this, key = std::move(storedKey), value = std::move(value), seq, generation] {
        {
            std::lock_guard lock(_mutex);
            if (generation != _generation) return;
        }
        auto& store = engine::PlayerPrefs::Store();
        if (auto* i = std::get_if<int>(&value))
            store.SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&value))
            store.SetFloat(key, *f);
        else
            store.SetString(key, std::get<std::string>(value));
        // Comes after the store write, so a reader that no longer finds the entry here finds the
        // value in the store.
        Applied(key, seq);
    });
}

void PrefsPending::QueueDelete(std::string storedKey) {
    std::uint64_t seq, generation;
    {
        std::lock_guard lock(_mutex);
        seq = _nextSeq++;
        generation = _generation;
        _entries[storedKey] = Entry{seq, std::nullopt};
    }
    MainThreadDispatcher::Enqueue([this, key = std::move(storedKey), seq, generation] {
        {
            std::lock_guard lock(_mutex);
            if (generation != _generation) return;
        }
        engine::PlayerPrefs::DeleteKey(key);
        Applied(key, seq);
    });
}

void PrefsPending::QueueDeleteAll() {
    std::uint64_t seq, generation;
    {
        std::lock_guard lock(_mutex);
        seq = _nextSeq++;
        generation = _generation;
        // Earlier entries no longer matter, and _clearSeq makes keys without a newer write read as
        // deleted until the store is emptied.
        _entries.clear();
        _clearSeq = seq;
    }
    MainThreadDispatcher::Enqueue([this, seq, generation] {
        {
            std::lock_guard lock(_mutex);
            if (generation != _generation) return;
        }
        engine::PlayerPrefs::DeleteAll();
        std::lock_guard lock(_mutex);
        if (_clearSeq == seq) _clearSeq = 0;
    });
}

void PrefsPending::QueueSave() {
    MainThreadDispatcher::Enqueue([] { engine::PlayerPrefs::Save(); });
}

void PrefsPending::Applied(const std::string& storedKey, std::uint64_t seq) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(storedKey);
    // After 5 with seq 1 and 7 with seq 2 for one key, the first action leaves the entry in place,
    // and reads go on returning 7 until the second has run.
    if (it != _entries.end() && it->second.seq == seq) _entries.erase(it);
}

PrefsPending::Lookup PrefsPending::Find(std::string_view storedKey) const {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(storedKey);
    // Entries are checked before _clearSeq because those present during a pending delete-all were
    // queued after it.
    if (it != _entries.end()) {
        if (it->second.value) return {State::Set, *it->second.value};
        return {State::Deleted, {}};
    }
    if (_clearSeq != 0) return {State::Deleted, {}};
    return {};
}

void PrefsPending::Reset() {
    std::lock_guard lock(_mutex);
    _entries.clear();
    _clearSeq = 0;
    ++_generation;
}

} // namespace kit

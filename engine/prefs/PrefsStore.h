#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

// A persistent key-value store of typed values (int, float, text) in one SQLite file.
// Every read is served from memory; writes change memory and mark the key; Save() writes the
// marked keys in one transaction. A crash therefore loses at most the writes since the last
// Save() and never leaves a half-written store. A file SQLite finds damaged (not a database,
// corrupt) is moved aside and the store starts empty; a file it may not open for writing (no
// permission, a read-only folder or file) is left as it is and the store runs in memory, starting
// from the file's values when it can be read.
class PrefsStore {
public:
    // Where the store reports a file it could not use; empty: the engine's console log.
    using MessageSink = std::function<void(const std::string&)>;

    // Opens (or creates) the store file. Never throws: when even a fresh file cannot be made,
    // the store keeps working in memory and Save() reports false.
    explicit PrefsStore(std::filesystem::path file, MessageSink onMessage = {});
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every change since the last successful save in one transaction. False when the
    // write failed; the changes then stay pending for the next save.
    bool Save();

    // True when there are changes that Save() has not written yet.
    bool HasUnsavedChanges() const;
    // False when the store only lives in memory (its file could not be made).
    bool IsPersistent() const;
    const std::filesystem::path& File() const { return _file; }
    // Where an unreadable store file was moved at opening, if that happened.
    const std::optional<std::filesystem::path>& MovedAsideTo() const { return _movedAsideTo; }

private:
    using Value = std::variant<int, float, std::string>;

    // SQLite result codes, SQLITE_OK (0) on success.
    int Open(std::string& error);
    int LoadAll(std::string& error);
    // Fills memory from a store that cannot be opened for writing, when it can be read at all.
    void LoadReadOnly();
    void Close();
    // False, with the file left in place, when it cannot be moved.
    bool MoveAside(const std::string& reason);
    void Message(const std::string& text) const;
    void Put(std::string_view key, Value value);
    // The value under the key when it holds a T; the default otherwise.
    template <class T>
    T Get(std::string_view key, T defaultValue) const;

    std::filesystem::path _file;
    MessageSink _onMessage;
    sqlite3* _db = nullptr;
    std::map<std::string, Value, std::less<>> _values;
    std::set<std::string, std::less<>> _changed;
    bool _clearAll = false;
    std::optional<std::filesystem::path> _movedAsideTo;
    mutable std::mutex _mutex;
};

} // namespace engine

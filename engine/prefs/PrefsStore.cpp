/*
 * Keeps typed preferences in memory and writes them to an SQLite file on request. The constructor
 * opens the file and loads its rows into _values; getters and setters then use that map alone,
 * while _changed and _clearAll record what the file still lacks. Save replays that record in one
 * transaction. A null _db means the store is memory-only. Getters, setters and Save share this
 * state under _mutex; the opening helpers run in the constructor without it.
 */
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cstdio>
#include <limits>
#include <system_error>

namespace engine {

namespace {

// These numbers are stored in the type column, so changing one would make existing rows load as
// another type.
enum class StoredType : int {
    Int = 0,
    Float = 1,
    String = 2
};

// Runs SQL that takes no parameters; the statements here are fixed texts.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Finalizes the statement on scope exit, early returns included. If preparing fails the pointer
// stays null, which callers test before stepping.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return _stmt; }
    explicit operator bool() const { return _stmt != nullptr; }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// Only a file SQLite finds damaged is set aside; anything else (no permission, a read-only folder
// or file, a lock, an I/O error) says nothing about the file, which may well be a good one.
bool IsDamaged(int code) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

// The file as a read-only URI that ignores the write-ahead log and locks: the last way to read a
// store whose folder cannot hold the log's shared-memory file.
std::string ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(file).string()) {
        // These characters have a meaning in a URI, so a file named a#b becomes a%23b.
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

} // namespace

PrefsStore::PrefsStore(std::filesystem::path file, MessageSink onMessage)
    : _file(std::move(file)), _onMessage(std::move(onMessage)) {
    std::string error;
    int code = Open(error);
    if (code == SQLITE_OK) code = LoadAll(error);
    if (code == SQLITE_OK) return;
    // A failed Open can leave a connection behind and a failed LoadAll some rows; both go before
    // the file is examined or moved.
    Close();
    _values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(_file, ec)) {
        // Nothing to move aside: the folder itself is the problem.
        Message("[Prefs] Cannot create the preferences store " + _file.string() + " (" + error +
                "); preferences are kept in memory only for this run.");
        return;
    }
    if (!IsDamaged(code)) {
        LoadReadOnly();
        Message("[Prefs] Cannot open the preferences store " + _file.string() + " for writing (" + error +
                "); it is left as it is and preferences are kept in memory only for this run" +
                (_values.empty() ? "." : ", starting from its values."));
        return;
    }
    // Only a damaged file gets here. If it cannot be moved, _db stays null and the store is
    // memory-only; otherwise the same path is opened again as a new file.
    if (!MoveAside(error)) return;
    std::string freshError;
    if (Open(freshError) != SQLITE_OK || LoadAll(freshError) != SQLITE_OK) {
        Close();
        _values.clear();
        Message("[Prefs] Cannot create a fresh preferences store " + _file.string() + " (" + freshError +
                "); preferences are kept in memory only for this run.");
    }
}

PrefsStore::~PrefsStore() {
    Close();
}

// Returns SQLITE_OK or an error code, with its text in error. After a failure _db may still hold a
// handle, which the caller must release with Close.
int PrefsStore::Open(std::string& error) {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    int rc = sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        return rc;
    }
    // SQLite opens a file it may not write read-only without a word; saves would then all fail.
    if (sqlite3_db_readonly(_db, "main") == 1) {
        error = "the file is read-only";
        return SQLITE_READONLY;
    }
    // Another copy of the program may briefly hold the lock.
    sqlite3_busy_timeout(_db, 2000);
    // Write-ahead log with full sync: a commit is either wholly in the file or not at all,
    // whenever the process dies.
    if (!Exec(_db, "PRAGMA journal_mode=WAL", error) || !Exec(_db, "PRAGMA synchronous=FULL", error))
        return sqlite3_extended_errcode(_db);
    {
        // quick_check answers with one row, ok, or with rows describing problems, so the first row
        // is enough. The block finalizes the statement, ending its read before the table is
        // created.
        Statement check(_db, "PRAGMA quick_check");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
            error = sqlite3_errmsg(_db);
            return sqlite3_extended_errcode(_db);
        }
        const unsigned char* result = sqlite3_column_text(check.get(), 0);
        std::string verdict = result ? reinterpret_cast<const char*>(result) : "";
        if (verdict != "ok") {
            error = "integrity check failed: " + verdict;
            return SQLITE_CORRUPT;
        }
    }
    if (!Exec(_db,
              "CREATE TABLE IF NOT EXISTS prefs ("
              "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
              error))
        return sqlite3_extended_errcode(_db);
    return SQLITE_OK;
}

void PrefsStore::LoadReadOnly() {
    // Plainly first, so a write-ahead log is read too; then ignoring it when it cannot be.
    for (bool immutable : {false, true}) {
        const std::string name = immutable ? ImmutableUri(_file) : _file.string();
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        std::string ignored;
        // Success closes the connection too: _values stays filled, while the null _db keeps Save
        // from writing. A round that fails midway is wiped, so its rows never mix with the next
        // round's.
        if (sqlite3_open_v2(name.c_str(), &_db, flags, nullptr) == SQLITE_OK && LoadAll(ignored) == SQLITE_OK) {
            Close();
            return;
        }
        Close();
        _values.clear();
    }
}

int PrefsStore::LoadAll(std::string& error) {
    Statement select(_db, "SELECT key, type, value FROM prefs");
    if (!select) {
        error = sqlite3_errmsg(_db);
        return sqlite3_extended_errcode(_db);
    }
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(select.get(), 0);
        if (!keyText) continue;
        std::string key(reinterpret_cast<const char*>(keyText),
                        static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
        switch (static_cast<StoredType>(sqlite3_column_int(select.get(), 1))) {
        case StoredType::Int: {
            sqlite3_int64 v = sqlite3_column_int64(select.get(), 2);
            // A number outside int is skipped, not truncated: 3000000000 leaves the key absent, so
            // GetInt returns its default.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) continue;
            _values[key] = static_cast<int>(v);
            break;
        }
        case StoredType::Float:
            _values[key] = static_cast<float>(sqlite3_column_double(select.get(), 2));
            break;
        case StoredType::String: {
            const unsigned char* text = sqlite3_column_text(select.get(), 2);
            // The length is asked for after the text, since conversion to text can change it; a
            // NULL value gives an empty string.
            _values[key] = std::string(text ? reinterpret_cast<const char*>(text) : "",
                                       static_cast<size_t>(sqlite3_column_bytes(select.get(), 2)));
            break;
        }
        default:
            break; // a type this version does not know: leave the row alone
        }
    }
    // The loop also ends on an error, so only SQLITE_DONE shows that the rows were read to the
    // end.
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(_db);
        return sqlite3_extended_errcode(_db);
    }
    return SQLITE_OK;
}

void PrefsStore::Close() {
    if (_db) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

// Returns true only when the file has been moved. The constructor closes the connection first, so
// this store does not hold the file during the move.
bool PrefsStore::MoveAside(const std::string& reason) {
    std::optional<std::filesystem::path> aside = Paths::MoveAside(_file);
    if (!aside) {
        // Never removed: a copy that cannot be kept is still the player's only one.
        Message("[Prefs] The preferences store " + _file.string() + " could not be read (" + reason +
                ") nor moved aside; it is left as it is and preferences are kept in memory only for this run.");
        return false;
    }
    _movedAsideTo = aside;
    Message("[Prefs] The preferences store " + _file.string() + " could not be read (" + reason +
            "); it was moved to " + aside->string() + " and a fresh store is used.");
    // The journal files belong to the old file; a fresh store must not pick them up.
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = _file;
        side += suffix;
        if (!std::filesystem::exists(side, ec)) continue;
        std::filesystem::path sideAside = *aside;
        sideAside += suffix;
        std::filesystem::rename(side, sideAside, ec);
        // A journal that cannot follow its file is deleted, or SQLite could take it for the fresh
        // store's own.
        if (ec) std::filesystem::remove(side, ec);
    }
    return true;
}

void PrefsStore::Message(const std::string& text) const {
    if (_onMessage)
        _onMessage(text);
    else
        Log::Warning(text);
}

// The stored type must match T; nothing is converted. After SetInt("a", 5), GetFloat("a", 1.0f)
// returns 1.0f although HasKey("a") is true.
template <class T>
T PrefsStore::Get(std::string_view key, T defaultValue) const {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    return Get(key, defaultValue);
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    return Get(key, defaultValue);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Get(key, std::string(defaultValue));
}

bool PrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    return _values.find(key) != _values.end();
}

// Marks the key as changed even when the new value equals the old one.
void PrefsStore::Put(std::string_view key, Value value) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) it = _values.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    if (_changed.find(key) == _changed.end()) _changed.emplace(key);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Put(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

// The key is put in _changed but is gone from _values, which tells Save to delete its row. An
// unknown key marks nothing.
void PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    if (_changed.find(key) == _changed.end()) _changed.emplace(key);
}

// Earlier changes are dropped because the flag makes Save empty the table first. After SetInt("a",
// 1), DeleteAll and SetInt("b", 2), Save deletes the rows and then writes only b.
void PrefsStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    _values.clear();
    _changed.clear();
    _clearAll = true;
}

bool PrefsStore::HasUnsavedChanges() const {
    std::lock_guard lock(_mutex);
    return _clearAll || !_changed.empty();
}

bool PrefsStore::IsPersistent() const {
    std::lock_guard lock(_mutex);
    return _db != nullptr;
}

// With nothing to write the result is true even for a memory-only store; with changes but no
// connection it is false and they stay recorded.
bool PrefsStore::Save() {
    std::lock_guard lock(_mutex);
    if (!_clearAll && _changed.empty()) return true;
    if (!_db) return false;
    std::string error;
    // The parameter may refer to error, so the rollback reports into ignored. Text from
    // sqlite3_errmsg is copied into a string before the rollback can overwrite it.
    auto fail = [&](const std::string& what) {
        std::string ignored;
        Exec(_db, "ROLLBACK", ignored);
        Message("[Prefs] Saving the preferences failed (" + what + "); the changes are kept for the next save.");
        return false;
    };
    // IMMEDIATE takes the write lock at once, so waiting for another process happens here, within
    // the 2000 ms set in Open. If this fails no transaction has begun, hence no rollback.
    if (!Exec(_db, "BEGIN IMMEDIATE", error)) {
        Message("[Prefs] Saving the preferences failed (" + error + "); the changes are kept for the next save.");
        return false;
    }
    if (_clearAll && !Exec(_db, "DELETE FROM prefs", error)) return fail(error);
    Statement upsert(_db, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    Statement remove(_db, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert || !remove) return fail(sqlite3_errmsg(_db));
    for (const std::string& key : _changed) {
        auto it = _values.find(key);
        sqlite3_stmt* stmt = it == _values.end() ? remove.get() : upsert.get();
        // A statement must be reset before it can be bound for the next key.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // SQLITE_STATIC makes SQLite use the pointer without copying. Keys live in _changed and
        // texts in _values, and neither changes before the step below, as the lock is held.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != _values.end()) {
            const Value& value = it->second;
            if (const int* i = std::get_if<int>(&value)) {
                sqlite3_bind_int(stmt, 2, static_cast<int>(StoredType::Int));
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                sqlite3_bind_int(stmt, 2, static_cast<int>(StoredType::Float));
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else {
                const std::string& s = std::get<std::string>(value);
                sqlite3_bind_int(stmt, 2, static_cast<int>(StoredType::String));
                sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) return fail(sqlite3_errmsg(_db));
    }
    if (!Exec(_db, "COMMIT", error)) return fail(error);
    // Only a successful commit clears the record; after a failure the next Save replays the same
    // changes.
    _changed.clear();
    _clearAll = false;
    return true;
}

} // namespace engine

/*
 * Runs SQL on one SQLite connection and hands columns back as variants. Query does the work: it
 * takes the lock, prepares, binds, steps and finalizes. Exec, QueryInt and QueryText all go
 * through it, and Transaction holds the same lock from BEGIN to COMMIT or ROLLBACK. A failed open
 * leaves the handle null, so later calls report failure.
 */
#include "tools/sandbox/Store.h"

#include <sqlite3.h>

namespace sandbox {
namespace {

bool Bind(sqlite3_stmt* stmt, const std::vector<DbValue>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] binds to index 1. A value beyond the
        // statement's last parameter fails the bind; a parameter left without a value reads as
        // NULL.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const DbValue& p = params[i];
        if (std::holds_alternative<std::monostate>(p))
            rc = sqlite3_bind_null(stmt, index);
        else if (auto* n = std::get_if<std::int64_t>(&p))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else if (auto* d = std::get_if<double>(&p))
            rc = sqlite3_bind_double(stmt, index, *d);
        else {
            const auto& s = std::get<std::string>(p);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement never depends on the
            // caller's string.
            rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

DbValue Column(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        // Blobs come through here too. The text call must precede the byte count, since converting
        // to text can change the length.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
    }
    }
}

} // namespace

Store::Store(const std::filesystem::path& file) {
    const std::string name = file.empty() ? std::string(":memory:") : file.string();
    if (sqlite3_open_v2(name.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails; its message must be copied
        // before the close.
        _openError = _db ? sqlite3_errmsg(_db) : "cannot open the database";
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    // Wait up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(_db, 2000);
    Exec("PRAGMA journal_mode=WAL");
}

Store::~Store() {
    sqlite3_close(_db);
}

bool Store::Exec(const std::string& sql, const std::vector<DbValue>& params, std::string* error) {
    // A statement without result rows still succeeds: Query then returns an empty list, not
    // nullopt.
    return Query(sql, params, error).has_value();
}

std::optional<std::vector<DbRow>> Store::Query(const std::string& sql, const std::vector<DbValue>& params,
                                               std::string* error) {
    std::lock_guard lock(_mutex);
    if (!_db) {
        if (error) *error = "no database";
        return std::nullopt;
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled.
    if (sqlite3_prepare_v2(_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK ||
        !Bind(stmt, params)) {
        if (error) *error = sqlite3_errmsg(_db);
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    std::vector<DbRow> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        DbRow row;
        const int n = sqlite3_column_count(stmt);
        row.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) row.push_back(Column(stmt, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    // An error midway discards the rows already read.
    if (rc != SQLITE_DONE) {
        if (error) *error = sqlite3_errmsg(_db);
        return std::nullopt;
    }
    return rows;
}

bool Store::Transaction(const std::function<bool(Store&)>& body) {
    std::lock_guard lock(_mutex);
    // IMMEDIATE takes the write lock up front, so contention shows before the body runs. A nested
    // call fails here, as SQLite refuses BEGIN inside a transaction.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    if (body(*this) && Exec("COMMIT")) return true;
    Exec("ROLLBACK");
    return false;
}

std::optional<std::int64_t> Store::QueryInt(const std::string& sql, const std::vector<DbValue>& params) {
    auto rows = Query(sql, params);
    if (!rows || rows->empty() || rows->front().empty()) return std::nullopt;
    const DbValue& v = rows->front().front();
    // NULL, such as SUM over no rows, gives no value, just like a failed query.
    if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
    return std::nullopt;
}

std::optional<std::string> Store::QueryText(const std::string& sql, const std::vector<DbValue>& params) {
    auto rows = Query(sql, params);
    if (!rows || rows->empty() || rows->front().empty()) return std::nullopt;
    const DbValue& v = rows->front().front();
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

std::int64_t AsInt(const DbValue& v, std::int64_t fallback) {
    if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
    // Drops the fraction: 2.9 gives 2, -2.9 gives -2.
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return fallback;
}

std::string AsText(const DbValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    // Floats, like NULL, become an empty string.
    return {};
}

} // namespace sandbox

#pragma once

// The sandbox's state: one SQLite database (a file, or memory for tests), shared by every route.
// Every statement takes its values as bound parameters; no text from a request is ever part of
// the SQL. Calls are serialised by one lock, so handlers on the server's threads may use it freely.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace sandbox {

// A bound value or a column value: NULL, a 64-bit integer, a float or a text.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using DbRow = std::vector<DbValue>;

class Store {
public:
    // An empty path keeps the database in memory.
    explicit Store(const std::filesystem::path& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool IsOpen() const { return _db != nullptr; }
    const std::string& OpenError() const { return _openError; }

    // Runs one statement with bound parameters; false (with `error`) when it fails.
    bool Exec(const std::string& sql, const std::vector<DbValue>& params = {}, std::string* error = nullptr);
    // Runs one query; every row with its columns in order. No value when the statement fails.
    std::optional<std::vector<DbRow>> Query(const std::string& sql, const std::vector<DbValue>& params = {},
                                            std::string* error = nullptr);
    // Runs `body` inside one transaction under the store's lock; committed when it returns true.
    // The body gets this store and must use Exec/Query only through it (the lock is re-entrant).
    bool Transaction(const std::function<bool(Store&)>& body);

    // The first column of the first row as an integer or a text (a query of one value).
    std::optional<std::int64_t> QueryInt(const std::string& sql, const std::vector<DbValue>& params = {});
    std::optional<std::string> QueryText(const std::string& sql, const std::vector<DbValue>& params = {});

private:
    sqlite3* _db = nullptr;
    std::string _openError;
    std::recursive_mutex _mutex;
};

// Column helpers for rows read back.
std::int64_t AsInt(const DbValue& v, std::int64_t fallback = 0);
std::string AsText(const DbValue& v);

} // namespace sandbox

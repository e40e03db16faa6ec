#include "core/database/sqlite/migrations/migration_steps.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace shelvora::migrations {

void addMissingColumns(sqlite::Connection& db, std::string_view table,
                       const std::vector<SqliteSchema::ColumnDeclaration>& columns) {
    if (!db.tableExists(table)) return;
    SqliteSchema::ensureTableColumns(db, table, columns);
}

bool columnExists(sqlite::Connection& db, std::string_view table, std::string_view column) {
    return hasColumnNamed(db.columnNames(table), column);
}

bool hasColumnNamed(const std::vector<std::string>& columns, std::string_view column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

bool createUniqueIndexOrLookup(sqlite::Connection& db, std::string_view name, std::string_view table,
                               std::string_view columns) {
    if (!db.tableExists(table)) return false;
    const std::string target = sqlite::quoteIdentifier(table) + " (" + std::string(columns) + ")";
    try {
        sqlite::Savepoint attempt(db, "unique_index_attempt");
        db.execute("CREATE UNIQUE INDEX IF NOT EXISTS " + sqlite::quoteIdentifier(name) + " ON " + target);
        attempt.release();
        return true;
    } catch (const sqlite::SqliteError& error) {
        if (!error.isConstraintViolation()) throw;
    }
    db.execute("CREATE INDEX IF NOT EXISTS " + sqlite::quoteIdentifier(std::string(name) + "_lookup") +
               " ON " + target);
    return false;
}

std::vector<std::string> decodePermissionKeys(std::string_view json) {
    std::vector<std::string> keys;
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_array()) return keys;
    std::set<std::string> seen;
    for (const auto& item : parsed) {
        if (item.is_string() && seen.insert(item.get<std::string>()).second) keys.push_back(item.get<std::string>());
    }
    return keys;
}

std::string encodePermissionKeys(const std::vector<std::string>& keys) {
    nlohmann::json array = nlohmann::json::array();
    std::set<std::string> seen;
    for (const auto& key : keys) {
        if (seen.insert(key).second) array.push_back(key);
    }
    return array.dump();
}

void dropIndexesIfPresent(sqlite::Connection& db, std::initializer_list<const char*> names) {
    for (const char* name : names) db.execute(std::string("DROP INDEX IF EXISTS ") + name);
}

bool columnKeptUniqueBesides(sqlite::Connection& db, std::string_view table, std::string_view column,
                             std::string_view besides) {
    // A partial unique index keeps only some rows unique, so it does not count.
    return db
        .queryValue("SELECT 1 FROM pragma_index_list(?1) AS l WHERE l.\"unique\" = 1 AND l.partial = 0 "
                    "AND l.name <> ?2 AND (SELECT COUNT(*) FROM pragma_index_info(l.name)) = 1 "
                    "AND (SELECT name FROM pragma_index_info(l.name)) = ?3",
                    {std::string(table), std::string(besides), std::string(column)})
        .has_value();
}

}  // namespace shelvora::migrations

#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Which rows of a local table belong to an organization (and its chosen libraries), and what the
// engine says about a table, for the data transfer store.
namespace shelvora::data_migration {

struct MigrationScope {
    std::string condition;  // SQL over the table's own columns; empty: every row
    sqlite::Params args;
    bool byLibrary = false;  // the condition is "tenant_id = ? AND library_id IN (...)"
};

// The rows of the local table that belong to the organization and, when libraries are given, to
// those libraries; nothing when the table cannot be scoped safely (it must then not be exported).
std::optional<MigrationScope> migrationScope(sqlite::Connection& db, const std::string& localTable,
                                             const std::string& organization,
                                             const std::vector<std::string>& libraryIds);

// The table's column names from "PRAGMA table_info".
std::set<std::string> migrationColumns(sqlite::Connection& db, const std::string& table);
// Whether the schema has a table (virtual tables included) of that name.
bool migrationTableExists(sqlite::Connection& db, const std::string& table);

// Inserts the values (column name to value) as one row of the table; the names are the table's
// own columns, checked by the caller against migrationColumns.
void insertMigrationValues(sqlite::Connection& db, const std::string& table, const nlohmann::ordered_json& values);

// "?, ?, ?" for n values.
std::string migrationPlaceholders(std::size_t count);

}  // namespace shelvora::data_migration

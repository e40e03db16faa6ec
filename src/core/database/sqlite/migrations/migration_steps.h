#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_schema.h"

// Building blocks shared by the migration steps. Steps read the table's columns before adding
// one, add only missing columns (never NOT NULL without a default), create tables and indexes
// with IF NOT EXISTS, and skip without error what needs a table that does not exist yet.
namespace shelvora::migrations {

// Adds the columns a table lacks; does nothing when the table does not exist.
void addMissingColumns(sqlite::Connection& db, std::string_view table,
                       const std::vector<SqliteSchema::ColumnDeclaration>& columns);

bool columnExists(sqlite::Connection& db, std::string_view table, std::string_view column);

// Whether `column` is among the names a table's columns were read as (Connection::columnNames).
bool hasColumnNamed(const std::vector<std::string>& columns, std::string_view column);

// Tries "CREATE UNIQUE INDEX IF NOT EXISTS <name> ON <table> (<columns>)"; when older data breaks
// uniqueness, creates a plain index named "<name>_lookup" instead. Skipped when the table is
// missing. Answers true when the unique index exists afterwards.
bool createUniqueIndexOrLookup(sqlite::Connection& db, std::string_view name, std::string_view table,
                               std::string_view columns);

// Drops each named index the store still has; a name it does not have is passed over.
void dropIndexesIfPresent(sqlite::Connection& db, std::initializer_list<const char*> names);

// Whether `table` has a unique index over `column` alone other than the one named `besides`: a
// column declared UNIQUE when its table was made has one of its own; a column added to an older
// table later has none, and then only the named index keeps it unique.
bool columnKeptUniqueBesides(sqlite::Connection& db, std::string_view table, std::string_view column,
                             std::string_view besides);

// A staff role's "permissions" column: a compact JSON array of keys. A value that is not a
// readable array counts as no keys (it must never stop start-up).
std::vector<std::string> decodePermissionKeys(std::string_view json);
// Writes the keys back as a compact JSON array without repeats, keeping first occurrences.
std::string encodePermissionKeys(const std::vector<std::string>& keys);

// SQL expression for a random id in the 8-4-4-4-12 form of a version-4 UUID, for rows that SQL
// statements of a migration or trigger insert.
inline constexpr std::string_view kSqlUuidV4 =
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || "
    "'-' || substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || "
    "hex(randomblob(6)))";

}  // namespace shelvora::migrations

#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::SqliteSchema {

// The user_version a newly created database file is given.
inline constexpr int kSchemaVersion = 18;

// Creates the baseline tables and indexes. Every statement is idempotent, so this also runs as the
// first migration on a database that already has them. The version is not used.
void onCreate(sqlite::Connection& connection, int version);

// Brings a file of an older stored user_version up to the baseline, step by step.
void onUpgrade(sqlite::Connection& connection, int oldVersion, int newVersion);

// The four membership-plan tables with their columns and indexes.
void createMembershipPlanTables(sqlite::Connection& connection);
// The two member-type tables with their columns and indexes.
void createMemberTypeTables(sqlite::Connection& connection);

// A column name with its declaration ("TEXT DEFAULT 'free'"); both from compile-time lists only.
using ColumnDeclaration = std::pair<std::string_view, std::string_view>;

// Adds, in list order, every listed column that the table lacks. Existing columns are left alone;
// a failing ALTER fails the call and keeps the columns added before it.
void ensureTableColumns(sqlite::Connection& connection, std::string_view table,
                        const std::vector<ColumnDeclaration>& columns);

}  // namespace shelvora::SqliteSchema

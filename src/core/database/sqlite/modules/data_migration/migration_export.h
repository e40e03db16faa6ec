#pragma once

#include <map>
#include <string>

#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Turning local rows into transferable records.
namespace shelvora::data_migration {

// Account number (as text) to account UUID, for the accounts the rows name in user_id and the
// actor columns: one query for the whole page.
std::map<std::string, std::string> accountUuidsFor(sqlite::Connection& db, const std::vector<Json>& rows);

// Whether the scope's rows are few enough to be read through an index of the scope's columns
// and sorted on each page (fewer than kFewScopedRows of a library scope, counted on such an
// index); otherwise a page reads the table in the cursor's order.
constexpr long long kFewScopedRows = 20000;
bool fewScopedRows(sqlite::Connection& db, const std::string& localTable, const MigrationScope& scope);

// One export page of a local table: the scope's rows after the cursor value (from the first
// when `after` is empty), in the cursor's order, and one row more to tell whether more follow.
// `accounts`: the table is the accounts', paged by UUID, which those without one lack. `few`
// (fewScopedRows): the page reads the scope's rows through their index and sorts them; otherwise
// it reads the table in the cursor's order and checks the scope on each row. Both give the same
// rows in the same order.
struct ChunkQuery {
    std::string sql;
    sqlite::Params params;
};
ChunkQuery chunkQuery(const std::string& localTable, const std::string& cursorColumn, const MigrationScope& scope,
                      bool accounts, const std::string& after, long long size, bool few = false);

// The record a local row of the transfer table leaves as: accounts known by UUID, account
// numbers turned into UUIDs, legacy provenance reduced to what may leave, secrets removed.
void exportRecord(const std::string& table, Json& record, const std::map<std::string, std::string>& accountUuids);

}  // namespace shelvora::data_migration

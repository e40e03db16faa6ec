#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// The member tables as the members migration made them, shared with the member store's upkeep
// (which brings databases of any history to the same shape).
namespace shelvora::migrations {

// CREATE TABLE IF NOT EXISTS members: one row per member, linked to its login row.
void createMembersTable(sqlite::Connection& db);
// The libraries a member belongs to and the values of the member type's fields, with their unique
// indexes (one link per library, one value per field, unique values unique per organization).
void createMemberDetailTables(sqlite::Connection& db);

}  // namespace shelvora::migrations

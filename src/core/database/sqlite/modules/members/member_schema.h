#pragma once

#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::members {

// Brings any database, whatever migrations it has seen, to the member store's full shape: the
// tenants and users columns it needs, members, member_libraries, member_field_values,
// member_membership_periods with their indexes, and the full-text table member_search_fts. Runs
// on the caller's open transaction; a complete schema is left unchanged. An engine without FTS5
// only loses the full-text table (the store then searches members.search_index).
void ensureMemberTables(sqlite::Connection& db);

// Whether the table has the column (PRAGMA table_info).
bool hasColumn(sqlite::Connection& db, std::string_view table, std::string_view column);

}  // namespace shelvora::members

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Upkeep of the member search text outside a member save: filling texts that older data lacks,
// filling the full-text table for an organization once, and removing deleted members' rows.
namespace shelvora::members {

// Gives every member of the organization without a search text one, built in a single UPDATE
// from its columns, type, plan and field values.
void backfillMissingMemberSearchIndex(sqlite::Connection& db, std::string_view organization);

// Fills member_search_fts from members.search_index when it holds no row of the organization.
// Answers false when the table does not exist (an engine without FTS5).
bool fillMemberSearchFtsIfEmpty(sqlite::Connection& db, std::string_view organization);

// Removes the members' full-text rows in one statement; nothing without the table.
void deleteMemberSearchFts(sqlite::Connection& db, const std::vector<std::string>& memberIds);

}  // namespace shelvora::members

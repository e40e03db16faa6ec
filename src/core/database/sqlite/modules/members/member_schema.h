#pragma once

#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::members {

// Brings any database, whatever migrations it has seen, to the member store's full shape: the
// tenants and users columns it needs, members, member_libraries, member_field_values,
// member_membership_periods with their indexes, and the full-text table member_search_fts. Runs
// on the caller's open transaction; a complete schema is left unchanged. An engine without FTS5
// only loses the full-text table (the store then searches members.search_index).
void ensureMemberTables(sqlite::Connection& db);

// "<column> NOT IN ('<key>', ...)" for field keys, which are the code's own constants.
std::string fieldKeyNotIn(const std::string& column, std::span<const std::string_view> keys);
// The same tests written so the engine builds no table of the keys to test against: for more than
// two constants an IN list becomes a temporary table, opened, filled and closed again at every run
// of the statement (in a trigger, for every row written). "(<column> <> '<key>' AND ...)", and a
// CASE that holds for the keys (an OR of equalities would be read as an IN list again).
std::string fieldKeyNoneOf(const std::string& column, std::span<const std::string_view> keys);
std::string fieldKeyOneOf(const std::string& column, std::span<const std::string_view> keys);

// The index of field values by (organization, field, value, member) keeps only the fields whose
// values the member row does not also hold in a column of its own (full name, e-mail, phone,
// Member ID): every read of those goes to the member's columns, and their values, which every
// member has, cost each member written four entries there. A statement reads the index only when
// its WHERE names the same condition on the values' `alias`: memberValueIndexTerm("mfv").
inline constexpr std::string_view kMemberValueIndexName = "idx_member_field_values_custom_sort";
std::string memberValueIndexSql();
// The name and phone sort indexes, their column in the list's caseless order.
const std::vector<std::string>& memberCaselessSortIndexSql();
std::string memberValueIndexTerm(std::string_view alias);
// Whether the field's values are left out of that index.
bool memberValueHeldByMemberColumn(std::string_view fieldKey);

// The organization's members by their Member ID caseless and trimmed, as the checks of a Member ID
// against every other member's compare it; made where the members table and its column exist.
inline constexpr std::string_view kMemberIdKeyIndexName = "idx_members_tenant_card_number_key";
void ensureMemberIdKeyIndex(sqlite::Connection& db);

// Whether the table has the column (PRAGMA table_info).
bool hasColumn(sqlite::Connection& db, std::string_view table, std::string_view column);

}  // namespace shelvora::members

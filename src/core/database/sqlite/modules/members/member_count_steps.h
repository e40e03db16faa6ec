#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/members/member_list_query.h"

namespace shelvora {
class SqliteDatabase;
}

// A count that walks a column's covering sort index testing every member of the organization (a
// one-column search the column's trigram index does not narrow: a needle in many members, or one
// too short for trigrams; a search in all fields held by many members, along the search texts'
// index) is counted range by range of that column, each range in a read of its
// own, so that no one read holds the store for the whole walk. The ranges follow the index's order
// and cover every member once; a member renamed across the walk's position meanwhile may be
// counted twice or not at all, as with any count taken while the list changes.
namespace shelvora::members {

// The column a count with these filters is walked by ("full_name" or "email"; "search_index" for
// a count that walks the organization's search texts, as memberCountStatement tells), or nothing
// when the count is one read.
std::optional<std::string> memberCountStepColumn(MemberScope& scope, const MemberListFilters& filters, bool useFts,
                                                 bool walksSearchTexts = false);

// Index entries per range: a few milliseconds of the column's test each.
inline constexpr long long kMembersPerCountStep = 32768;

// The count of `statement` (a "SELECT COUNT(*) ... WHERE ..." whose text ends with its
// conditions) summed over ranges of `column` (of the fixed list above, or "search_index", whose
// index (tenant_id, search_index) serves the same walk) of the organization's members, each range
// at least `membersPerStep` entries of the column's index.
long long countMemberRowsInSteps(SqliteDatabase& database, const MemberSql& statement, const std::string& column,
                                 const std::string& organization, long long membersPerStep = kMembersPerCountStep);

}  // namespace shelvora::members

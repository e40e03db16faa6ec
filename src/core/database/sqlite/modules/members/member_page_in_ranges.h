#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/members/member_list_query.h"

namespace shelvora {
class SqliteDatabase;
}

// While renames wait, a needle the full-text index takes for common (every member held the old
// name before the swap) may be held by none of the texts as swapped, and its page would walk the
// whole creation order in one read, most of it from the file. The page is read instead range by
// range of the creation order, each range a short read of its own with the store free between,
// until the page is full or the order ends. A member written across the walk's position meanwhile
// may be missed or met twice, as with any list read while it changes.
namespace shelvora::members {

// Index entries per range: a short hold even when the pages come from the disk.
inline constexpr long long kMemberPageEntriesPerRead = 8192;

// The conditions a page of this search is read by in ranges (a "WHERE ..." of the members alone),
// or nothing when the page is one read: no swaps waiting, not a common needle, a page of another
// order or of one member, or a member of the organization without a creation time or id.
std::optional<MemberSql> memberPageInRangesWhere(MemberScope& scope, const MemberListFilters& filters,
                                                 const MemberListPage& page, bool commonNeedle);

// The ids of the page in its order, read range by range of the creation order under `where`.
std::vector<std::string> memberPageIdsInRanges(SqliteDatabase& database, const MemberSql& where,
                                               const std::string& organization, const MemberListPage& page,
                                               long long entriesPerRead = kMemberPageEntriesPerRead);

// Whether the count of this search is read in the same ranges: a search of all fields on the
// pattern path with swaps waiting, or a phone needle in many members (tested on each member's
// row), and no library limit (whose list of links each range would read).
bool memberCountInRangesApplies(MemberScope& scope, const MemberListFilters& filters, bool useFts);

// The count of `statement` (a "SELECT COUNT(*) FROM members m WHERE ..." whose text ends with its
// conditions) summed over ranges of the creation order, each a read of its own.
long long memberCountInRanges(SqliteDatabase& database, const MemberSql& statement, const std::string& organization,
                              long long entriesPerRead = kMemberPageEntriesPerRead);

// A phone needle in many members counted in one library (a library filter, or a staff member of
// one library) read every link of the library and each linked member's row in one read. It is
// added up instead over ranges of the library's links in member order, each range a read of its
// own. The library, or nothing when the count is read otherwise.
std::optional<std::string> memberCountInLinkRangesLibrary(MemberScope& scope, const MemberListFilters& filters,
                                                          bool useFts);

// The count of the members that pass `filters` but the library limit ("SELECT COUNT(*) FROM members
// m WHERE ...", ending with its conditions), for memberCountInLinkRanges to add the links to.
MemberSql memberCountBesideLinksStatement(MemberScope& scope, const MemberListFilters& filters);

// The count of `statement` summed over ranges of `library`'s links, each a read of its own.
long long memberCountInLinkRanges(SqliteDatabase& database, const MemberSql& statement, const std::string& organization,
                                  const std::string& library, long long entriesPerRead = kMemberPageEntriesPerRead);

}  // namespace shelvora::members

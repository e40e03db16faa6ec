#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_trigram_narrowing.h"
#include "core/database/sqlite/modules/members/member_values.h"

// The statements of the member list: the filters and search of the members page turned into one
// WHERE clause with bound values, the sort orders (from fixed lists, or a checked field key), and
// the two search paths: FTS5 prefix terms over member_search_fts, or patterns over the stored
// search text and columns.
namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::members {

// A piece of SQL and the values bound to its placeholders, in order.
struct MemberSql {
    std::string text;
    sqlite::Params args;
};

// Appends the part's text and its values.
void appendMemberSql(MemberSql& target, const MemberSql& part);

// The organization of a list read: the session's (another one named is refused); without a
// session the given id when it has members, else "local-organization" when it has members, else
// the organization with the most members, else the organization resolver of member writes.
std::string memberReadOrganization(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested);

// Trimmed, lower case, whitespace runs made one blank; "" means no search.
std::string memberSearchNeedle(std::string_view search);
// "starts_with", "ends_with" or "exact" as given, anything else "contains".
std::string normalizedMemberSearchMatch(std::string_view match);
// The trimmed key; "" (all fields) for blank, "all" or anything but letters, digits and "_".
std::string normalizedMemberSearchField(std::string_view field);
// Every word of the needle of at least three characters (any script) as a quoted substring phrase
// of the trigram index, joined by " AND "; nothing when no word is that long (the search then
// reads the organization's search texts instead).
std::optional<std::string> memberSearchFtsQuery(std::string_view needle);
// The same for a search of the scope's organization: while renames wait, the words a renamed
// type's or plan's current names hold are left out (its members hold them once their texts are
// swapped, whatever the index holds), and nothing when that leaves no word (the full-text index
// cannot narrow the search then).
std::optional<std::string> memberSearchFtsQuery(std::string_view needle, const MemberSearchNameSwaps* swaps);
// The query a read of the full-text index binds for the same words, narrowed to their rare
// trigrams (see member_trigram_narrowing.h); the reads test the needle itself on what it finds.
std::optional<std::string> memberSearchFtsMatch(sqlite::Connection& db, std::string_view needle,
                                                const MemberSearchNameSwaps* swaps);
// The same for a one-column search of the whole needle on the field or card index (which must
// be in place); none when the needle is shorter than three characters.
std::optional<std::string> memberFieldSearchMatch(sqlite::Connection& db, std::string_view needle,
                                                  MemberTrigramIndex index);
// Whether the full-text index narrows the scope's search of all fields (memberSearchWantsFts
// given).
bool memberSearchFtsNarrows(const MemberScope& scope, const MemberListFilters& filters);
bool memberSearchMatchUsesFts(std::string_view match);

// Whether a search with these filters may take the full-text path (the table's readiness aside).
bool memberSearchWantsFts(const MemberListFilters& filters);

// How a read meets the library limit (a library filter, or a limited staff member's libraries).
enum class MemberLinksPlan {
    // Each member's link is looked up (EXISTS); a page stops with its rows.
    ProbePerMember,
    // The libraries' links read once as a list of ids (a whole-list read such as a count).
    IdList,
    // The same list, with the members read from their covering sort index (a sorted page).
    ListBesideSortIndex,
    // One library: the members in sort order joined to their link (FROM names both).
    InSortOrder,
    // The library is known to hold every member of the organization: no condition.
    EveryMemberLinked,
    // The libraries hold few members: their links lead (FROM names them first), each member is
    // read by id and the page sorted from those alone.
    FromFewLinks,
};

// "WHERE ..." for the organization, search (unless withSearch is false), status, type, plan, the
// library filter or the staff member's libraries (worded by the plan; InSortOrder leaves it to
// the FROM, as FromFewLinks does) and the smart list. A library filter naming a library the staff member may not
// use is refused ("The current staff account cannot access this library."). Every plan selects
// the same members. searchBesideSortIndex: a one-column search's indexed candidates are a list
// the members of the sort order are checked against (a page of a needle in many members).
// membersFoundById: the statement's FROM leads to each member by id (the full-text matches), so
// the organization is only checked; a one-column search whose index candidates name the members
// is worded so by itself.
MemberSql memberListWhere(MemberScope& scope, const MemberListFilters& filters, bool withSearch,
                          MemberLinksPlan plan = MemberLinksPlan::ProbePerMember, bool searchBesideSortIndex = false,
                          bool membersFoundById = false);

// The condition on the member's search text for the needle and match mode (a substring, or
// word-bounded patterns): m.search_index, or, while renames wait (`swaps`), the text with the
// renamed rows' names swapped (ensureMemberSearchTextFunction must have run on the connection).
MemberSql memberSearchIndexClause(std::string_view needle, std::string_view match,
                                  const MemberSearchNameSwaps* swaps = nullptr);

// "ORDER BY ..." for the sort key and direction; ties go to creation time and id.
std::string memberListOrderBy(std::string_view sortKey, bool sortAsc);

// The sizes a search's routes are chosen by, each read on first use and kept for the rest of one
// request: the needle's full-text matches (counted from the trigram doclist up to a bound; nothing
// without a word the index holds or without the table; other organizations' matches count too)
// and the members' highest rowid (which bounds their number).
class MemberSearchSizes {
public:
    MemberSearchSizes(sqlite::Connection& db, const MemberListFilters& filters,
                      const MemberSearchNameSwaps* swaps = nullptr)
        : _db(db), _filters(filters), _swaps(swaps) {}
    std::optional<long long> matchesUpTo();
    long long highestMemberRowid();

private:
    sqlite::Connection& _db;
    const MemberListFilters& _filters;
    const MemberSearchNameSwaps* _swaps;
    std::optional<std::optional<long long>> _matches;
    std::optional<long long> _highestRowid;
};

// Whether a search that may take the full-text path (member_search_fts prepared) is better served
// by the members' own indexes: its words occur in so many of a large organization's members
// (one in 32 or more) that a page is met within a few rows of the sort index and a count reads
// the covering search-text index once, where the full-text path reads every match's row. Both
// paths select the same members.
bool memberSearchNeedleIsCommon(sqlite::Connection& db, const std::string& organization, MemberSearchSizes& sizes);
bool memberSearchNeedleIsCommon(sqlite::Connection& db, const std::string& organization,
                                const MemberListFilters& filters);
// The same for a search of one column whose sort index holds the column (the name, the e-mail):
// when the needle is in that column of one in 32 or more of a large organization's members, the
// count reads that index once and a page meets its rows within a few of the sort order, where the
// column's trigram index leads to every match's row. Both select the same members.
bool memberFieldNeedleIsCommon(sqlite::Connection& db, const std::string& organization,
                               const MemberListFilters& filters);

// Row and count statements of one list read: the pattern path, or the full-text path when
// useFts (the caller has prepared member_search_fts for the organization). commonNeedle: the
// pattern path of a common needle (see memberSearchNeedleIsCommon), whose page walks the sort
// index.
MemberSql memberRowsStatement(MemberScope& scope, const MemberListFilters& filters, const MemberListPage& page,
                              bool useFts, bool commonNeedle = false);
// The rows of a page whose ids are known, in the page's order.
MemberSql memberRowsOfIds(const std::vector<std::string>& ids, const MemberListPage& page);
// The count of a library-limited list with a search in all fields (the pattern path) walks the
// organization's search texts and probes the links of the matches when the libraries' links
// reach a quarter of its members; a smaller library is counted from its links. Both select the
// same members. A library the member tally shows to hold every member of the organization is
// counted by the walk alone.
bool memberCountWalksSearchTexts(MemberScope& scope, const MemberListFilters& filters, MemberSearchSizes& sizes);
// sizes: those the request read already (read here when not given). walksSearchTexts, when given,
// is set when the count tests every member's search text of the organization (a search in all
// fields on the pattern path not counted from a library's links).
MemberSql memberCountStatement(MemberScope& scope, const MemberListFilters& filters, bool useFts,
                               MemberSearchSizes* sizes = nullptr, bool* walksSearchTexts = nullptr);
// The ids the list selects (the same conditions), ordered by creation time and id, ascending.
MemberSql memberIdsStatement(MemberScope& scope, const MemberListFilters& filters, bool useFts);

}  // namespace shelvora::members

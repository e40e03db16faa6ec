#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_list_query.h"

// The member list's sorts read along an index in the list's caseless order: which expression each
// sort column's index holds, and for a binary index the checks that its order is the caseless one
// as far as a page reaches.
namespace shelvora::members {

// A sort column read along an index in the list's caseless order, and the expression that index
// holds: the name and phone sort indexes hold the column under NOCASE; for Member ID and e-mail the
// (organization, LOWER(column)) indexes give that order where the engine's LOWER and NOCASE both
// fold ASCII letters only, so comparing LOWER(c) compares c without regard to case.
// The blank and the missing values are read in the creation order along an index leading with the
// column as it holds it (only the empty text equals '' under NOCASE).
// lettersChecked: the index is binary, and its order is the caseless one only where the values
// the page reaches hold no letter (see memberPageReachesLetters).
struct MemberCaselessSortColumn {
    std::string expression;
    std::string blank;
    std::string missing;
    bool lettersChecked = false;
};

// The column of a sort key so read (name, phone, Member ID, e-mail, expiry), or nothing.
std::optional<MemberCaselessSortColumn> memberCaselessSortColumn(sqlite::Connection& db, std::string_view sortKey);

// Whether a walk of the binary index in `direction` (" ASC" or " DESC") over the members `where`
// selects meets a letter among its first `reach` values (see the source for why that suffices).
bool memberPageReachesLetters(sqlite::Connection& db, const MemberCaselessSortColumn& sorted, const MemberSql& where,
                              std::string_view direction, long long reach);

// The distinct values met downward before their members cover `reach`, largest first; nothing when
// one holds a letter or is no text.
std::optional<std::vector<std::string>> memberPageValuesDownward(sqlite::Connection& db,
                                                                 const MemberCaselessSortColumn& sorted,
                                                                 const MemberSql& where, long long reach);

}  // namespace shelvora::members

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The member list sorted by the members' type or plan name, or by status. The organization's
// members hold few distinct types, plans and statuses, so a page is met by reading each one's members in the creation order
// through its (organization, type or plan, creation) index, a page's worth at most of each,
// rather than sorting every member by the name.
namespace shelvora::members {

// One type or plan id or status the organization's members hold (NULL for members without one),
// and where its name (a status is its own) falls in the list's order: groups of equal rank are merged by creation time.
struct MemberSortGroup {
    sqlite::Value id;
    int rank = 0;
};

// The sort key's column ("member_type_id", "membership_plan_id" or "status"), or "" for any other
// key.
std::string_view memberSortGroupColumn(std::string_view sortKey);

// The groups in the order "name IS NULL, name = '', name COLLATE NOCASE" in the given direction
// (a type or plan that no row names has no name). Nothing when the members hold more than a few
// distinct ids or a name that is not text: the list is then sorted as a whole.
std::optional<std::vector<MemberSortGroup>> memberSortGroups(sqlite::Connection& db, const std::string& organization,
                                                             std::string_view sortKey, bool sortAsc);

}  // namespace shelvora::members

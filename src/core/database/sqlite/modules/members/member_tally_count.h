#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/database/sqlite/modules/members/member_list_query.h"

// The members page's count from the member tally, where the tally answers exactly: one
// library's members, by plan, stored status or expiry before today, and nothing else filtered.
namespace shelvora::members {

// The count statement ("count" column) over the tally, or none where its rows cannot tell.
std::optional<MemberSql> memberCountFromTally(MemberScope& scope, const MemberListFilters& filters,
                                              const std::string& library);

}  // namespace shelvora::members

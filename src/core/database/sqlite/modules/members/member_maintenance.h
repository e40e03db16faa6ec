#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// Single-member maintenance on the caller's open transaction: delete, status change, password
// reset to the member type's default and profile image change, each with its audit entry, and the
// removal of members' own rows that the batch delete shares. Refusals throw StateError.
namespace shelvora::members {

inline constexpr const char* kMemberHasOpenRecordsMessage =
    "Members with open loans or unpaid invoices cannot be deleted.";

// The ids among memberIds (members of `organization`) that an open loan or an unpaid invoice of
// the organization names (one query per 500 ids and table; tables that do not exist name nobody).
std::set<std::string> memberIdsWithOpenRecords(sqlite::Connection& db, const std::string& organization,
                                               const std::vector<std::string>& memberIds);

// Removes the members' periods, libraries, field values, full-text rows, member rows and the
// given login accounts, 500 ids per statement.
void removeMemberRows(sqlite::Connection& db, const std::vector<std::string>& memberIds,
                      const std::vector<std::string>& userIds);

// Deletes the member when it exists in the organization (a missing one is no error); refuses a
// member of a library the staff member may not use, and one with open loans or unpaid invoices.
// Answers the member's stored image path for removal after the commit ("" for none).
std::string deleteMemberInTransaction(MemberScope& scope, std::string_view memberId);

// Stores the status as given; answers the decorated member with it.
Json updateMemberStatusInTransaction(MemberScope& scope, std::string_view memberId, const std::string& status);

// Gives the login account the member type's default password hash and asks for a new password at
// the next sign-in. Checks the member's libraries like every other member change.
Json resetMemberPasswordInTransaction(MemberScope& scope, std::string_view memberId);

// Points the member and its login at the stored image path; answers the decorated member plus
// "old_profile_image". Checks the member's libraries.
Json updateMemberProfileImageInTransaction(MemberScope& scope, std::string_view memberId, const std::string& path);

}  // namespace shelvora::members

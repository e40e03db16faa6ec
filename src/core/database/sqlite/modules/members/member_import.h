#pragma once

#include <functional>
#include <string>

#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// Member import on the caller's one transaction: every row is created or updated through the
// ordinary member save in a savepoint of its own, so a refused row leaves no trace and later rows
// see the members of earlier ones (duplicate e-mails, phone numbers, Member IDs and unique field
// values within the file are refused like those already stored).
namespace shelvora::members {

// Called with (processed, succeeded, failed) after rows 1, 26, 51 ... and after the last row.
using MemberImportProgress = std::function<void(long long, long long, long long)>;

// mode "create" refuses rows that name a member, "update" rows that do not; anything else creates
// or updates. Answers total, success, failed, results ({row_number, success, member | message})
// and members (every imported member in row order).
Json importMemberRowsInTransaction(MemberScope& scope, const std::string& mode, const Json& rows,
                                   const MemberImportProgress& onProgress);

}  // namespace shelvora::members

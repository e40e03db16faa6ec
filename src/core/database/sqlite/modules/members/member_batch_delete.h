#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// The steps of the member batch delete: which members a request names, and the deletion of one
// chunk of them inside the caller's one transaction.
namespace shelvora::members {

inline constexpr const char* kMemberBatchCompletedMessage = "Member batch operation completed.";

// Running totals of one batch delete.
struct MemberBatchTally {
    long long processed = 0;
    long long deleted = 0;
    long long failed = 0;
    long long skipped = 0;
};

// The ids to delete, in order: the selected ids of the organization that the staff member may
// reach, or every member the filters select (useFts: the search takes the full-text path),
// oldest first; excluded ids never.
std::vector<std::string> resolveMemberIdsForBatchDelete(MemberScope& scope, const MemberBatchDeleteRequest& request,
                                                        bool useFts);

// The ids the staff member may reach: all with full access, else those linked to one of the
// staff member's libraries.
std::vector<std::string> accessibleMemberIds(MemberScope& scope, const std::vector<std::string>& ids);

// Deletes the chunk's members (those still present and with no open loan or unpaid invoice),
// appends one result per id, records one audit entry per deleted member and collects their image
// paths.
void deleteMemberChunk(MemberScope& scope, const std::vector<std::string>& chunk, MemberBatchTally& tally,
                       Json& results, std::vector<std::string>& imagePaths);

// The answer map: operation, message, summary, the summary's keys again, results, members.
Json memberBatchDeleteAnswer(const MemberBatchTally& tally, long long total, const Json& results);

}  // namespace shelvora::members

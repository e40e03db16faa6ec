#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

// The read of the fine rules of members' current active plans: rows of member_id, rule_key (null
// for a member without one) and value_json. Binds the tenant, then the ids `memberMarks` holds.
std::string finePolicyRulesSql(const std::string& memberMarks);

// Member id -> {"fine_policy_snapshotted": true, "fine_rate", "fine_maximum"} of the member's
// current active plan from those rows (0 and 0 without one, or when fine_applicable is not the
// boolean true), for every member id given.
Json finePoliciesFromRules(const std::vector<std::string>& memberIds, const std::vector<Json>& ruleRows);

// The same for every distinct member named under memberKey in the rows, read in one query; none
// without ids.
Json currentFinePoliciesByMember(sqlite::Connection& executor, const std::string& tenantId, const std::vector<Json>& rows,
                                 const std::string& memberKey = "member_id");

}  // namespace shelvora::collection

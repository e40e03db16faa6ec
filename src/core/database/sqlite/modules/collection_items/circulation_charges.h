#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

// Member id -> {"fine_policy_snapshotted": true, "fine_rate", "fine_maximum"} of the member's
// current active plan (0 and 0 without one, or when fine_applicable is not the boolean true), for
// every distinct member named under memberKey in the rows. One query; none without ids.
Json currentFinePoliciesByMember(sqlite::Connection& executor, const std::string& tenantId, const std::vector<Json>& rows,
                                 const std::string& memberKey = "member_id");

}  // namespace shelvora::collection

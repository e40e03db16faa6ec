#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_scope.h"
#include "core/database/sqlite/modules/members/member_values.h"

// A membership fee collected with a member's create or renewal: the plan's fee rules added up and
// posted through the accounts ledger inside the member's own transaction, as a paid invoice.
namespace shelvora::members {

// The fee in minor units: the rule values above 0 (numbers, or text that spells a decimal number;
// anything else counts 0) added exactly in decimal, times 100, rounded half away from zero ("1.005"
// gives 101). Refuses "The amount is too large." past 15 integer digits.
long long feeMinorUnits(const std::vector<Json>& ruleValues);

// Posts the fee when financialCollection is an object (library_id, payment_date, reference,
// method, notes) and answers the ledger's summary; nothing when it is not. The responsible staff
// member is the session's, never one named in the request.
std::optional<Json> recordMemberFeeIfRequested(MemberScope& scope, std::string_view categoryName,
                                               const std::vector<std::string_view>& ruleKeys,
                                               const Json& financialCollection, const Json& member, const Json& plan,
                                               std::string_view sourceId, std::string_view sourceType,
                                               const Json* organizationRow = nullptr);

}  // namespace shelvora::members

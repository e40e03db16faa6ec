#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The effective policy of a member and a copy: the member's active membership plan (or the
// built-in default rule) merged with the library's first matching borrowing rule, and the plan's
// access check per action. Runs on the caller's executor.
namespace shelvora::collection {

// The built-in rule of a member without a plan (a new map each time).
Json defaultBorrowingRule();
// A circulation_borrowing_rules row as BorrowingRule (eighteen keys, sections decoded).
Json serializeBorrowingRuleRow(const Json& row);
// The member's active plan as a rule of the default rule's shape; the default rule otherwise.
Json membershipPlanRuleForMember(sqlite::Connection& executor, const std::string& tenantId, const Json& member);
// The active rules of the organization and of the library (serialised), by priority then name:
// what the effective policy and the same-title limit both read.
std::vector<Json> activeBorrowingRules(sqlite::Connection& executor, const std::string& tenantId,
                                       const std::string& libraryId);
// The first of the rules (see activeBorrowingRules) whose conditions fit the copy and member;
// policy records never match.
std::optional<Json> matchedBorrowingRule(const std::vector<Json>& rules, const Json& copy, const Json& member);
// The rule laid over the plan rule; the plan's limits, loan length, fines and deposits always win.
Json mergeBorrowingPolicy(const Json& base, const std::optional<Json>& rule);

struct EffectiveCirculationPolicy {
    Json planRule;
    std::optional<Json> matchedRule;
    Json policy;
};
EffectiveCirculationPolicy effectiveCirculationPolicy(sqlite::Connection& executor, const std::string& tenantId,
                                                      const Json& copy, const Json& member);
// The same from a plan rule and the copy library's rules already read (a batch reads them once).
EffectiveCirculationPolicy effectiveCirculationPolicy(const Json& planRule, const std::vector<Json>& rules,
                                                      const Json& copy, const Json& member);

// Refuses (StateError) what the plan does not allow the member for the copy: inactive plan or
// member, expired membership, collection and facility access, then per action ("issue",
// "renew", "reserve") the item, renewal and reservation limits.
void assertMembershipPlanCirculationAccess(sqlite::Connection& executor, const std::string& tenantId,
                                           const Json& member, const Json& copy, const Json& policy,
                                           const std::string& action,
                                           std::chrono::system_clock::time_point now);

// Whether a normalised copy status marks a reading-room copy.
bool isReadingRoomCopyStatus(const std::string& status);

}  // namespace shelvora::collection

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_values.h"

// The rows of one membership plan: its read form (libraries and rule groups with decoded rule
// values), the replacement of its libraries and rules from a save form, and the free name and
// code of a copy.
namespace shelvora::members {

// Read forms of the plan rows, in order, with a fixed number of queries however many plans.
std::vector<Json> serializeMembershipPlans(sqlite::Connection& db, const std::vector<sqlite::Row>& plans);
Json serializeMembershipPlan(sqlite::Connection& db, const sqlite::Row& plan);

// A list's items as text; a JSON list in text the same; other text split at commas (trimmed,
// empties dropped); anything else none.
std::vector<std::string> planStringList(const Json& value);

void replacePlanLibraries(sqlite::Connection& db, std::string_view planId, const std::vector<std::string>& libraryIds,
                          const std::string& now);
// Every group and rule gets a new id; anything but a list leaves the plan without rules.
void replacePlanRules(sqlite::Connection& db, std::string_view planId, const Json& ruleGroups, const std::string& now);

// The candidate, else the candidate followed by " 2", " 3" ... that no plan of the organization has.
std::string uniquePlanName(sqlite::Connection& db, std::string_view organization, std::string_view candidate);
// The cleaned candidate (upper case, runs of other characters one "_", at most 60 characters),
// else the base cut so that "_2", "_3" ... still fit in 60 characters.
std::string uniquePlanCode(sqlite::Connection& db, std::string_view organization, std::string_view candidate);

}  // namespace shelvora::members

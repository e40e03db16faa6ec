#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"

// Card lists: named lists of members to print cards for, each the creator's own; staff with full
// access see everyone's.
namespace shelvora::library_cards {

inline constexpr int kMaxDetailJobs = 20;

// The organization's active lists visible to the actor, newest first, each with
// "created_by_name".
std::vector<Json> listRows(const CardScope& scope);

// The active list of the organization that the actor may open; refuses "Library card list not
// found." or "You do not have permission to access this member list.".
Json accessibleListRow(const CardScope& scope, const std::string& listId);

// {"list", "members", "jobs"}: the members the actor may reach, with their field values, the
// list's stored member count and at most 20 jobs. Stray links holding a card number are mended
// first (answers in `changed` whether anything was written).
Json listDetail(const CardScope& scope, const std::string& listId, bool& changed);

// Writes the new list and its links; the payload has "name", "description" and "member_ids".
Json createList(const CardScope& scope, const Json& payload);

// Soft delete: the name gets " [deleted:<id>]", so it is free again.
void deleteList(const CardScope& scope, const std::string& listId);

// Links of the list whose member id is a card number of exactly one live member of the
// organization (trimmed, any letter case) point at that member, or go when the list already
// links it. Answers how many links changed.
int repairMemberReferences(const CardScope& scope, const std::string& listId, const std::string& tenant);

// Counts the list's links whose member exists and stores the count when it differs.
long long refreshMemberCount(const CardScope& scope, const std::string& listId, const Json& stored);

}  // namespace shelvora::library_cards

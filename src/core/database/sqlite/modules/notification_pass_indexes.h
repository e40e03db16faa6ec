#pragma once

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::notification_detail {

// The notification pass reads its member and charge candidates (ids and the dates it judges)
// from these indexes alone, a chunk at a time, and the whole rows only of those it queues.
inline constexpr const char* kMemberExpiryIndex = "idx_members_membership_expiry";
inline constexpr const char* kOpenChargeCandidateIndex = "idx_account_invoices_open_charge_candidates";

// Made for the tables that exist; a table made later gets them at the next migration run.
void ensureNotificationPassIndexes(sqlite::Connection& db);

// The pass's first reads of the day, up to a WHERE clause the caller goes on with (" AND ..."):
// members with an expiry date before ?2 as (id, membership_expiry_date), tenant ?1; open member
// charges due by the day ?2 (or without a due date) as (id), tenant ?1. `indexed` names the index.
std::string memberExpiryCandidates(bool indexed);
std::string openChargeCandidates(bool indexed);

}  // namespace shelvora::notification_detail

#pragma once

// The condition of an unpaid charge of a member, written once: the partial index on it serves a
// query only when the query repeats it word for word.
namespace shelvora::account_invoice_sql {

inline constexpr const char* kOpenMemberCharge =
    "member_id IS NOT NULL AND balance_minor > 0 AND LOWER(IFNULL(status, '')) NOT IN ('paid', 'cancelled')";

}  // namespace shelvora::account_invoice_sql

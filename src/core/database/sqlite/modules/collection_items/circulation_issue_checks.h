#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The checks an issue makes of a copy and a member, shared with the policy preview and the
// reservations: lending restriction, copy state, open loans, the same-title limit and holds.
namespace shelvora::collection {

inline constexpr const char* kRestrictedItemMessage = "Item is restricted. Cannot be issued.";
inline constexpr const char* kReferenceOnlyMessage =
    "This item is \"Reference Only\" and it can only be issued for in-house lending.";
inline constexpr const char* kSpecialApprovalMessage =
    "This item requires Special Approval and an approval reason before it can be issued.";

// "none", "special_approval", "restricted" or "reference_only", from the copy's metadata.
std::string copyLendingRestriction(const Json& copy);
// The reason of the first approved entry of metadata["lending_restriction_approvals"] for the
// copy (by id or uuid), cut to 500 characters; none without one.
std::optional<std::string> lendingRestrictionApprovalReason(const Json& metadata, const Json& copy);
// Refuses a restricted or reference-only copy, and a special-approval copy without a reason.
void assertCopyLendingRestrictionAllowsIssue(const Json& copy, const std::optional<std::string>& approvalReason);
// Refuses a copy whose status does not lend, that is on loan, whose title the member already
// holds up to the limit (CirculationValidationException), or that is held for another member.
// `now` is the stored time form of the store's clock: a pickup whose time has passed holds nothing.
void assertCopyCanBeIssued(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                           const std::string& now);
// The same with the same-title limit already known; answers the title's oldest ready or held
// reservation (then the member's own), for fulfillReservationForIssue.
std::optional<Json> assertCopyCanBeIssued(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                                          const std::string& now, const std::optional<long long>& sameTitleLimit);
// The same with the member's open loans of the copy's title counted by the caller (asked only
// under a limit), so a batch can count them once and keep the count itself.
std::optional<Json> assertCopyCanBeIssued(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                                          const std::string& now, const std::optional<long long>& sameTitleLimit,
                                          const std::function<long long()>& activeCopiesOfTitle);
// The member's open loans (issue or renewal) of the copy's title.
long long memberActiveCopiesOfTitle(sqlite::Connection& executor, const Json& copy, const std::string& memberId);
// The member's open loans by title (catalog id), read in one query; titles without one are absent.
std::map<std::string, long long> memberActiveCopiesByTitle(sqlite::Connection& executor, const std::string& tenantId,
                                                           const std::string& memberId);
// The most active copies of one title a member may hold; none: no limit.
std::optional<long long> sameTitleActiveCopyLimit(sqlite::Connection& executor, const Json& copy,
                                                  const std::string& memberId);
// The same from the copy library's rules (activeBorrowingRules) and the member's row, already read.
std::optional<long long> sameTitleActiveCopyLimit(const std::vector<Json>& rules, const Json& copy,
                                                  const Json& memberRow);
// The oldest ready or held reservation of the copy's title in its library whose pickup time has not
// passed at `now` and whose member still exists; none without one.
std::optional<Json> firstActiveReservationForCopy(sqlite::Connection& executor, const Json& copy,
                                                  const std::string& now);
// The first free copy (by creation) of the copy's title in its library: a lendable status, no open
// loan, not held by a ready reservation.
std::optional<sqlite::Row> freeCopyOfTitle(sqlite::Connection& executor, const Json& copy);
inline constexpr const char* kReservedForAnotherMemberMessage = "This item is reserved for another member.";
// Refuses to renew the loan while another member (one who still exists) waits in the title's queue
// and no other copy of the title is free for them.
void assertRenewalLeavesNoReservationWaiting(sqlite::Connection& executor, const Json& loan);
// Closes the member's own ready reservation of the title as fulfilled by the new loan, with its
// "reservation_fulfilled" event.
// `now` is also the instant the reservation's pickup must not have passed.
void fulfillActiveReservationForIssue(sqlite::Connection& executor, const Json& copy, const std::string& memberId,
                                      const std::string& newTransactionId, const std::string& now,
                                      const std::string& actorId);
// The same with the reservation already read (assertCopyCanBeIssued's answer).
void fulfillReservationForIssue(sqlite::Connection& executor, const std::optional<Json>& reservation,
                                const std::string& memberId, const std::string& newTransactionId,
                                const std::string& now, const std::string& actorId);

}  // namespace shelvora::collection

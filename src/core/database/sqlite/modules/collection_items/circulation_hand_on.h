#pragma once

#include <chrono>
#include <optional>
#include <vector>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/clock.h"

namespace shelvora {
class SqliteDatabase;
}

// What every operation that frees a copy shares: the hand-on of the copy to the title's waiting
// reservations, and the fine a loan owes now.
namespace shelvora::collection {

// Inside the caller's transaction, for the title (tenant, library, library catalogue) of the freed
// row: expires ready reservations whose pickup time has passed, then makes the oldest queued
// reservation ready for pickup with the freed copy. A queued reservation whose member no longer
// exists is cancelled with its event and the next one is served. Answers the reservation made
// ready, if any.
std::optional<Json> activateNextReservationForReturnedCopy(SqliteDatabase& database,
                                                           sqlite::Connection& transaction, const Json& freedRow,
                                                           const std::string& now, const std::string& actorId);

// Inside the caller's transaction: closes the title's ready reservations whose pickup time has
// passed ("expired", with their events). Answers the rows closed, as they were before.
std::vector<Json> expirePassedPickupsOfTitle(sqlite::Connection& transaction, const Json& titleRow,
                                             const std::string& now, const std::string& actorId);

// The "reservation_expired" notice of a pickup closed at `now`: its own source id, which the
// notification pass uses too, so the member is told once.
Json expiredPickupNotice(const Json& reservation, const std::string& now);

// Inside the caller's transaction, before the members' rows go: cancels every open reservation of
// the members, and hands each copy a ready one held on to the next member in line.
void cancelReservationsOfRemovedMembers(SqliteDatabase& database, sqlite::Connection& transaction,
                                        const std::vector<std::string>& memberIds);

// The end of the pickup hold that starts at the instant: the policy's days, then moved past the
// organization's closed days as due dates are.
std::string reservationPickupDeadline(SqliteDatabase& database, sqlite::Connection& transaction,
                                      const std::string& tenantId, std::chrono::system_clock::time_point from,
                                      const Json& policy);

// Days a reservation is held for pickup: pickupExpiryDays of the policy, 3 when absent or not a
// whole number, at least 1.
long long reservationPickupDays(const Json& policy);

// The fine the loan owes now, in minor units: the larger of recordedMinor and its snapshotted
// overdue fine (rate and maximum of its metadata, days on the organization's calendar).
long long effectiveReturnFineMinor(sqlite::Connection& executor, const Clock& clock, const Json& row,
                                   long long recordedMinor);

}  // namespace shelvora::collection

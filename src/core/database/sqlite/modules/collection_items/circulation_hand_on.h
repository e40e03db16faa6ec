#pragma once

#include <optional>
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
std::optional<Json> activateNextReservationForReturnedCopy(const SqliteDatabase& database,
                                                           sqlite::Connection& transaction, const Json& freedRow,
                                                           const std::string& now, const std::string& actorId);

// Days a reservation is held for pickup: pickupExpiryDays of the policy, 3 when absent or not a
// whole number, at least 1.
long long reservationPickupDays(const Json& policy);

// The fine the loan owes now, in minor units: the larger of recordedMinor and its snapshotted
// overdue fine (rate and maximum of its metadata, days on the organization's calendar).
long long effectiveReturnFineMinor(sqlite::Connection& executor, const Clock& clock, const Json& row,
                                   long long recordedMinor);

}  // namespace shelvora::collection

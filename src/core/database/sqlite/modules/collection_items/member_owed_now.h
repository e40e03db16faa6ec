#pragma once

// What a member owes now, as the desk's member card shows it and as reminders tell it: the fines
// accrued on open loans beyond what is already posted for them, plus every open fine record (a
// credit lowers it). Each fine counts once. Integer minor units.

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/circulation_lookup_batches.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/clock.h"

namespace shelvora::collection {

// The part of a loan's fine not yet posted as a fine record.
long long unpostedLoanFineMinor(const DeskLoanMoney& money);
// The amount of an open fine record from its metadata; none when it names no number.
std::optional<long long> openFineRecordMinor(const Json& metadataJson);

// The member's fines owed now, over every library, as the desk's card counts them: one read of
// their open loans and one of their open fine records. Never below zero.
long long memberFinesOwedNowMinor(sqlite::Connection& db, const std::string& tenantId, const std::string& memberId,
                                  const Clock& clock);
// The fines owed now plus the member's other unpaid charges in the currency (a fine's own invoice
// is counted by its fine record, never twice). Never below zero.
long long memberOwedNowMinor(sqlite::Connection& db, const std::string& tenantId, const std::string& memberId,
                             const std::string& currencyCode, const Clock& clock);

}  // namespace shelvora::collection

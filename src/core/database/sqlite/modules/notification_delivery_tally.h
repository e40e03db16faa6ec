#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

// How many deliveries each organization holds per library, channel, status and event, kept by
// triggers on local_notification_deliveries whoever writes. The history's total without a search
// or date range reads it instead of counting a million deliveries at every load.
namespace shelvora::notifications {

// Creates the tally and its triggers and counts the existing deliveries once; nothing when they
// are there already or there is no deliveries table.
void ensureNotificationDeliveryTally(sqlite::Connection& db);

struct DeliveryTallyFilters {
    std::optional<std::string> libraryId;
    std::optional<std::string> channel;
    std::optional<std::string> status;
    std::optional<std::string> event;
};

// The units billed for the organization's sent and delivered notices per channel, kept by
// triggers too: the centre's usage reads a row per channel instead of summing every delivery.
void ensureNotificationUsageTally(sqlite::Connection& db);
// The units of one channel; nothing when the tally is not ready (the caller sums the rows).
std::optional<long long> talliedNotificationUnits(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::string& channel);

// The organization's deliveries matching every given filter exactly; nothing when the tally is
// not ready (the caller counts the rows).
std::optional<long long> talliedNotificationDeliveries(sqlite::Connection& db, const std::string& tenantId,
                                                       const DeliveryTallyFilters& filters);

}  // namespace shelvora::notifications

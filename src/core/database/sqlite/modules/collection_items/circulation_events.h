#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The append-only history of circulation rows: one event per change, chained per loan or
// reservation through the root transaction id.
namespace shelvora::collection {

struct CirculationEventTimes {
    std::optional<std::string> dueAfter;
    std::optional<std::string> dueBefore;
    std::optional<std::string> eventId;
    std::optional<std::string> occurredAt;
};

// Appends eventType for the transaction row (id, tenant_id, library_id, copy_id and, when known,
// copy_uuid, library_catalog_id, member_id, status), linked to the chain's latest event. "issue"
// and "return" are written at most once per row. performedBy none: the local actor.
void recordCirculationEvent(sqlite::Connection& executor, const std::string& eventType, const Json& transactionRow,
                            const std::optional<std::string>& performedBy, const Json& metadata,
                            const std::string& rootTransactionId, const CirculationEventTimes& times = {});

}  // namespace shelvora::collection

#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The append-only copy event log (copy_events) and the batch record of multi-copy runs
// (copy_batches). Both run on the caller's executor and only ever insert.
namespace shelvora::collection {

// Optional links and values of one copy event.
struct CopyEventOptions {
    std::optional<std::string> actorId;  // else the local actor
    std::optional<std::string> batchId;
    std::optional<std::string> circulationTransactionId;
    std::optional<std::string> circulationTransactionUuid;
    std::optional<std::string> copyRelationId;
    std::optional<std::string> copyRelationUuid;
    std::optional<Json> fromValue;  // none (or JSON null): no from value
};

// Appends one copy_events row for a copy. copyRow is a copies row or a map with "id",
// "copy_uuid", "tenant_id", "library_id", "library_catalog_id". metadata: null or an empty map
// stores no metadata. For "deleted" with a map as to value, "deleted_at" (the event time) is
// added unless the map gives one. Throws StateError("Circulation business actions must be
// recorded as circulation transactions.") for circulation words.
void recordCopyEvent(sqlite::Connection& executor, const std::string& eventType, const Json& copyRow,
                     const Json& metadata, const Json& toValue, const CopyEventOptions& options = {});

// The stored form of a from or to value: maps and lists rebuilt, and every "copy_metadata_json"
// text decoded and stripped of its column copies (null when that leaves an empty map).
Json copyEventValueForStorage(const Json& value);

// The stored form of one copy's decoded metadata inside such a value: its text without the
// column copies, null when that leaves an empty map.
Json copyEventMetadataValue(const Json& metadata);

// Throws StateError("Circulation business actions must be recorded as circulation
// transactions.") when the type is a circulation word.
void assertNonCirculationCopyEventType(const std::string& eventType);

struct CopyBatchOptions {
    std::optional<std::string> actorId;  // else the local actor
    long long failedCount = 0;
};

// Appends one copy_batches row (status "completed", or "completed_with_errors" when any copy
// failed) and returns its id, which the run's events and identifier rows carry. Empty criteria
// or result maps are stored as NULL; libraryId none for a batch over several libraries.
std::string recordCopyBatch(sqlite::Connection& executor, const std::string& tenantId, const std::string& batchType,
                            long long requestedCount, long long successCount, const Json& criteria,
                            const std::optional<std::string>& libraryId, const Json& result,
                            const CopyBatchOptions& options = {});

}  // namespace shelvora::collection

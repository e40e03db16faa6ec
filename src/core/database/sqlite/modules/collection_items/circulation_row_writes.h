#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The two writes every circulation operation is made of: a new transaction row, and the closing
// of an open one with its event. Both run on the caller's transaction.
namespace shelvora::collection {

// Inserts the row (a map of circulation_transactions columns: id, tenant_id, library_id, copy_id,
// copy_uuid, library_catalog_id, member_id, transaction_type, status, active_copy_lookup_key,
// opened_at, due_at, metadata_json, created_by, updated_by, created_at, updated_at).
void insertCirculationTransaction(sqlite::Connection& transaction, const Json& row);

struct CirculationClosing {
    std::string status;
    std::string eventType;
    std::string now;
    std::string actorId;
    // Laid over the row's metadata (circulationMetadata); none keeps the metadata as it is.
    std::optional<Json> extraMetadata;
};
// Closes the open row (status, closed_at, no active-copy key) and records the closing event with
// the row's metadata, its chain root and its due date as due_before. Answers the closed row.
Json closeCirculationTransaction(sqlite::Connection& transaction, const Json& row, const CirculationClosing& closing);

// membership_plan_id and membership_plan_name of the effective policy (or plan rule).
void setPolicyPlanMetadata(Json& metadata, const Json& policy);

}  // namespace shelvora::collection

#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"

#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"

namespace shelvora::collection {

namespace {

constexpr const char* kCirculationInsertColumns[] = {
    "id",         "circulation_transaction_uuid", "tenant_id",   "library_id", "copy_id",
    "copy_uuid",  "library_catalog_id",           "member_id",   "transaction_type", "status",
    "active_copy_lookup_key", "opened_at",        "due_at",      "closed_at",  "metadata_json",
    "created_by", "updated_by",                   "created_at",  "updated_at"};

}  // namespace

void insertCirculationTransaction(sqlite::Connection& transaction, const Json& row) {
    std::string columns;
    std::string marks;
    sqlite::Params params;
    for (const char* column : kCirculationInsertColumns) {
        columns += std::string(columns.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        const auto& value = member(row, column);
        params.emplace_back(value.is_null() ? sqlite::Value() : sqlite::Value(scalarText(value)));
    }
    transaction.execute("INSERT INTO circulation_transactions (" + columns + ") VALUES (" + marks + ")", params);
}

Json closeCirculationTransaction(sqlite::Connection& transaction, const Json& row, const CirculationClosing& closing) {
    const Json metadata =
        closing.extraMetadata ? mergeCirculationMetadata(row, *closing.extraMetadata) : mapFromJson(member(row, "metadata_json"));
    const auto metadataText = circulationJsonText(metadata);
    if (closing.extraMetadata) {
        transaction.execute(
            "UPDATE circulation_transactions SET status = ?, active_copy_lookup_key = NULL, closed_at = ?, "
            "metadata_json = ?, updated_by = ?, updated_at = ? WHERE id = ?",
            {closing.status, closing.now, metadataText, closing.actorId, closing.now, memberText(row, "id")});
    } else {
        transaction.execute(
            "UPDATE circulation_transactions SET status = ?, active_copy_lookup_key = NULL, closed_at = ?, "
            "updated_by = ?, updated_at = ? WHERE id = ?",
            {closing.status, closing.now, closing.actorId, closing.now, memberText(row, "id")});
    }
    Json closed = row;
    closed["status"] = closing.status;
    closed["closed_at"] = closing.now;
    closed["updated_at"] = closing.now;
    if (closing.extraMetadata) closed["metadata_json"] = metadataText ? Json(*metadataText) : Json();
    CirculationEventTimes times;
    times.dueBefore = nullableText(row, "due_at");
    times.occurredAt = closing.now;
    recordCirculationEvent(transaction, closing.eventType, closed, closing.actorId, metadata,
                           circulationRootTransactionId(row), times);
    return closed;
}

void setPolicyPlanMetadata(Json& metadata, const Json& policy) {
    const auto& planId = member(policy, "membershipPlanId");
    metadata["membership_plan_id"] = planId.is_null() ? Json() : planId;
    metadata["membership_plan_name"] = memberText(policy, "name");
}

}  // namespace shelvora::collection

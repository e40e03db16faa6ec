#include "core/database/sqlite/modules/collection_items/circulation_events.h"

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

sqlite::Value circulationEventColumn(const Json& row, const char* key) {
    const auto& value = member(row, key);
    if (value.is_null()) return nullptr;
    return scalarText(value);
}

sqlite::Value circulationEventDue(const std::optional<std::string>& due) {
    if (!due) return nullptr;
    const std::string text = trim(*due);
    if (text.empty()) return nullptr;
    return text;
}

}  // namespace

void recordCirculationEvent(sqlite::Connection& executor, const std::string& eventType, const Json& transactionRow,
                            const std::optional<std::string>& performedBy, const Json& metadata,
                            const std::string& rootTransactionId, const CirculationEventTimes& times) {
    const std::string occurredAt = times.occurredAt.value_or(nullableText(transactionRow, "updated_at").value_or(memberText(transactionRow, "opened_at")));
    const std::string transactionId = memberText(transactionRow, "id");
    const std::string lowered = toLowerAscii(eventType);
    if (lowered == "issue" || lowered == "return") {
        if (executor.queryOne("SELECT id FROM circulation_events WHERE transaction_id = ? AND event_type = ? LIMIT 1",
                              {transactionId, lowered})) {
            return;
        }
    }
    const auto previous = executor.queryValue(
        "SELECT id FROM circulation_events WHERE root_transaction_id = ? "
        "ORDER BY occurred_at DESC, created_at DESC, rowid DESC LIMIT 1",
        {rootTransactionId});
    const std::string id = times.eventId.value_or(newId());
    const std::string actor = performedBy ? *performedBy : localActor(executor);
    executor.execute(
        "INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, root_transaction_id, transaction_id, "
        "previous_event_id, copy_id, copy_uuid, library_catalog_id, member_id, event_type, status, occurred_at, "
        "due_before, due_after, metadata_json, performed_by, source, legacy_event_key, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'shelvora', NULL, ?, ?)",
        {id, id, circulationEventColumn(transactionRow, "tenant_id"), circulationEventColumn(transactionRow, "library_id"),
         rootTransactionId, transactionId, previous ? previous->toJson().get<std::string>() : sqlite::Value(),
         circulationEventColumn(transactionRow, "copy_id"), circulationEventColumn(transactionRow, "copy_uuid"),
         circulationEventColumn(transactionRow, "library_catalog_id"), circulationEventColumn(transactionRow, "member_id"),
         eventType, circulationEventColumn(transactionRow, "status"), occurredAt, circulationEventDue(times.dueBefore),
         circulationEventDue(times.dueAfter), circulationJsonText(metadata), actor.empty() ? sqlite::Value() : sqlite::Value(actor),
         occurredAt, occurredAt});
}

}  // namespace shelvora::collection

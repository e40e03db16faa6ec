#include "core/database/sqlite/modules/collection_items/copy_events.h"

#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/errors/errors.h"

namespace shelvora::collection {

namespace {

// A column's text as given (numbers in their JSON form); NULL for a missing or empty value.
sqlite::Value eventTextOrNull(const Json& map, const char* key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return {};
    std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    if (text.empty()) return {};
    return text;
}

sqlite::Value optionalText(const std::optional<std::string>& value) {
    if (!value || value->empty()) return {};
    return *value;
}

// A copy_metadata_json text inside an event value, stripped of its column copies.
Json storedMetadataText(const std::string& text) {
    const auto trimmed = trimmedText(text);
    if (trimmed.empty()) return text;
    const auto decoded = Json::parse(trimmed, nullptr, false);
    if (decoded.is_discarded()) return text;
    return copyEventMetadataValue(decoded);
}

sqlite::Value jsonMapOrNull(const Json& map) {
    if (map.is_null() || (map.is_object() && map.empty())) return {};
    return map.dump();
}

}  // namespace

void assertNonCirculationCopyEventType(const std::string& eventType) {
    if (isCirculationWord(eventType)) {
        throw StateError("Circulation business actions must be recorded as circulation transactions.");
    }
}

Json copyEventMetadataValue(const Json& metadata) {
    const auto filtered = copyStateMetadataForComparison(metadata);
    if (filtered.is_object() && filtered.empty()) return Json();
    return filtered.dump();
}

Json copyEventValueForStorage(const Json& value) {
    if (value.is_object()) {
        Json result = Json::object();
        for (const auto& [key, child] : value.items()) {
            if (key == "copy_metadata_json" && child.is_string()) {
                result[key] = storedMetadataText(child.get<std::string>());
            } else {
                result[key] = copyEventValueForStorage(child);
            }
        }
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(copyEventValueForStorage(element));
        return result;
    }
    return value;
}

void recordCopyEvent(sqlite::Connection& executor, const std::string& eventType, const Json& copyRow,
                     const Json& metadata, const Json& toValue, const CopyEventOptions& options) {
    assertNonCirculationCopyEventType(eventType);
    const auto now = utcNow();
    const auto actor = actorOrLocal(executor, options.actorId);

    Json to = toValue;
    if (eventType == "deleted" && toValue.is_object()) {
        to = Json{{"deleted_at", now}};
        for (const auto& [key, child] : toValue.items()) to[key] = child;
    }
    sqlite::Value fromJson;
    if (options.fromValue && !options.fromValue->is_null()) fromJson = copyEventValueForStorage(*options.fromValue).dump();

    sqlite::Value copyUuid = eventTextOrNull(copyRow, "copy_uuid");
    if (copyUuid.isNull()) copyUuid = eventTextOrNull(copyRow, "id");

    executor.execute(
        "INSERT INTO copy_events (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, batch_id, "
        "circulation_transaction_id, circulation_transaction_uuid, copy_relation_id, copy_relation_uuid, "
        "event_type, event_subtype, from_value_json, to_value_json, metadata_json, performed_by, performed_at, "
        "source, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, 'shelvora', ?, ?)",
        {newId(), eventTextOrNull(copyRow, "id"), copyUuid, eventTextOrNull(copyRow, "tenant_id"),
         eventTextOrNull(copyRow, "library_id"), eventTextOrNull(copyRow, "library_catalog_id"), optionalText(options.batchId),
         optionalText(options.circulationTransactionId), optionalText(options.circulationTransactionUuid),
         optionalText(options.copyRelationId), optionalText(options.copyRelationUuid), eventType, fromJson,
         copyEventValueForStorage(to).dump(), jsonMapOrNull(metadata), optionalText(actor), now, now, now});
}

std::string recordCopyBatch(sqlite::Connection& executor, const std::string& tenantId, const std::string& batchType,
                            long long requestedCount, long long successCount, const Json& criteria,
                            const std::optional<std::string>& libraryId, const Json& result,
                            const CopyBatchOptions& options) {
    const auto now = utcNow();
    const auto actor = actorOrLocal(executor, options.actorId);
    const auto id = newId();
    const char* status = options.failedCount < 1 ? "completed" : "completed_with_errors";
    executor.execute(
        "INSERT INTO copy_batches (id, copy_batch_uuid, tenant_id, library_id, batch_type, status, requested_count, "
        "success_count, failed_count, criteria_json, result_json, created_by, updated_by, started_at, completed_at, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, id, tenantId, optionalText(libraryId), batchType, status, requestedCount, successCount,
         options.failedCount, jsonMapOrNull(criteria), jsonMapOrNull(result), optionalText(actor),
         optionalText(actor), now, now, now, now});
    return id;
}

}  // namespace shelvora::collection

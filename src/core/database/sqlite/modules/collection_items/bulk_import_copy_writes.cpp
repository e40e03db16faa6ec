#include "core/database/sqlite/modules/collection_items/bulk_import_copy_writes.h"

#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

sqlite::Value textOrNull(const std::string& text) {
    if (text.empty()) return nullptr;
    return text;
}

std::string copyUuidOf(const Json& copy) {
    const std::string uuid = memberText(copy, "copy_uuid");
    return uuid.empty() ? memberText(copy, "id") : uuid;
}

}  // namespace

void fastImportQueueCopyEvent(QueuedWrites& batch, const Json& copy, const Json& metadata, const std::string& actor,
                              const std::string& copyBatchId, const std::string& now) {
    static const std::string kEventMetadata = Json{{"batch_type", kBulkImportBatchType}}.dump();
    // The event's value takes the metadata from the map it was written from, not from its text.
    Json state = copyStateFromData(copy);
    state["copy_metadata_json"] = nullptr;
    Json value = copyEventValueForStorage(state);
    value["copy_metadata_json"] = copyEventMetadataValue(metadata);
    batch.add("INSERT INTO copy_events (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, batch_id, "
              "event_type, event_subtype, from_value_json, to_value_json, metadata_json, performed_by, performed_at, "
              "source, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'created', NULL, NULL, ?, ?, ?, ?, "
              "'shelvora', ?, ?)",
              {newId(), memberText(copy, "id"), copyUuidOf(copy), memberText(copy, "tenant_id"),
               memberText(copy, "library_id"), memberText(copy, "library_catalog_id"), copyBatchId, value.dump(),
               kEventMetadata, textOrNull(actor), now, now, now});
}

void fastImportQueueIdentifiers(QueuedWrites& batch, const Json& copy, const std::string& actor,
                                const std::string& copyBatchId, const std::string& now) {
    for (const auto& entry : copyIdentifierValuesFromCopiesRow(copy)) {
        const std::string value = trim(entry.value);
        const std::string normalized = normalizeCopyIdentifier(value);
        if (normalized.empty()) continue;
        batch.add("INSERT OR IGNORE INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, "
                  "library_catalog_id, batch_id, identifier_type, value, normalized_value, current_lookup_key, "
                  "is_current, assigned_at, removed_at, assigned_by, removed_by, reason, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, NULL, ?, NULL, ?, ?, ?)",
                  {newId(), memberText(copy, "id"), copyUuidOf(copy), memberText(copy, "tenant_id"),
                   memberText(copy, "library_id"), memberText(copy, "library_catalog_id"), copyBatchId, entry.type,
                   value, normalized, normalized, now, textOrNull(actor), kCopyCreatedReason, now, now});
    }
}

}  // namespace shelvora::collection

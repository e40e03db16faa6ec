#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// The comparable state of a copy, the fields that changed between two states and the copy event
// type a change records. Key order inside the metadata and the column values copied into it
// never count as a change.
namespace shelvora::collection {

// The eight state keys in order: accession_number, barcode, qr_code, rfid_uid, shelf_location,
// status, copy_metadata_json, deleted_at; values taken unchanged (missing keys become null).
Json copyStateFromRow(const Json& copiesRow);
Json copyStateFromData(const Json& columnValues);

// The changed fields, in order: column keys that differ (exactly), then "condition", then
// "copy_metadata" when the metadata fingerprints differ.
std::vector<std::string> copyStateChangedFields(const Json& before, const Json& after);
// "status_changed", "location_changed", "condition_changed", "metadata_updated", or none when
// nothing changed.
std::optional<std::string> copyEventTypeForStateChange(const Json& before, const Json& after);

// The metadata's "condition", trimmed; none when empty.
std::optional<std::string> copyStateCondition(const Json& state);
// The metadata without its column copies, canonical JSON text; the raw text when it does not
// decode; none when missing or empty.
std::optional<std::string> copyStateMetadataFingerprint(const Json& state);
// Removes, from a top-level map, the keys whose folded form names a column value (accession
// number, barcode, qr code, rfid uid, shelf location, status, copy id/uuid, id). Nested values
// keep every key.
Json copyStateMetadataForComparison(const Json& value, bool topLevel = true);
// Every map's keys sorted ascending at every depth; lists keep their order.
Json canonicalizeJsonValue(const Json& value);

}  // namespace shelvora::collection

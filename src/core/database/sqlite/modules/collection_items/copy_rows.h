#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/database/sqlite/sqlite_connection.h"

// Copies as CollectionCopyRow maps (keys "copyId", "copyUuid", "accessionNumber", "barcode",
// "qrCode", "rfidUid", "shelfLocation", "status", "lendingRestriction", "condition" and the
// material type's copy fields) and their copies rows: identifiers, shelf and status live in
// columns, every other field in copy_metadata_json.
namespace shelvora::collection {

// ---- Status and metadata -------------------------------------------------------------------

// The status to store: trimmed, lower-cased, "available" when empty, at most 80 characters.
// Throws StateError("Copy status cannot be a circulation transaction state.") for circulation
// words, "active" and "open".
std::string normalizeCopyInventoryStatus(const Json& value);

// True for the circulation words that neither a copy status nor a copy event type may be
// (compared trimmed and lower-cased). "active" and "open" are not among them.
bool isCirculationWord(const std::string& text);

// Cleans a copy metadata map in place: drops the id, scope and actor keys that never belong in
// metadata and normalises each remaining value (normalizeCollectionMetadataValue).
// Throws FormatError("Number of Pages must be a whole number from 1 to 100,000.").
void sanitizeCopyMetadata(Json& metadata);

// One metadata value normalised by its key: page counts become an integer (or null when blank),
// date-only keys keep the "YYYY-MM-DD" of a text that begins with such a date (JSON holds dates
// only as text); every other value stays unchanged.
Json normalizeCollectionMetadataValue(const std::string& key, const Json& value);
Json normalizeDateOnlyMetadataValue(const std::string& key, const Json& value);
// The folded key is "date" or ends in "date" (acquisitionDate, issueDate ...).
bool isDateOnlyMetadataKey(const std::string& key);

// The lending restriction of a metadata map: "lendingRestriction", "lending_restriction" or
// "lendingrestriction", the first non-blank one, trimmed; none otherwise.
std::optional<std::string> copyMetadataLendingRestriction(const Json& metadata);

// ---- Reading and writing copies ------------------------------------------------------------

// The CollectionCopyRow of a stored copies row (a Row/object keyed by column name).
Json serializeCopyRow(const Json& copiesRow);

// Inserts or updates one copy from a CollectionCopyRow on the caller's transaction, records its
// "created" or state-change event, brings its identifier history up to date and returns the
// written copies row (keys in column order, "id" first). previousRow is the stored copies row
// when the copy exists (null/none for a new copy). actorId, when given, replaces the local actor
// (imports pass their actor). Opens no transaction, does not mark the store dirty and does not
// refresh derived data: the caller does.
Json writeCopyRow(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                  const std::string& libraryCatalogId, const Json& copyRow,
                  const std::optional<Json>& previousRow, const std::optional<std::string>& batchId,
                  const std::string& batchType, const std::optional<std::string>& actorId = std::nullopt);

// Closes every current identifier row of a copy being deleted (is_current 0, lookup key
// cleared, removed_at/by set, reason recorded). Callers record the "deleted" event just before.
// removed_by is actorId when given, else the local actor.
void closeCurrentCopyIdentifiers(sqlite::Connection& executor, const std::string& copyId,
                                 const std::string& reason,
                                 const std::optional<std::string>& actorId = std::nullopt);

}  // namespace shelvora::collection

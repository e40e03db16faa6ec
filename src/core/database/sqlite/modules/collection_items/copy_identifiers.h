#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/sqlite_connection.h"

// Copy identifiers (accession number, barcode or QR code, RFID) and their history in
// copy_identifiers: normalised values, the uniqueness checks with their refusal texts, the
// synchronisation of a copy's history after each copy write and the matching of incoming copy
// rows to stored copies. Everything runs on the caller's executor and opens no transaction.
//
// "copies row": a row of the copies table as a map keyed by column name. "copy row": a
// CollectionCopyRow map (accessionNumber, barcode, qrCode, rfidUid, copyId, ...). A list of copy
// rows is a JSON array; entries that are not maps count as rows without identifiers.
namespace shelvora::collection {

// The identifier types, in the order every operation visits them.
inline constexpr std::array<std::string_view, 3> kCopyIdentifierTypes = {"accession", "barcode_qr", "rfid"};

// Closing reasons written by this file; the deletion reasons come from the callers.
inline constexpr const char* kIdentifierCleared = "identifier_cleared";
inline constexpr const char* kIdentifierReplaced = "identifier_replaced";
inline constexpr const char* kDuplicateCurrentCleanup = "duplicate_current_cleanup";
inline constexpr const char* kIdentifierTransferredWithinUpdate = "identifier_transferred_within_update";
inline constexpr const char* kCopyCreatedReason = "copy_created";

// The value trimmed, with every white-space character removed, then upper-cased
// ("acc 001" and "ACC001" are one identifier).
std::string normalizeCopyIdentifier(std::string_view value);

// The barcode trimmed, else the QR code trimmed, else none. Values may be any JSON scalar.
std::optional<std::string> barcodeQrIdentifierValue(const Json& barcode, const Json& qrCode);

// "Accession number", "Barcode / QR Code", "RFID UID", else "Copy identifier".
std::string copyIdentifierLabel(std::string_view type);
// Label "value" is already used in this library.
std::string copyIdentifierDuplicateMessage(std::string_view type, std::string_view value);

struct CopyIdentifierValue {
    std::string type;
    // As given (untrimmed) for accession and RFID; the barcode/QR value is trimmed. Empty: none.
    std::string value;
};
// The identifier values of a copy row, one per type in type order.
std::vector<CopyIdentifierValue> copyIdentifierValuesFromRow(const Json& copyRow);
// The same read from a copies row (accession_number, barcode / qr_code, rfid_uid).
std::vector<CopyIdentifierValue> copyIdentifierValuesFromCopiesRow(const Json& copiesRow);

// "type:NORMALISED" for each type that has a value, in type order.
std::vector<std::string> copyIdentityKeys(const Json& copiesRow);
// The same for a copy row (accessionNumber, barcode, qrCode, rfidUid).
std::vector<std::string> copyRowIdentityKeys(const Json& copyRow);

// The live copies of the library catalogue being saved, by id and by identity key (a later copy
// replaces an earlier one under the same key). The acquisition hand-off passes an empty one.
struct ExistingCopies {
    std::unordered_map<std::string, Json> byId;
    std::unordered_map<std::string, Json> byIdentityKey;

    // Adds one copies row (its id when not empty, and each of its identity keys).
    void add(const Json& copiesRow);
    static ExistingCopies fromRows(const std::vector<Json>& copiesRows);
};

// The stored copy that an incoming row updates: by its copyId, else by its first identity key
// that is known; nullptr when the row is a new copy.
const Json* matchedExistingCopy(const ExistingCopies& existing, const Json& copyRow);

// The CollectionCopyRow of a stored copy for checks and rewrites (copyUuid without falling back
// to the id).
Json copyRowFromCopy(const Json& copiesRow);

// A substitute current row built from the previous copies row: {"id": "", "identifier_type",
// "value", "normalized_value"}; none without a previous row or a value of that type.
std::optional<Json> fallbackCurrentIdentifierRow(const Json* previousCopiesRow, std::string_view type);

struct SyncCopyIdentifiersOptions {
    std::optional<std::string> actorId;
    std::optional<std::string> batchId;
    std::optional<std::string> batchType;
    // The copy's previous copies row for a rewrite; none for a new (or restored) copy.
    const Json* existing = nullptr;
};

// Brings the identifier history of one copy in line with its columns as just written, opening,
// keeping and closing copy_identifiers rows and recording "identifier_assigned" /
// "identifier_replaced" copy events. Called after every copy write.
void syncCopyIdentifiers(sqlite::Connection& executor, const Json& copiesRow,
                         const SyncCopyIdentifiersOptions& options = {});

// Moves the copy's current identifiers to another library and library catalogue (they stay
// current and keep their lookup keys; reason becomes the given one). Records no event; the
// caller checks the target first with validateSingleCopyIdentifierUniqueness.
void moveCurrentCopyIdentifiersToLibrary(sqlite::Connection& executor, const std::string& copyId,
                                         const std::string& libraryId, const std::string& libraryCatalogId,
                                         const std::string& reason);

// The id of the target library's live library catalogue for the same title as the source
// library_catalogs row, created (with its derived data refreshed) when missing.
std::string findOrCreateTransferLibraryCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                               const Json& sourceLibraryCatalogRow,
                                               const std::string& targetLibraryId);

// Throws StateError with the duplicate text when another copy of the library holds one of the
// copy row's identifiers (in copy_identifiers or in the copies columns). ownCopiesRow: the
// copy's own stored row, excluded from the checks; nullptr for a new copy.
void validateSingleCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                            const std::string& libraryId, const Json& copyRow,
                                            const Json* ownCopiesRow = nullptr);

// The same with a probe that the caller reuses for many copies (a batch).
void validateSingleCopyIdentifierUniqueness(CopyIdentifierProbe& probe, const std::string& libraryId,
                                            const Json& copyRow, const Json* ownCopiesRow = nullptr);

// True when a live copy of the library, other than the excluded ones, holds the value in the
// columns of the type (spaces removed, ASCII upper-cased on the column side). Catches copies
// without history rows.
bool currentCopyIdentifierConflictExists(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::string& libraryId, std::string_view type,
                                         std::string_view value, const std::vector<std::string>& excludedCopyIds);

// Refuses the identifiers of one save of several rows of one library: duplicates among the rows,
// and values held by stored copies that the rows do not match. Identifiers may move or swap
// among the copies of the save. Throws StateError with the duplicate text.
void validateCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                      const std::string& libraryId, const Json& copyRows,
                                      const ExistingCopies& existing);

// Closes ("identifier_transferred_within_update") the current rows of matched copies whose value
// moves to another row of the same save. Run after validateCopyIdentifierUniqueness, before the
// rows are written.
void releaseConflictingIncludedCopyIdentifiers(sqlite::Connection& executor, const Json& copyRows,
                                               const ExistingCopies& existing);

// Batch preview: entries are maps {"library_id", "row" (copy row), "copy_id"}; refuses the same
// identifier for two different copies of one library within the entries. Reads no table.
void validateBatchPreviewCopyIdentifierUniqueness(const Json& entries);

// Import: refuses, with "Copy row N: " and the duplicate text, an identifier that an earlier row
// of the list has, or that is a current identifier of the library in copy_identifiers.
void validateImportCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                            const std::string& libraryId, const Json& copyRows);

}  // namespace shelvora::collection

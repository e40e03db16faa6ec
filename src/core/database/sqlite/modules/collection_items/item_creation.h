#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/record_matching.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

inline constexpr const char* kCopyRowLimitMessage = "Copy table saves are limited to 1000 rows per request.";
inline constexpr const char* kTenantAndLibraryRequiredMessage = "Tenant and at least one library are required.";
inline constexpr const char* kLibraryNotAvailableMessage = "Selected library is not available in local data.";
inline constexpr const char* kInvalidMarcSourceMessage = "Invalid MARC source record.";
inline constexpr std::size_t kMaxCopyRowsPerSave = 1000;

// Options of createCollectionItemRow; all optional.
struct CreateCollectionItemOptions {
    // The caller's open transaction: the save runs on it (no transaction of its own, no
    // permission check: the caller made it) and the result takes its short form.
    sqlite::Connection* executor = nullptr;
    // Actor of the copies, MARC source row, batch, events and identifier changes written; else the
    // local actor.
    std::optional<std::string> importActorId;
    // When given, one deferred refresh entry per library whose copies are written is appended here
    // instead of refreshing derived data: {"tenantId", "libraryId", "libraryCatalogId",
    // "catalogId", "payload", "copyRows", "newLibraryCatalog"}.
    std::vector<Json>* deferredDerivedRefreshes = nullptr;
    // Keep the accession numbers that rows already carry.
    bool fillMissingAccessionsOnly = false;
    // The organization's material-type definitions (collectionImportFieldDefinitions); read when an
    // imported row needs them and this is absent.
    std::optional<Json> importDefinitions;
};

// The import engine's check of one imported payload against the accession mode ("auto" or
// "manual") and the material type's definition (null when none): fills the defaults of visible
// fields into "dataFields" and "copyRows" in place, or throws its refusal.
using ImportPayloadValidator =
    std::function<void(Json& payload, const std::string& accessionMode, const Json& definition)>;

// Adding a catalogue item: the shared record, the organization record and one library catalogue
// per chosen library, with numbered copies, a copy batch and events per library, identifier
// history, the imported MARC record and one audit entry, all in one transaction.
class ItemCreation {
public:
    ItemCreation(SqliteDatabase& database, CollectionSchema& schema, CollectionItemReadHooks hooks = {},
                 LocalCoverPathResolver coverResolver = {});

    void setImportPayloadValidator(ImportPayloadValidator validator);
    // The item reads and cover handling the writes use (the bulk import shares them).
    const CollectionItemReadHooks& hooks() const { return _hooks; }

    // Creates (or, for the same record in the same libraries, finds) the item. Payload keys:
    // "tenant_id", "copyRows", "libraryIds", "libraryId", "dataFields", "materialTypeKey",
    // "materialTypeName", "copyFields", "accessionSettings", "barcodeSettings", "marcSource",
    // "importErrors", "_appendImportedCopies". The payload is changed: import defaults are filled
    // in, and a new shared record replaces its "dataFields".
    // Without an executor: checks "collections.create" ("collections.import" for an imported row)
    // and library access, saves in one transaction, marks the store dirty unless the save was a
    // duplicate and answers the item row of the first library catalogue with "libraryCatalogIds",
    // "catalogId" and, for a duplicate, "duplicate" true.
    // With an executor: answers {"id", "libraryCatalogIds", "catalogId"} (+ "duplicate" true) and
    // marks the store dirty before the caller commits.
    // Refusals throw StateError with the creation sentences; an identifier race in the engine
    // becomes "A copy identifier is already used in this library. Please refresh and try again.".
    Json createCollectionItemRow(Json& payload, const CreateCollectionItemOptions& options = {});

    // The distinct non-empty library ids, in order of first appearance: each map row's "libraryId"
    // (else "library_id"), then "libraryIds", then "libraryId"; trimmed.
    static std::vector<std::string> libraryIdsForCollectionPayload(const Json& payload);
    // The ids unchanged when each names a library of the organization or one without organization;
    // else StateError "Selected library is not available in local data.".
    static std::vector<std::string> validatedCollectionLibraryIds(sqlite::Connection& executor,
                                                                  const std::string& tenantId,
                                                                  const std::vector<std::string>& libraryIds);
    // Map rows copied and normalised (blank "barcode" takes "barcodeQrCode"), grouped by their
    // library; when no row names a library, every library gets all rows. Every given library has
    // an entry (possibly an empty list); rows of other libraries are dropped.
    static std::map<std::string, Json> copyRowsByLibraryForPayload(const Json& payload,
                                                                   const std::vector<std::string>& libraryIds);
    // Incoming rows laid over the live copies they match (by copy id, else identifier); unmatched
    // rows follow as new rows. Every live copy stays.
    // existing holds the live copies by id and by identity key.
    static Json mergedCopyRowsForSave(const std::vector<Json>& liveCopies, const Json& incomingRows,
                                      const ExistingCopies& existing);

private:
    struct SaveResult {
        std::vector<std::string> libraryCatalogIds;
        std::string catalogId;
        bool duplicate = false;
    };
    // The save proper, on its executor (a new transaction, or the caller's).
    SaveResult save(sqlite::Connection& executor, Json& payload, const std::string& tenantId,
                    const std::vector<std::string>& libraryIds, std::map<std::string, Json>& rowsByLibrary,
                    bool explicitIdentifiers, const CreateCollectionItemOptions& options);

    SqliteDatabase& _database;
    CollectionSchema& _schema;
    CollectionItemReadHooks _hooks;
    RecordMatching _matching;
    ImportPayloadValidator _validateImportPayload;
};

}  // namespace shelvora::collection

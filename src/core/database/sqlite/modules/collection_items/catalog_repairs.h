#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// Repairs that the schema step runs unasked: live holdings whose shared record is missing, and
// live copies whose holding is missing or deleted. Each reads at most 5000 rows per run, works on
// the executor it is given (the database or the caller's transaction), and when it changed rows
// marks the store dirty and writes one "CollectionItems repaired ..." support-log line.
class CatalogRepairs {
public:
    static constexpr int kRepairRowLimit = 5000;
    static constexpr int kStaleCopyChunk = 400;

    explicit CatalogRepairs(SqliteDatabase& database);

    // Restores the catalogs row of each orphaned holding from its own (else its tenant
    // catalogue's) data, or repoints the holding to an existing record with the same ISBN.
    void repairOrphanedLocalCollectionCatalogRows(sqlite::Connection& executor);
    // Soft-deletes live copies without a live holding and closes their current identifiers.
    void repairStaleLocalCollectionCopyRows(sqlite::Connection& executor);

    // The record rebuilt from an orphan row (library_catalog_id, catalog_id, tenant_id,
    // library_id, tenant_catalog_id, local_metadata_json, tenant_metadata_json); none without
    // catalogue data or title. Keys are catalogs columns.
    static std::optional<collection::Json> repairCatalogMetadataFromOrphan(const collection::Json& row);
    // A catalogs id with the record's ISBN-13 or ISBN-10; none without ISBNs or a match.
    static std::optional<std::string> existingCatalogIdForRepair(sqlite::Connection& executor,
                                                                 const collection::Json& record);
    // Points the orphan (or the holding of its library that already links the adoption) at
    // catalogId, moving the orphan's live copies when it merges.
    static void repointOrphanedLibraryCatalogToCatalog(sqlite::Connection& executor, const collection::Json& row,
                                                       const std::string& catalogId, const std::string& now);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora

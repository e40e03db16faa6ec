#pragma once

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

// One-time catalogue backfills: bring rows written by earlier versions of the store into the
// layered record form and the copy model. They run on the schema step's executor, open no
// transaction and do not mark the store dirty.
namespace shelvora::collection {

// app_settings key whose non-blank value marks the backfill pass as done for this database.
inline constexpr const char* kCollectionAdrBackfillMarker = "collection_item_adr_backfill_v2";

// The whole pass: stops when the marker is set; otherwise runs the nine steps when a probe finds
// work, then writes the marker (also when nothing was needed). Any error ends the pass unmarked.
void runCollectionAdrBackfillsIfNeeded(sqlite::Connection& executor);
// True when any of the three probes finds a row that the pass would fix.
bool collectionAdrBackfillNeeded(sqlite::Connection& executor);
// Writes the marker with the current UTC time.
void markCollectionAdrBackfillComplete(sqlite::Connection& executor);

// The nine steps, in pass order (step 1 lives with the contribution suggestions).
void backfillTenantCatalogLinks(sqlite::Connection& executor);
void backfillTenantCatalogMetadataBoundaries(sqlite::Connection& executor);
void backfillCatalogMetadataBoundaries(sqlite::Connection& executor);
void backfillCatalogIsbnColumns(sqlite::Connection& executor);
void backfillCatalogRelationRows(sqlite::Connection& executor);
void backfillCopyIdentifierColumnsFromMetadata(sqlite::Connection& executor);
void backfillCopyMetadataBoundaries(sqlite::Connection& executor);
void backfillCopyArchitectureRows(sqlite::Connection& executor);

// Runs on every schema step, before library_catalogs gets its unique indexes: moves
// "copyFields", "accessionSettings" and "barcodeSettings" that older versions kept in a library
// catalogue's local metadata into its acquisition defaults. Writes only rows that change.
void moveLibraryCatalogAcquisitionDefaults(sqlite::Connection& executor);

}  // namespace shelvora::collection

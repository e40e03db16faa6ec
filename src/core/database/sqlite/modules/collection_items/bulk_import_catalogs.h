#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_import_catalog_related_rows.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"

// The shared catalogue records (catalogs) of a bulk import: found by ISBN-13, ISBN-10 and title
// key in a few set queries over the whole table, the missing ones created in one batch and
// confirmed by a second lookup. Where several records answer one key, the greatest id wins.
namespace shelvora::collection {

// The lookup over the rows: their ISBN-13s, their ISBN-10s and the title keys of the rows
// without ISBN.
CatalogLookup fastImportExistingCatalogs(sqlite::Connection& db, const std::vector<const FastImportRow*>& rows);

// The row's record: under its ISBN-13, else its ISBN-10, else its title key.
std::optional<std::string> fastImportCatalogIdForRow(const FastImportRow& row, const CatalogLookup& lookup);

// Finds the rows' records, creates the missing ones (an insert that meets a stored ISBN is
// dropped), looks them up again and writes the related rows of the records that stand. Answers
// the confirmed lookup.
CatalogLookup fastImportPrepareCatalogs(sqlite::Connection& db, const std::vector<const FastImportRow*>& rows,
                                        const std::string& now, StepTimings& timings);

}  // namespace shelvora::collection

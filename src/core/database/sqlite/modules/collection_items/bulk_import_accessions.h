#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/bulk_import_rows.h"

// Automatic accession numbers for all rows of a bulk import at once: the copy rows without a
// number are grouped by library and numbering series, and each group reads its series once,
// takes the next numbers that no copy of the library holds and writes the series once.
namespace shelvora::collection {

// Sets "accessionNumber" on the copy rows that lack one, in rows whose numbering (the row's
// settings under the organization's mode) is automatic. now: the run's time.
void fastImportApplyAutoAccessions(sqlite::Connection& db, const std::string& tenantId,
                                   const std::string& accessionMode, std::vector<FastImportRow>& rows,
                                   const std::string& now);

}  // namespace shelvora::collection

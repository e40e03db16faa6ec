#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Everything the derived rows of one library catalogue (its summary and its search-index row)
// need from its live copies and their current identifiers, read in one pass over the copies and
// one over the current identifier rows.
namespace shelvora::collection {

struct HoldingCopyScan {
    // Counts over the live copies, by the trimmed, lower-cased status word.
    std::int64_t total = 0, available = 0, lost = 0, damaged = 0, withdrawn = 0, attention = 0;
    // Copies whose lending restriction restricts lending.
    std::int64_t restricted = 0;
    // Distinct copies with a current identifier row or a non-empty identifier column.
    std::int64_t identified = 0;

    // Distinct values over the live copies in copy order (first seen first). `statuses` keeps
    // every value (NULL as ""); the other lists only non-empty ones.
    std::vector<std::string> statuses;
    std::vector<std::string> statusTexts, shelfLocations, accessionNumbers, barcodes, qrCodes, rfidUids;
    std::vector<std::string> metadataTexts;
    // The distinct non-empty values of the current identifier rows.
    std::vector<std::string> currentIdentifierValues;

    static HoldingCopyScan read(sqlite::Connection& executor, const std::string& libraryCatalogId);
};

}  // namespace shelvora::collection

#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// The live copies (no deletion mark) of each library, kept by triggers on the copies, so that a
// scan's start reads a few rows instead of counting a million copies. Made, or counted again from
// the copies, whenever the tally or one of its triggers is missing; otherwise nothing is done.
void ensureQualityCopyTally(sqlite::Connection& db);

// The live copies of the libraries in the organization, from the tally.
long long qualityLiveCopies(sqlite::Connection& db, const std::string& tenantId,
                            const std::vector<std::string>& libraryIds);

}  // namespace shelvora::data_quality

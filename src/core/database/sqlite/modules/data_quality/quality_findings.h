#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::data_quality {

// The module's own tables beside the scan tables: per-scan counters of visible findings by
// category and confidence, and the visible findings by category in id order, so that neither a scan answer
// nor a findings page has to walk the invisible findings (a library of 200k members leaves about
// a million single-record findings behind). Also the findings' keys in a table of their own, their
// records keyed by finding and entity key, the paging indexes of the three sources and the live copies' tally. Idempotent; run by a migration, so that a large store builds them at its
// upgrade rather than at its first scan.
void ensureQualityReviewTables(sqlite::Connection& db);

// Stages a batch's finding specs of a scan, in their order: each finding is made on first sight,
// each record counted once per finding, and a finding that becomes visible with the batch's records
// is counted and listed. A few statements per hundred specs, whatever the batch holds.
void stageQualitySpecs(sqlite::Connection& db, const std::string& scanId,
                       const std::vector<nlohmann::ordered_json>& specs);

// Removes one earlier scan in transactions of at most `rowsPerTransaction` deleted rows (the keys,
// then the findings with their entries and visible rows, then the scan), so the store is never
// held long. The engine does not
// enforce the declared cascades on this connection, so every row goes by hand.
template <typename RunTransaction>
void removeQualityScan(RunTransaction&& runTransaction, const std::string& scanId, int rowsPerTransaction);

// One step of removeQualityScan inside the caller's transaction: true once the scan is gone.
bool removeQualityScanStep(sqlite::Connection& db, const std::string& scanId, int rowsPerTransaction);

template <typename RunTransaction>
void removeQualityScan(RunTransaction&& runTransaction, const std::string& scanId, int rowsPerTransaction) {
    bool done = false;
    while (!done) {
        runTransaction([&](sqlite::Connection& db) { done = removeQualityScanStep(db, scanId, rowsPerTransaction); });
    }
}

}  // namespace shelvora::data_quality

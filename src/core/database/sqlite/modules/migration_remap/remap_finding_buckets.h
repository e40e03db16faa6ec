#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::remap {

// Findings buckets: when a run's analysis finishes, its proposals are cut in page order into
// buckets of `kFindingBucketRows`, each starting at a stored bound (the first bucket at the
// lowest key, so a proposal added later always falls in one). Counts by run, bucket, status and
// entity are kept by triggers like the proposal counts, so a typed jump to any page sums the
// bucket counts and walks the order index from one bound instead of skipping half the run.
constexpr long long kFindingBucketRows = 1000;

// Makes the bound and bucket tables with their triggers, then gives each ready or completed run
// that has no bounds yet its buckets (runs analysed before the buckets existed).
void ensureFindingBuckets(sqlite::Connection& db);

// Cuts the run's proposals into buckets of `rows` (again, dropping the run's earlier buckets).
void writeFindingBuckets(sqlite::Connection& db, const std::string& runId, long long rows = kFindingBucketRows);

// Where a page starting `offset` rows into the run's findings of `status` (empty: any) and
// `entity` ("collection", "member", else both) begins: the bound of the bucket holding that row,
// as its five order values, and how many matching rows of that bucket come before it. None when
// the run has no buckets or the offset is past them.
struct FindingJump {
    sqlite::Params bound;
    long long skip = 0;
};
std::optional<FindingJump> findingJump(sqlite::Connection& db, const std::string& runId, const std::string& status,
                                       const std::string& entity, long long offset);

}  // namespace shelvora::remap

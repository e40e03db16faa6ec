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
// How many proposals one call cuts at most, so that the transaction it runs in stays short.
constexpr long long kFindingCutSliceRows = 20000;

// Makes the bound and bucket tables with their triggers, then gives each ready or completed run
// that has no bounds yet its buckets (runs analysed before the buckets existed).
void ensureFindingBuckets(sqlite::Connection& db);

// Whether the run has bounds: its cut has begun (and may be complete).
bool findingBucketsBegun(sqlite::Connection& db, const std::string& runId);

// Drops the run's bounds and counts, so that its next cut starts from its first proposal.
void restartFindingBuckets(sqlite::Connection& db, const std::string& runId);

// Cuts the next slice of the run's proposals (in page order, at most about `sliceRows`) into
// buckets of `rows`, starting the cut when the run has no bounds, and answers whether the cut is
// complete. A cut spread over several calls, each in its own transaction, gives the same bounds
// and counts as one that runs at once: a proposal written between two slices is counted by the
// triggers where the cut has passed and by the cut where it has not.
bool cutFindingBuckets(sqlite::Connection& db, const std::string& runId, long long sliceRows = kFindingCutSliceRows,
                       long long rows = kFindingBucketRows);

// Cuts the run's proposals into buckets of `rows` at once (again, dropping its earlier buckets).
void writeFindingBuckets(sqlite::Connection& db, const std::string& runId, long long rows = kFindingBucketRows);

// Where a page starting `offset` rows into the run's findings of `status` (empty: any) and
// `entity` ("collection", "member", else both) begins: the bound of the bucket holding that row,
// as its five order values, and how many matching rows of that bucket come before it. None when
// the run has no buckets or the offset is past them. Only for a run whose cut is complete.
struct FindingJump {
    sqlite::Params bound;
    long long skip = 0;
};
std::optional<FindingJump> findingJump(sqlite::Connection& db, const std::string& runId, const std::string& status,
                                       const std::string& entity, long long offset);

}  // namespace shelvora::remap

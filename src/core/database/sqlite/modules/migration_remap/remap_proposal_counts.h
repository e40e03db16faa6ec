#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::remap {

// Proposal counts by run, status, target table and selectability, kept by triggers in the same
// transaction as the proposals, so that status summaries and findings totals never count a run
// of a million proposals row by row. Made (and filled from the proposals already stored) once.
void ensureProposalCounts(sqlite::Connection& db);

// Mapping counts of each legacy run by organization and target table (a null table counted as
// ""), kept the same way for the source manifest's totals.
void ensureMappingCounts(sqlite::Connection& db);

}  // namespace shelvora::remap

#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::remap {

// A count table kept by three triggers on the table it counts: its create and fill statements,
// the trigger bodies that add NEW and remove OLD, and the counted table's columns whose update
// moves a row between counts.
struct KeptCount {
    const char* table;
    const char* counted;
    const char* create;
    const char* fill;
    const char* add;
    const char* remove;
    const char* updatedColumns;
};

// Makes the count table and its triggers, filled from the counted rows, unless all three
// triggers are in place.
void ensureKeptCount(sqlite::Connection& db, const KeptCount& count);

// Proposal counts by run, status, target table and selectability, kept by triggers in the same
// transaction as the proposals, so that status summaries and findings totals never count a run
// of a million proposals row by row. Made (and filled from the proposals already stored) once.
void ensureProposalCounts(sqlite::Connection& db);

// Mapping counts of each legacy run by organization and target table (a null table counted as
// ""), kept the same way for the source manifest's totals.
void ensureMappingCounts(sqlite::Connection& db);

}  // namespace shelvora::remap

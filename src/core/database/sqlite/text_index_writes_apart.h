#pragma once

#include <span>
#include <string>
#include <vector>

namespace shelvora::sqlite {

class Connection;

// While it lives, inside the caller's transaction, writes to the FTS5 indexes it names add their
// terms as a segment and merge nothing: at the usual settings a write that adds a segment also
// does merge work in proportion to the index's levels, and at library size that is most of what
// one book typed in costs. The merges wait for the steps at idle (SearchTextIdleMerges) or an
// import's own steps. The index keeps its settings in its config table, which every writer
// shares, so they are changed for this transaction only: finish() writes the pending terms as a
// segment while merges are off and puts the settings back before the commit, so no other write
// ever sees them changed. A rolled-back transaction takes the changes back with it.
//
// An index whose merges are already off (an import's pause, a one-pass fill) is left alone.
class TextIndexWritesApart {
public:
    // Nothing outside a transaction, nor for a table (or its config table) that does not exist.
    TextIndexWritesApart(Connection& db, std::span<const char* const> tables);
    // Finishes when finish() did not; errors are dropped (only a failed transaction refuses the
    // write, and its rollback puts the settings back).
    ~TextIndexWritesApart();
    TextIndexWritesApart(const TextIndexWritesApart&) = delete;
    TextIndexWritesApart& operator=(const TextIndexWritesApart&) = delete;

    // Writes the pending terms and puts the settings back; the last write to the indexes in the
    // transaction. Errors reach the caller.
    void finish();

private:
    struct Changed {
        std::string table;
        long long autoMerge;
        long long crisisMerge;
    };
    Connection& _db;
    std::vector<Changed> _changed;
};

}  // namespace shelvora::sqlite

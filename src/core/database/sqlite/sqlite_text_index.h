#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora::sqlite {

class Connection;

// Rewrites the FTS5 index `table` as one b-tree segment. A fill of many rows in one pass leaves
// the index in dozens of segments, and every MATCH then reads each of them; after the merge a
// search reads one. The work grows with the whole index (seconds for a few hundred thousand rows),
// so it is for the end of a one-time fill, not for single edits. Does nothing when the table does
// not exist.
void mergeTextIndexSegments(Connection& db, std::string_view table);

// One bounded piece of the same merge: writes about `pages` pages of merged segments. Answers
// whether more remains, so a caller can run the pieces in short transactions of their own until
// the index is in one segment. False when the table does not exist.
bool mergeTextIndexSegmentsStep(Connection& db, std::string_view table, int pages);

// Whether a rebuild that writes `rebuilding` rows of an index's content table `contentTable`,
// once those rows are gone from it, writes at least as many as the table keeps (an import of a
// whole library): such a rebuild is a one-pass fill like the first, for TextIndexBulkFill and a
// final merge. The kept rows are counted only up to the limit, so a small rebuild reads a few.
bool rebuildIsWholeFill(Connection& db, std::string_view contentTable, long long rebuilding);

// The condition that a rebuild's row has its key `key` among those `keys` selects. A whole fill
// reads the table in its stored order (the unary plus keeps the planner off the key's index): the
// rows it joins were written alongside, so each page is read once instead of at random, key by
// key, which a library larger than the page cache reads from the file again and again. A smaller
// rebuild looks its rows up by the key.
std::string rebuildKeyCondition(std::string_view key, std::string_view keys, bool wholeFill);

// While it lives, the FTS5 index `table` gathers a much larger batch of new terms in memory before
// it writes them as a segment (32 MiB or `hashSize` bytes instead of 1 MiB; a fill that fits is
// written once, as one segment) and merges no segments on its own; both
// settings are put back at restore() or destruction. For a one-pass fill of many rows in one
// transaction that ends with mergeTextIndexSegments: the fill writes a few large segments instead
// of hundreds of small ones merged again and again, and the final merge reads the few. The
// settings live in the index's own config table, so a rolled-back fill leaves them as they were.
// Does nothing when the table does not exist.
class TextIndexBulkFill {
public:
    static constexpr long long kDefaultHashSize = 32LL * 1024 * 1024;
    TextIndexBulkFill(Connection& db, std::string_view table, long long hashSize = kDefaultHashSize);
    ~TextIndexBulkFill();
    TextIndexBulkFill(const TextIndexBulkFill&) = delete;
    TextIndexBulkFill& operator=(const TextIndexBulkFill&) = delete;

    // Puts the usual settings back; errors reach the caller.
    void restore();

private:
    struct Usual {
        long long hashSize;
        long long autoMerge;
    };
    Connection& _db;
    std::string _table;
    std::optional<Usual> _usual;
};

}  // namespace shelvora::sqlite

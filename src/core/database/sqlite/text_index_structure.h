#pragma once

#include <string_view>
#include <vector>

namespace shelvora::sqlite {

class Connection;

// The levels of an FTS5 index's segments, read from the structure record the engine keeps in the
// index's data table: for each level the leaf pages of each segment (oldest first) and how many
// of them a merge under way is taking in.
struct TextIndexSegment {
    long long id = 0;
    // The segment's first and last leaf pages (both zero once a merge under way has emptied it).
    long long firstPage = 0;
    long long lastPage = 0;

    long long pages() const { return firstPage > 0 && lastPage >= firstPage ? lastPage - firstPage + 1 : 0; }
};

struct TextIndexLevel {
    int merging = 0;
    std::vector<TextIndexSegment> segments;
};

struct TextIndexStructure {
    std::vector<TextIndexLevel> levels;

    long long segments() const;
    // The level a merge step takes in next, as the engine chooses it with `minimum` segments to
    // merge at least: a merge under way, else the level with the most segments (the lowest of
    // equals), if it holds `minimum`. -1 when none.
    int levelToMerge(int minimum) const;
    // The leaf pages that merging `level` reads: the segments of a merge under way, or all of them.
    long long inputPages(int level) const;
    // The segments that merging `level` takes in (see inputPages).
    std::vector<TextIndexSegment> inputSegments(int level) const;
};

// The data table's row of a segment's leaf page.
long long textIndexLeafRowid(long long segmentId, long long page);

// Empty when the table or its structure record does not exist; throws SqliteError on a record it
// cannot read.
TextIndexStructure readTextIndexStructure(Connection& db, std::string_view table);

}  // namespace shelvora::sqlite

#pragma once

#include <string_view>

namespace shelvora::sqlite {

class Connection;

// Merge steps of an FTS5 index apart from the writes that add to it, one bounded step per
// transaction (at idle, on the store's background work). The engine levels segments by count,
// not size, and a merge step ends only at the end of a term, so a word every row has is written
// whole in one step: a step over a level that takes in large segments holds the store for
// seconds. Such levels are left as they are until the index holds more segments in all than the
// limits allow, which keeps searches reading a bounded number of them.

// The engine's own values where an index's config table names none.
inline constexpr long long kTextIndexUsualAutoMerge = 4;
inline constexpr long long kTextIndexUsualUserMerge = 4;
inline constexpr long long kTextIndexUsualCrisisMerge = 16;
inline constexpr long long kTextIndexUsualHashSize = 1024 * 1024;

// Segments at which a write merges its level itself whatever the other settings say, while its
// writes add their segments without merging (TextIndexWritesApart); the steps keep every level
// well below it.
inline constexpr long long kTextIndexCrisisSegments = 64;

struct TextIndexMergeLimits {
    // A level whose segments hold more leaf pages than this is not merged while it holds fewer
    // than mostLevelSegments segments and the index at most mostSegments: levels are counted, not
    // weighed, so a level left alone gathers segments, and one that reached the usual crisis level
    // (16) would be merged whole inside the next write that does not add its segment apart.
    long long largestMergePages = 2000;
    long long mostLevelSegments = 12;
    long long mostSegments = 64;
    // The pages one merge step writes at most, common words aside: under 50 ms on a busy machine
    // (128 pages took up to 107 ms at a load of 16).
    long long stepPages = 64;
};

// A setting the index `table` keeps in its config table (`usual`, the engine's own value, when it
// names none), and a new value for it.
long long textIndexSetting(Connection& db, std::string_view table, const char* name, long long usual);
void setTextIndexSetting(Connection& db, std::string_view table, const char* name, long long value);

// Whether the levels of `table` ask for a merge step (reads only).
bool textIndexMergeStepDue(Connection& db, std::string_view table, const TextIndexMergeLimits& limits = {});
// One bounded merge step of `table` if its levels ask for one; whether it merged anything.
bool mergeTextIndexStep(Connection& db, std::string_view table, const TextIndexMergeLimits& limits = {});

}  // namespace shelvora::sqlite

#pragma once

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

}  // namespace shelvora::sqlite

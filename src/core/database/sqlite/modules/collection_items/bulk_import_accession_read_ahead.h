#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// The next automatically numbered copies of an import go into the accession indexes of copies and
// copy identifiers at the places their numbers sort to, not always at the end: numbers written in
// full past their padding ("1000001" beside "100000") land among the library's old copies, whose
// leaves are cold. On a busy disk, one such leaf read with the store held kept it for 50 to 110
// ms. Read first on a reading connection, without the store's lock, the hold finds them in the
// system's cache.
namespace shelvora::collection {

// The key span, in each of the orders the accession indexes keep, of those of the next numbers of
// one numbering series that are written with as many characters: every such number lies within it,
// and so does every place it is inserted. (Numbers of different lengths get spans of their own:
// "99999" and "100000" span nearly the whole index.)
struct AccessionKeySpan {
    std::string libraryId;
    std::string first, last;                      // as written (binary order)
    std::string firstNormalized, lastNormalized;  // the identifier rule's form (upper case, no spaces)
    std::string firstFolded, lastFolded;          // lower case, for NOCASE and LOWER() orders
};

// The spans of the `count` numbers after `lastNumber` of a series stored as `seriesKey` with the
// settings `pattern` (the series row's pattern_json), shortest numbers first; none for a key of
// another form or no count.
std::vector<AccessionKeySpan> nextAccessionKeySpans(const std::string& libraryId, const std::string& seriesKey,
                                                   const Json& pattern, long long lastNumber, std::size_t count);

// The highest number read ahead so far, by numbering series (its row id).
using AccessionsReadAhead = std::map<std::string, long long>;

// Reads, on `reader`, the leaves of every accession index that the next numbers of the
// organization's series most recently drawn from (since `since`, at most a few) will be inserted
// into, and the leaves beside them that those inserts rebalance, once the next `count` numbers
// of a series go past what `done` says was read: then the numbers of several holds of `count` at
// once, so that most holds read only the series.
// Errors are left to the caller (a warm-up: the hold reads what it needs itself).
void readAheadNextAccessions(sqlite::Connection& reader, const std::string& tenantId, const std::string& since,
                             std::size_t count, AccessionsReadAhead& done);

// The statements readAheadNextAccessions runs for each span, for a plan check.
const std::vector<std::string>& accessionReadAheadStatements();

}  // namespace shelvora::collection

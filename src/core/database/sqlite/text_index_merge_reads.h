#pragma once

#include <string_view>

namespace shelvora::sqlite {

class Connection;

// Reads, on a connection of its own and without the store's lock, the leaves the next merge step
// of the FTS5 index `table` takes in, so that the step, made afterwards with the store held, finds
// them in the system's cache instead of waiting on the disk for each (on a busy disk a step of 128
// pages held the store for more than a second). The step's level is chosen as the engine chooses
// it with `minimumSegments` (its usermerge); each input segment is read ahead from its first leaf
// by its share of `budgetPages`, half as much again, and two leaves more. Answers the leaves read; nothing
// without the table or a level to merge.
long long readTextIndexMergeInput(Connection& reader, std::string_view table, long long minimumSegments,
                                  long long budgetPages);

}  // namespace shelvora::sqlite

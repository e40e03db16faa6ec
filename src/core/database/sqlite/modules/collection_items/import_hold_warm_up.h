#pragma once

#include <string>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

// An import hold whose connection holds none of the pages its writes go through (the job's first
// hold, or one after the log started anew on another connection) reads about 750 of them with
// the store held, on a branch of a million copies for 70 to 140 ms. Most lie on the paths of the
// tables' indexes to the places the last imported rows went, where the next rows go too. Read
// first, in short reads of their own, the hold finds them in the connection's cache.
namespace shelvora::collection {

// One search per plain index (no expression, not partial) of the tables an import hold writes,
// for the key of the table's last row; only those the engine plans as a search of their own index
// for that whole key (none that would walk an index), the tables and indexes from the schema.
std::vector<std::string> importHoldWarmUpReads(sqlite::Connection& db);

// Runs each read; a read that fails is passed over (it only leaves its pages to the hold).
void runImportHoldWarmUpReads(sqlite::Connection& db, const std::vector<std::string>& reads);

}  // namespace shelvora::collection

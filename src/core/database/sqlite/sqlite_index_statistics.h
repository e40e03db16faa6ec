#pragma once

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Creates the index `name` ON `definition` if it is missing. Where the other indexes have
// statistics a new one gets its own at once: without them the planner takes it for more selective
// than the measured ones (a join of copies to their holdings through a new per-library index then
// reads a whole library per holding).
inline void createIndexWithStatistics(Connection& db, const std::string& name, const std::string& definition) {
    const bool isNew = !db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
    db.execute("CREATE INDEX IF NOT EXISTS " + name + " ON " + definition);
    if (isNew && db.tableExists("sqlite_stat1")) db.execute("ANALYZE " + name);
}

}  // namespace shelvora::sqlite

#pragma once

#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Lets the connection's sorts use one helper thread while it lives: a large sort (an index
// build) then has the helper sort and write out one run while the connection reads the rows of
// the next. Each of the two holds a run in memory, so a caller bounding the sort's memory gives
// each half of it. Sets the engine's thread limit back afterwards.
class SortHelperThread {
public:
    explicit SortHelperThread(Connection& db);
    ~SortHelperThread();
    SortHelperThread(const SortHelperThread&) = delete;
    SortHelperThread& operator=(const SortHelperThread&) = delete;

private:
    Connection& _db;
    std::optional<long long> _previous;
};

}  // namespace shelvora::sqlite

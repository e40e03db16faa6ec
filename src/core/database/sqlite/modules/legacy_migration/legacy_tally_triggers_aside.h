#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/triggers_set_aside.h"

namespace shelvora::legacy_store {

// While a plain load appends holdings or copies, the kept tallies' triggers of that table set up
// their programs at every row to add the one row to a tally (and, for a copy, mostly find that its
// holding is not counted yet). This takes them away while the table loads, then adds every row
// past the table's last rowid before the load in grouped statements, as the triggers would have,
// and makes the triggers again from their stored text. Only for a load that writes no other row of
// the table and leaves what the tally reads of other tables alone; inside one transaction, where a
// rollback brings the triggers back with everything else. A tally that is not complete keeps its
// triggers.
class TallyTriggersAside {
public:
    static constexpr std::int64_t kRowsPerCount = 50000;

    // `rowsPerCount`: how many rowids one grouped statement counts at the most.
    TallyTriggersAside(sqlite::Connection& db, std::string_view table, std::int64_t rowsPerCount = kRowsPerCount);
    // Counts the rows and makes the triggers again when finish() did not and the transaction is
    // still open.
    ~TallyTriggersAside();
    TallyTriggersAside(const TallyTriggersAside&) = delete;
    TallyTriggersAside& operator=(const TallyTriggersAside&) = delete;

    // Counts the rows written since and makes the triggers again; errors reach the caller.
    void finish();

private:
    sqlite::Connection& _db;
    std::string _table;
    std::int64_t _rowsPerCount;
    void (*_count)(sqlite::Connection&, std::int64_t, std::int64_t) = nullptr;
    std::int64_t _lastRowid = 0;
    std::optional<sqlite::TriggersSetAside> _triggers;
};

}  // namespace shelvora::legacy_store

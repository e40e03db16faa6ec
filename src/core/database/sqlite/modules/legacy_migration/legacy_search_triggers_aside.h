#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/triggers_set_aside.h"

namespace shelvora::legacy_store {

// While the records' and holdings' search text is put off, the text triggers of a record, a
// contributor or a copy identifier only note, row by row, the record or holding the row touches,
// for one rewrite at the end; setting such a trigger's program up for every row is most of what
// those tables' loads cost. A member's card trigger writes the card's search row, one by one.
// This takes those triggers away while the table loads, then does their work for the new rows
// (those past the table's last rowid before the load) in one statement each, as the triggers
// would have, and makes the triggers again from their stored text. A trigger goes only in the very
// form this build writes and, for a noting one, while its deferral is on; otherwise it stays and
// fires as usual. Inside one transaction only: a rollback brings the triggers back with
// everything else. The triggers come back in their stored order.
class SearchTextTriggersAside {
public:
    SearchTextTriggersAside(sqlite::Connection& db, std::string_view table);
    // Notes the rows and makes the triggers again when restore() did not and the transaction is
    // still open.
    ~SearchTextTriggersAside();
    SearchTextTriggersAside(const SearchTextTriggersAside&) = delete;
    SearchTextTriggersAside& operator=(const SearchTextTriggersAside&) = delete;

    // Notes the rows written since and makes every trigger taken away again; errors reach the caller.
    void restore();
    // Whether every search-text insert trigger of the table went (none of them then reads the
    // table while it loads); false for a table that has none.
    bool tookEvery() const { return _every; }

private:
    sqlite::Connection& _db;
    std::int64_t _lastRowid = 0;
    // What each trigger taken away would have done, for the rows written meanwhile.
    std::vector<std::array<std::string_view, 2>> _statements;
    std::optional<sqlite::TriggersSetAside> _triggers;
    bool _every = false;
};

}  // namespace shelvora::legacy_store

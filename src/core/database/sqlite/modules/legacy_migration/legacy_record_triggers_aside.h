#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/triggers_set_aside.h"

namespace shelvora::legacy_store {

// A plain load of organization records or catalogue records sets up the programs of their insert
// triggers at every row, though most of them find nothing to do or do one small write per row:
// the organization record's count in the collection tally, its category where the bundle left it
// unset, the holdings that waited for it, and a catalogue record's holdings' list title and copy
// tally. This takes those triggers away while the table loads and then does their work for the
// new rows (those past the table's last rowid before the load) in one grouped statement each,
// with the rows the triggers would have written, before making them again from their stored text.
// A trigger goes only in the very form this build writes, and one that only works on rows another
// table already holds (waiting holdings, holdings of the record) only while that table holds
// none, since the load itself adds none. Inside one transaction only: a rollback brings the
// triggers back with everything else.
class RecordTriggersAside {
public:
    RecordTriggersAside(sqlite::Connection& db, std::string_view table);
    // Does the triggers' work and makes them again when restore() did not and the transaction is
    // still open.
    ~RecordTriggersAside();
    RecordTriggersAside(const RecordTriggersAside&) = delete;
    RecordTriggersAside& operator=(const RecordTriggersAside&) = delete;

    // Does for the rows written since what the triggers taken away would have done, then makes
    // them again; errors reach the caller.
    void restore();

private:
    sqlite::Connection& _db;
    std::int64_t _lastRowid = 0;
    // Each bound to the last rowid before the load.
    std::vector<std::string> _statements;
    std::optional<sqlite::TriggersSetAside> _triggers;
};

}  // namespace shelvora::legacy_store

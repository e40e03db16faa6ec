#pragma once

#include <functional>
#include <optional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Keeps the connection's temporary files in memory while it lives (PRAGMA temp_store) and sets
// the usual place back afterwards, whatever the outcome. Each statement that may fail part-way
// inside a transaction keeps a copy of every page it changes in a statement journal, a temporary
// file once it passes 64 KiB: for a long run of small writes (an import's rows) that is a file
// written for nearly every statement. Those journals only serve a statement's own rollback, so
// nothing durable moves. Set before the transactions it is meant for begin; left as it is while
// the connection holds temporary tables, triggers or views (the change would drop them).
class MemoryStatementJournals {
public:
    using WithConnection = std::function<void(const std::function<void(Connection&)>& work)>;

    explicit MemoryStatementJournals(WithConnection withConnection);
    ~MemoryStatementJournals();
    MemoryStatementJournals(const MemoryStatementJournals&) = delete;
    MemoryStatementJournals& operator=(const MemoryStatementJournals&) = delete;

    // Sets nothing back at the end: for an owner that goes with the store, whose connection (and
    // the setting with it) closes anyway and must not be opened again for it.
    void leaveAsIs() { _previous.reset(); }

private:
    WithConnection _withConnection;
    std::optional<long long> _previous;
};

// Gives back the memory of the connection's temporary database, which keeps the pages of the
// temporary tables dropped since it opened (held in memory, it never shrinks): the engine closes
// it when the setting of where temporary storage lives changes, and the setting goes straight
// back. Does nothing inside a transaction or while temporary tables, triggers or views are there.
void releaseTemporaryDatabase(Connection& db);

// Whether the place of the connection's temporary storage can change now: the engine drops every
// temporary table, index, trigger and view when it changes, and refuses the change inside a
// transaction.
bool temporaryStorageChangeable(Connection& db);

}  // namespace shelvora::sqlite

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

// For one short write transaction begun while it lives: the statement journals of the store's
// own file stay in memory for that transaction, where the engine neither encrypts nor writes
// them (on files, every page a statement changed was encrypted twice into its journal: about a
// tenth of one member's creation). The engine settles where they go as the transaction begins,
// from the temporary storage setting, which `began()` (called first inside the transaction) sets
// back at once, so the transaction's temporary tables and sorts still go where they went. The
// setting is changed only while the temporary database is closed: changed then, it costs nothing,
// while closing an open one makes the engine read the whole schema again. Otherwise it does
// nothing. Used under the store's lock, outside any transaction.
class TransactionJournalsInMemory {
public:
    explicit TransactionJournalsInMemory(Connection& db);
    ~TransactionJournalsInMemory();
    TransactionJournalsInMemory(const TransactionJournalsInMemory&) = delete;
    TransactionJournalsInMemory& operator=(const TransactionJournalsInMemory&) = delete;

    void began();
    // Whether the transaction begun next keeps its journals in memory.
    bool active() const { return _previous.has_value(); }

private:
    Connection& _db;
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

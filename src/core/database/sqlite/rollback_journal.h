#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

// Keeps the connection's file under a rollback journal instead of the write-ahead log while it
// lives, for one transaction that writes most of a large store. In the log, every page that
// transaction writes is written twice: into the log before the commit, and into the file by the
// checkpoint after it, under the store's lock. A rollback journal keeps only the earlier contents
// of the pages the store already held; new pages go straight into the file, once.
//
// The engine leaves the log only when no other connection has the file open; otherwise, or inside
// a transaction, the connection stays in the log and the work runs there as usual (active() is
// then false). Made and ended outside a transaction, under the store's lock. A crash meanwhile
// leaves a journal that the next opening of the file plays back (the store then sets the log
// again); a rollback of the transaction plays it back at once.
class RollbackJournal {
public:
    explicit RollbackJournal(Connection& db);
    // Puts the log back when restore() did not; a failure then leaves the file under the journal
    // until the store is next opened.
    ~RollbackJournal();
    RollbackJournal(const RollbackJournal&) = delete;
    RollbackJournal& operator=(const RollbackJournal&) = delete;

    bool active() const { return _active; }
    // Puts the write-ahead log back; errors reach the caller.
    void restore();

private:
    Connection& _db;
    bool _active = false;
};

}  // namespace shelvora::sqlite

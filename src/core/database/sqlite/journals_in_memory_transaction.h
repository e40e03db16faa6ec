#pragma once

#include <functional>
#include <optional>

#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

// The outermost transaction of a store's connection (BEGIN IMMEDIATE; commit() or, on destruction,
// ROLLBACK), with its statement journals in memory when `journalsInMemory` asks for them and the
// connection's temporary database is closed (TransactionJournalsInMemory). The engine undoes a
// failed savepoint or statement from these journals. Read back from a journal on files, each page
// in use (the first page always) is set up again from its encrypted bytes before they are
// decrypted: now and then those bytes pass for a page, and every later read of it in the session
// fails as a damaged store. A journal in memory is never encrypted.
class OutermostTransaction {
public:
    OutermostTransaction(Connection& db, bool journalsInMemory);
    void commit() { _transaction.commit(); }

private:
    std::optional<TransactionJournalsInMemory> _journals;
    Transaction _transaction;
};

// Runs `transact(began)` on `store`'s connection, where `transact` opens one transaction of the
// store and calls began() first inside it: that transaction's statement journals stay in memory
// (TransactionJournalsInMemory). Answers what `transact` answers. For a write of one record that
// changes a page of many indexes through statements firing triggers: on files each of those pages
// was encrypted into a journal, and again for each later statement changing it. A store not open
// runs `transact` as it is (its transaction refuses as before; the connection would open it);
// inside an outer transaction the journals stay where the outer one put them.
template <typename Transact>
decltype(auto) withTransactionJournalsInMemory(SqliteDatabase& store, Transact&& transact) {
    if (!store.isOpen()) return std::forward<Transact>(transact)(std::function<void()>([] {}));
    return store.withConnection([&](Connection& db) -> decltype(auto) {
        TransactionJournalsInMemory journals(db);
        return std::forward<Transact>(transact)(std::function<void()>([&journals] { journals.began(); }));
    });
}

// Runs `work` in one transaction of `store` (as SqliteDatabase::executeTransaction does) whose
// statement journals stay in memory, as above.
void executeTransactionWithJournalsInMemory(SqliteDatabase& store, const std::function<void(Connection&)>& work);

}  // namespace shelvora::sqlite

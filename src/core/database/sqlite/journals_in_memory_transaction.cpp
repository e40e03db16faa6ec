#include "core/database/sqlite/journals_in_memory_transaction.h"

#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

void executeTransactionWithJournalsInMemory(SqliteDatabase& store, const std::function<void(Connection&)>& work) {
    // withConnection would open a closed store.
    if (!store.isOpen()) {
        store.executeTransaction(work);
        return;
    }
    store.withConnection([&](Connection& db) {
        TransactionJournalsInMemory journals(db);
        store.executeTransaction([&](Connection& transaction) {
            journals.began();
            work(transaction);
        });
    });
}

}  // namespace shelvora::sqlite

#include "core/database/sqlite/journals_in_memory_transaction.h"

namespace shelvora::sqlite {

namespace {

std::optional<TransactionJournalsInMemory> journalsFor(Connection& db, bool inMemory) {
    if (!inMemory) return std::nullopt;
    return std::optional<TransactionJournalsInMemory>(std::in_place, db);
}

}  // namespace

OutermostTransaction::OutermostTransaction(Connection& db, bool journalsInMemory)
    : _journals(journalsFor(db, journalsInMemory)), _transaction(db) {
    if (_journals) _journals->began();
}

void executeTransactionWithJournalsInMemory(SqliteDatabase& store, const std::function<void(Connection&)>& work) {
    withTransactionJournalsInMemory(store, [&](const std::function<void()>& began) {
        store.executeTransaction([&](Connection& transaction) {
            began();
            work(transaction);
        });
    });
}

}  // namespace shelvora::sqlite

#include "core/database/sqlite/journals_in_memory_transaction.h"

namespace shelvora::sqlite {

void executeTransactionWithJournalsInMemory(SqliteDatabase& store, const std::function<void(Connection&)>& work) {
    withTransactionJournalsInMemory(store, [&](const std::function<void()>& began) {
        store.executeTransaction([&](Connection& transaction) {
            began();
            work(transaction);
        });
    });
}

}  // namespace shelvora::sqlite

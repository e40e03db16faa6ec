#pragma once

#include <functional>

#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::sqlite {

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

#pragma once

#include <functional>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::sqlite {

// Runs `work` in one transaction of `store` (as SqliteDatabase::executeTransaction does) whose
// statement journals stay in memory (TransactionJournalsInMemory). For a write of one record
// that changes a page of many indexes through statements firing triggers: on files each of
// those pages was encrypted into a journal, and again for each later statement changing it. A
// store not open refuses the transaction as before; inside an outer transaction it runs as a
// nested one, the journals where the outer one put them.
void executeTransactionWithJournalsInMemory(SqliteDatabase& store, const std::function<void(Connection&)>& work);

}  // namespace shelvora::sqlite

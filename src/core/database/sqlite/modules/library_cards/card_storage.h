#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::library_cards {

// Makes every card table, column and index a store needs, for files whose migrations predate
// them: the steps of the card migrations again (each creates or adds only what is missing).
void ensureCardStorage(sqlite::Connection& db);

}  // namespace shelvora::library_cards

#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class Clock;
}

namespace shelvora::library_cards {

// Makes every card table, column and index a store needs, for files whose migrations predate
// them: the steps of the card migrations again (each creates or adds only what is missing), on
// the store's clock.
void ensureCardStorage(sqlite::Connection& db, const Clock& clock);

}  // namespace shelvora::library_cards

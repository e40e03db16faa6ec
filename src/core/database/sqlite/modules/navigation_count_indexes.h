#pragma once

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

// The index the sidebar's catalogue counts read the live catalogue rows through, in record order
// (made by a migration, and again by the count store for a table made after it).
void ensureNavigationCountIndexes(sqlite::Connection& db);

}  // namespace shelvora

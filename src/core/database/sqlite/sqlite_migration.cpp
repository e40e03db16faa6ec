#include "core/database/sqlite/sqlite_migration.h"

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

void SqliteMigration::up(sqlite::Connection& executor, const Clock& clock) const {
    if (!executor.isOpen()) throw StateError("SqliteMigration: The database executor is not open.");
    runUpAt(executor, clock);
}

void SqliteMigration::runUp(sqlite::Connection&) const {
    throw StateError("SqliteMigration: " + id() + " has no statements.");
}

void SqliteMigration::runUpAt(sqlite::Connection& executor, const Clock&) const { runUp(executor); }

}  // namespace shelvora

#include "core/database/sqlite/sqlite_migration.h"

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

void SqliteMigration::up(sqlite::Connection& executor) const {
    if (!executor.isOpen()) throw StateError("SqliteMigration: The database executor is not open.");
    runUp(executor);
}

}  // namespace shelvora

#pragma once

#include <string>

#include "core/database/migration.h"

namespace shelvora {

// Every migration of the local store known to this build.
class SqliteMigrationRegistry {
public:
    // A new list on each call, sorted by id. Throws StateError "Duplicate SQLite migration IDs:
    // ..." when two migrations share an id.
    static MigrationList all();
    // The id of the newest migration: the "schema_version" this build writes.
    static std::string latestId();

    // Sorts the list by id (plain text order) and refuses duplicate ids, as all() does.
    static MigrationList sortedChecked(MigrationList migrations);
};

}  // namespace shelvora

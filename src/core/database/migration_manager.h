#pragma once

#include <optional>
#include <string>

#include "core/database/migration.h"

namespace shelvora {

class SqliteDatabase;

// Applies, in id order, every migration of its list that the store has not recorded yet. Each
// migration runs in its own transaction together with its row in "migrations", so a failure
// leaves no trace of the failing step and keeps the steps before it.
class MigrationManager {
public:
    MigrationManager(SqliteDatabase& store, MigrationList migrations);

    // Throws NewerSchemaError (before any change) when the store records a migration id newer
    // than every id of the list; otherwise the first failing migration's error, unchanged.
    void run();

    // The id of the migration whose step failed in the last run, if one did.
    const std::optional<std::string>& failedMigrationId() const { return _failedMigrationId; }

private:
    SqliteDatabase& _store;
    MigrationList _migrations;
    std::optional<std::string> _failedMigrationId;
};

}  // namespace shelvora

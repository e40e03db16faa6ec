#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/database/migration.h"

namespace shelvora {

class SqliteDatabase;
namespace sqlite {
class Connection;
}

// Applies, in id order, every migration of its list that the store has not recorded yet. Each
// migration runs in its own transaction together with its row in "migrations", so a failure
// leaves no trace of the failing step and keeps the steps before it.
class MigrationManager {
public:
    MigrationManager(SqliteDatabase& store, MigrationList migrations);

    // Throws NewerSchemaError (before any change) when the store records a migration id newer
    // than every id of the list; otherwise the first failing migration's error, unchanged.
    void run();

    // Throws NewerSchemaError when the database was written by a newer build: its recorded
    // schema version, or a migration it records, sorts after every id of the list. Only reads,
    // so a refused file stays exactly as it was.
    static void refuseNewerDatabase(sqlite::Connection& db, const MigrationList& migrations);

    // The id of the migration whose step failed in the last run, if one did.
    const std::optional<std::string>& failedMigrationId() const { return _failedMigrationId; }

private:
    // Throws NewerSchemaError for an applied id this build does not know that sorts after its
    // newest one. Unknown ids older than that (retired steps) are allowed.
    static void refuseNewerApplied(const std::set<std::string>& applied, const MigrationList& migrations);

    SqliteDatabase& _store;
    MigrationList _migrations;
    std::optional<std::string> _failedMigrationId;
};

}  // namespace shelvora

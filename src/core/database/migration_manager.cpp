#include "core/database/migration_manager.h"

#include <algorithm>
#include <set>

#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/debug_print.h"

namespace shelvora {

MigrationManager::MigrationManager(SqliteDatabase& store, MigrationList migrations)
    : _store(store), _migrations(std::move(migrations)) {}

void MigrationManager::run() {
    _failedMigrationId.reset();
    const std::string* current = nullptr;
    try {
        _store.ensureMigrationTable();
        const auto appliedList = _store.getAppliedMigrations();
        const std::set<std::string> applied(appliedList.begin(), appliedList.end());

        std::set<std::string> known;
        for (const auto& migration : _migrations) known.insert(migration->id());

        // An unknown id that sorts after everything this build has was written by a newer build.
        // Unknown ids older than that (retired steps) are left alone.
        if (!known.empty()) {
            const std::string& newestKnown = *known.rbegin();
            for (const auto& id : applied) {
                if (id > newestKnown && !known.contains(id)) {
                    throw NewerSchemaError(
                        "The local database was updated by a newer version of Shelvora (it records the "
                        "migration " + id + "). Install that version or newer to open it.");
                }
            }
        }

        MigrationList pending;
        for (const auto& migration : _migrations) {
            if (!applied.contains(migration->id())) pending.push_back(migration);
        }
        std::sort(pending.begin(), pending.end(),
                  [](const auto& a, const auto& b) { return a->id() < b->id(); });

        if (pending.empty()) {
            debugPrint("MigrationManager: No pending migrations.");
            return;
        }
        debugPrint("MigrationManager: Found " + std::to_string(pending.size()) + " pending migrations.");

        for (const auto& migration : pending) {
            current = &migration->id();
            debugPrint("MigrationManager: Running migration " + migration->id() + " - " +
                       migration->description());
            _store.executeTransaction([&](sqlite::Connection& transaction) {
                migration->up(transaction);
                _store.recordMigration(migration->id(), transaction);
            });
            debugPrint("MigrationManager: Migration " + migration->id() + " successful.");
            current = nullptr;
        }
    } catch (const std::exception& error) {
        if (current != nullptr) _failedMigrationId = *current;
        debugPrint(std::string("MigrationManager ERROR: ") + error.what());
        throw;
    } catch (...) {
        if (current != nullptr) _failedMigrationId = *current;
        debugPrint("MigrationManager ERROR: unknown error");
        throw;
    }
}

}  // namespace shelvora

#include "core/database/migration_manager.h"

#include <algorithm>
#include <exception>
#include <set>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/debug_print.h"

namespace shelvora {

namespace {
constexpr const char* kSchemaVersionKey = "schema_version";
}  // namespace

void MigrationManager::refuseNewerApplied(const std::set<std::string>& applied, const MigrationList& migrations) {
    std::set<std::string> known;
    for (const auto& migration : migrations) known.insert(migration->id());
    if (known.empty()) return;
    const std::string& newestKnown = *known.rbegin();
    for (const auto& id : applied) {
        if (id > newestKnown && !known.contains(id)) {
            throw NewerSchemaError(
                "The local database was updated by a newer version of Shelvora (it records the "
                "migration " + id + "). Install that version or newer to open it.");
        }
    }
}

void MigrationManager::refuseNewerDatabase(sqlite::Connection& db, const MigrationList& migrations) {
    if (migrations.empty()) return;
    std::string latest;
    for (const auto& migration : migrations) latest = std::max(latest, migration->id());

    if (db.tableExists("sys_metadata")) {
        const auto value = db.queryValue("SELECT value FROM sys_metadata WHERE key = ?", {kSchemaVersionKey});
        if (value && !value->isNull()) {
            const auto json = value->toJson();
            if (json.is_string() && json.get<std::string>() > latest) {
                throw NewerSchemaError("The local database was updated by a newer version of Shelvora (schema " +
                                       json.get<std::string>() + "). Install that version or newer to open it.");
            }
        }
    }
    if (db.tableExists("migrations")) {
        std::set<std::string> applied;
        for (const auto& row : db.query("SELECT id FROM migrations")) {
            if (row["id"].is_string()) applied.insert(row["id"].get<std::string>());
        }
        refuseNewerApplied(applied, migrations);
    }
}

MigrationManager::MigrationManager(SqliteDatabase& store, MigrationList migrations)
    : _store(store), _migrations(std::move(migrations)) {}

void MigrationManager::run() {
    _failedMigrationId.reset();
    const std::string* current = nullptr;
    try {
        _store.ensureMigrationTable();
        const auto appliedList = _store.getAppliedMigrations();
        const std::set<std::string> applied(appliedList.begin(), appliedList.end());

        refuseNewerApplied(applied, _migrations);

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

        // One outer transaction with a savepoint per migration: a new store is made with one
        // commit (one disk sync) instead of one per migration. A failing migration rolls back to
        // its savepoint and those before it are still committed, so the next opening resumes there.
        // A migration may rewrite every row of a branch inside its savepoint: its statement
        // journals stay on files, in bounded memory.
        std::exception_ptr failure;
        _store.executeTransaction([&](sqlite::Connection&) {
            for (const auto& migration : pending) {
                current = &migration->id();
                debugPrint("MigrationManager: Running migration " + migration->id() + " - " +
                           migration->description());
                try {
                    _store.executeTransaction([&](sqlite::Connection& transaction) {
                        migration->up(transaction, _store.clock());
                        _store.recordMigration(migration->id(), transaction);
                    });
                } catch (const sqlite::SqliteError& error) {
                    // After these SQLite may have rolled back the whole transaction itself, and a
                    // damaged file should keep nothing of this opening: fail the batch as one.
                    switch (error.code()) {
                    case SQLITE_CORRUPT: case SQLITE_NOTADB: case SQLITE_FULL: case SQLITE_IOERR:
                    case SQLITE_NOMEM: case SQLITE_BUSY: case SQLITE_INTERRUPT:
                        throw;
                    default:
                        break;
                    }
                    failure = std::current_exception();
                    return;
                } catch (...) {
                    failure = std::current_exception();
                    return;
                }
                debugPrint("MigrationManager: Migration " + migration->id() + " successful.");
                current = nullptr;
            }
        }, SqliteDatabase::StatementJournals::onFiles);
        if (failure) std::rethrow_exception(failure);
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

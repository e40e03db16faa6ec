#include "core/database/sqlite/modules/legacy_migration_module.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/memory_statement_journals.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_material_type_module.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_publication.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_result_validation.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_tables.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_target_clearing.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_target_state.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/rollback_journal.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/temporary_storage_on_files.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using legacy_store::fieldText;

namespace {

constexpr const char* kLogSource = "LegacyMigrationModule";
// The page cache of a publication, in KiB.
constexpr long long kPublicationCacheKiB = 512 * 1024;
// The page cache of the publication's temporary database (its lists of the holdings and copies
// written), in KiB: a fixed bound whatever the library's size, the rest on its encrypted file.
constexpr long long kPublicationTemporaryCacheKiB = 64 * 1024;

std::optional<sqlite::Row> runRow(sqlite::Connection& db, const std::string& tenantId, const std::string& fingerprint) {
    if (!db.tableExists("legacy_migration_runs")) return std::nullopt;
    return db.queryOne("SELECT * FROM legacy_migration_runs WHERE tenant_id = ? AND source_fingerprint = ?",
                       {tenantId, fingerprint});
}

// A failed publication leaves a record of its attempt, unless a run of that id or of that source
// is already there.
void writeFailureRecord(sqlite::Connection& db, const LegacyMigrationModule::Json& run, const std::string& reason,
                        const std::string& now, const std::optional<std::string>& actorId) {
    const auto columns = legacy_store::tableColumns(db, "legacy_migration_runs");
    LegacyMigrationModule::Json row = LegacyMigrationModule::Json::object();
    for (auto it = run.begin(); it != run.end(); ++it) {
        if (columns.count(it.key())) row[it.key()] = it.value();
    }
    row["status"] = "failed";
    if (fieldText(row, "started_by").empty()) row["started_by"] = actorId ? LegacyMigrationModule::Json(*actorId) : nullptr;
    if (fieldText(row, "started_at").empty()) row["started_at"] = now;
    if (fieldText(row, "created_at").empty()) row["created_at"] = now;
    row["failed_at"] = now;
    row["failure_reason"] = reason;
    row["error_count"] = 1;
    row["updated_at"] = now;
    if (db.queryValue("SELECT 1 FROM legacy_migration_runs WHERE id = ? OR (tenant_id = ? AND source_fingerprint = ?)",
                      {fieldText(run, "id"), fieldText(run, "tenant_id"), fieldText(run, "source_fingerprint")})) {
        return;
    }
    db.execute(legacy_store::insertSql("INSERT OR IGNORE", "legacy_migration_runs", row), legacy_store::rowParams(row));
}

}  // namespace

LegacyMigrationModule::LegacyMigrationModule(SqliteDatabase& database) : _database(database) {}
LegacyMigrationModule::~LegacyMigrationModule() = default;

std::string LegacyMigrationModule::now() const { return formatUtcIsoTimeMillis(_database.clock().now()); }

void LegacyMigrationModule::requireAccess(const std::string& tenantId) const {
    if (!_database.currentActorHasFullAccess()) throw refusalError(RefusalCode::role_forbidden);
    const auto actorTenant = _database.currentActorTenantId();
    if (actorTenant && !tenantId.empty() && *actorTenant != tenantId) {
        throw refusalError(RefusalCode::role_forbidden);
    }
}

void LegacyMigrationModule::prepareLegacyMigrationTargetSchema() {
    _database.executeTransaction([](sqlite::Connection& db) { members::ensureMemberTables(db); });
    _database.materialTypes().ensureMaterialTypeSchemaForLegacyMigration();
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
}

LegacyMigrationModule::Json LegacyMigrationModule::getLegacyMigrationTargetState(const std::string& tenantId,
                                                                                 const std::string& libraryId) {
    requireAccess(tenantId);
    return _database.withConnection(
        [&](sqlite::Connection& db) { return legacy_store::readTargetState(db, tenantId, libraryId); });
}

std::optional<LegacyMigrationModule::Json> LegacyMigrationModule::getLegacyMigrationRun(
    const std::string& tenantId, const std::string& sourceFingerprint) {
    requireAccess(tenantId);
    const auto row =
        _database.withConnection([&](sqlite::Connection& db) { return runRow(db, tenantId, sourceFingerprint); });
    if (!row) return std::nullopt;
    return legacy_store::decodeRun(*row);
}

LegacyMigrationModule::Json LegacyMigrationModule::applyLegacyMigrationBundle(const Json& bundle, bool merge,
                                                                              bool reconcile) {
    return publish(legacy_store::DoorBundleSource(bundle), merge, reconcile);
}

LegacyMigrationModule::Json LegacyMigrationModule::applyLegacyMigrationBundle(
    const legacy_migration::LegacyCanonicalBundle& bundle, bool merge, bool reconcile) {
    return publish(legacy_store::CanonicalBundleSource(bundle), merge, reconcile);
}

LegacyMigrationModule::Json LegacyMigrationModule::publish(const legacy_store::PublicationSource& bundle, bool merge,
                                                           bool reconcile) {
    if (merge && reconcile) throw std::invalid_argument("Merge and reconciliation are separate workflows.");
    const Json run = bundle.run();
    requireAccess(fieldText(run, "tenant_id"));
    prepareLegacyMigrationTargetSchema();
    for (const char* key : {"tenant_id", "library_id", "id", "source_fingerprint"}) {
        if (fieldText(run, key).empty()) throw std::runtime_error(std::string("Migration bundle is missing ") + key + ".");
    }
    const std::string tenantId = fieldText(run, "tenant_id");
    const std::string libraryId = fieldText(run, "library_id");
    const std::string fingerprint = fieldText(run, "source_fingerprint");

    std::vector<std::string> protectedTables;
    for (const auto table : legacy_store::kProtectedTables) {
        const std::string name(table);
        if (bundle.rowCount(name) == 0) continue;
        bool held = false;
        bundle.forEachRow(name, [&](const Json& row) { held = held || row.is_object(); });
        if (held) protectedTables.push_back(name);
    }
    if (!protectedTables.empty()) {
        std::string names;
        for (const auto& name : protectedTables) names += (names.empty() ? "" : ", ") + name;
        throw std::runtime_error("This migration contains unsupported protected data: " + names + ".");
    }

    const auto earlier = getLegacyMigrationRun(tenantId, fingerprint);
    const bool completed = earlier && earlier->value("status", Json()) == Json("completed");
    if (completed && !reconcile) throw std::runtime_error("This legacy database has already been migrated.");
    if (reconcile && !completed) throw std::runtime_error("Reconciliation requires a completed migration from this source.");
    if (!merge && !reconcile && !getLegacyMigrationTargetState(tenantId, libraryId).value("is_fresh", false)) {
        throw std::runtime_error("Legacy migration requires a fresh local library. Existing operational data was not changed.");
    }

    const std::string appliedAt = now();
    const auto actorId = _database.currentActorId();
    // The publication writes a whole library in one transaction: with the store's usual page cache
    // it would spill pages to the log and read them back many times before its commit. The larger
    // cache is a fixed bound, and the usual one comes back whatever the outcome.
    std::optional<sqlite::LargerPageCache> largerCache;
    largerCache.emplace([this](const std::function<void(sqlite::Connection&)>& work) { _database.withConnection(work); },
                        kPublicationCacheKiB);
    // Held from before the journal changes until the log is back, so no other work of this store
    // runs under the journal.
    _database.withConnection([&](sqlite::Connection& connection) {
        // The publication writes most of its pages anew: under a rollback journal they are written
        // once, into the file, instead of into the log and then again by the checkpoint.
        std::optional<sqlite::RollbackJournal> journal(std::in_place, connection);
        if (journal->active()) crashPoint("rollback_journal");
        // The publication's sorts and temporary tables grow with the library: on encrypted files,
        // they take a bounded amount of memory. They move once its transaction has begun, so the
        // store's own statement journals stay in memory: on files, the store's cipher encrypts
        // every page they keep, which made a row-by-row load several times slower. The engine
        // places those journals by the setting it finds when the transaction begins, and the store
        // opens with its temporary storage on files: the setting is memory from just before the
        // transaction until after it. The temporary database is closed first, so that the moves
        // are allowed.
        sqlite::releaseTemporaryDatabase(connection);
        const sqlite::MemoryStatementJournals statementJournals(
            [&connection](const std::function<void(sqlite::Connection&)>& work) { work(connection); });
        std::optional<sqlite::TemporaryStorageOnFiles> temporaryStorage;
        try {
            _database.executeTransaction([&](sqlite::Connection& db) {
                temporaryStorage.emplace(db, kPublicationTemporaryCacheKiB);
                if (const auto previous = runRow(db, tenantId, fingerprint)) {
                    const std::string previousId = fieldText(*previous, "id");
                    for (const char* table :
                         {"legacy_migration_messages", "legacy_migration_source_records", "legacy_migration_mappings"}) {
                        if (db.tableExists(table)) {
                            db.execute("DELETE FROM " + sqlite::quoteIdentifier(table) + " WHERE migration_run_id = ?",
                                       {previousId});
                        }
                    }
                    db.execute("DELETE FROM legacy_migration_runs WHERE id = ?", {previousId});
                }
                legacy_store::publishLegacyBundle(
                    db, _database.audit(),
                    {bundle, run, merge, reconcile, appliedAt, actorId, [this](std::string_view moment) { crashPoint(moment); }});
            });
        } catch (const std::exception& failure) {
            journal.reset();
            temporaryStorage.reset();
            largerCache.reset();
            try {
                writeFailureRecord(connection, run, failure.what(), now(), actorId);
            } catch (const std::exception& recordFailure) {
                SupportLogger::error(kLogSource, "failureRecordFailed", recordFailure.what());
            }
            throw;
        }
        crashPoint("committed");
        if (journal->active()) {
            journal->restore();
            crashPoint("write_ahead_log");
        }
        // The publication's temporary tables are gone; the pages they took go back too.
        temporaryStorage.reset();
        sqlite::releaseTemporaryDatabase(connection);
    });
    largerCache.reset();
    _database.markAsDirty();
    const auto published = getLegacyMigrationRun(tenantId, fingerprint);
    if (!published || published->value("status", Json()) != Json("completed")) {
        throw std::runtime_error("Migration publication did not complete.");
    }
    return *published;
}

LegacyMigrationModule::Json LegacyMigrationModule::validateLegacyMigrationResult(const std::string& tenantId,
                                                                                 const std::string& libraryId) {
    requireAccess(tenantId);
    // The store stays held while the readers count, so no write comes between their counts. A
    // reader is the live file opened as a portable one: under the database key, refusing writes.
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto file = _database.databasePath();
        legacy_store::ReaderOpening openReader;
        if (file) openReader = [&] { return _database.openPortableDatabase(*file, true, true); };
        return legacy_store::validateLegacyResult(db, tenantId, libraryId, openReader);
    });
}

void LegacyMigrationModule::finalizeLegacyMigrationRun(const std::string& runId, const Json& report) {
    requireAccess({});
    const int changed = _database.withConnection([&](sqlite::Connection& db) {
        if (!db.tableExists("legacy_migration_runs")) return 0;
        const auto tenant = _database.currentActorTenantId();
        db.execute(
            "UPDATE legacy_migration_runs SET report_json = ?, updated_at = ? WHERE id = ? AND status = 'completed' "
            "AND (? IS NULL OR tenant_id = ?)",
            {report.dump(), now(), runId, sqlite::Value(tenant), sqlite::Value(tenant)});
        return db.changes();
    });
    if (changed != 1) throw std::runtime_error("Completed migration run was not found.");
}

LegacyMigrationModule::Json LegacyMigrationModule::clearLegacyMigrationTargetData(const std::string& tenantId,
                                                                                  const std::string& libraryId,
                                                                                  const ClearProgress& onProgress) {
    requireAccess(tenantId);
    Json deleted;
    _database.executeTransaction([&](sqlite::Connection& db) {
        deleted = legacy_store::clearLegacyTarget(db, tenantId, libraryId, onProgress,
                                                  [this](std::string_view moment) { crashPoint(moment); });
    });
    _database.markAsDirty();
    return deleted;
}

std::unique_ptr<legacy_migration::LegacyTargetLookup> LegacyMigrationModule::targetLookup(const std::string& tenantId,
                                                                                          const std::string& libraryId,
                                                                                          const Json& targetState) {
    requireAccess(tenantId);
    return legacy_store::makeStoreTargetLookup(_database, tenantId, libraryId, targetState);
}

}  // namespace shelvora

#include "core/database/data_migration_manifest.h"
#include "core/database/sqlite/modules/data_migration/migration_merge.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace data_migration;

namespace {

// A chunk comes from a peer: its size is bounded before anything is hashed or merged.
constexpr std::size_t kMaxChunkRecords = 1000;
constexpr std::size_t kMaxChunkBytes = 64 * 1024 * 1024;

std::vector<std::string> categoriesOf(const Json& run) {
    std::vector<std::string> categories;
    const Json list = migrationJsonMapOrList(run.contains("categories_json") ? run.at("categories_json") : Json(),
                                             Json::array());
    if (!list.is_array()) return categories;
    for (const auto& entry : list) {
        if (entry.is_string()) categories.push_back(entry.get<std::string>());
    }
    return categories;
}

}  // namespace

Json DataMigrationModule::applyDataMigrationChunk(const std::string& checksum, const Json& libraryMappings,
                                                  const Json& records, const std::string& runId, long long sequence,
                                                  const std::string& table, const std::string& organizationId,
                                                  const Json& userMappings) {
    if (!DataMigrationManifest::supportsTable(table)) throw std::invalid_argument("Unsupported migration table.");
    const std::string organization = requireOwnOrganization(organizationId);
    if (!records.is_array()) throw std::invalid_argument("Migration chunk records must be a list.");
    if (sequence < 0) throw std::invalid_argument("Migration chunk sequence must not be negative.");
    if (records.size() > kMaxChunkRecords) throw StateError("The migration chunk is too large.");
    std::string text;
    try {
        text = canonicalJsonText(records);
    } catch (const Json::type_error&) {
        throw StateError("The migration chunk checksum is invalid.");
    }
    if (text.size() > kMaxChunkBytes) throw StateError("The migration chunk is too large.");
    const std::string computed = migrationHash(text);
    if (!sameChecksum(trim(checksum), computed)) throw StateError("The migration chunk checksum is invalid.");

    Json result;
    bool applied = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto run =
            db.queryOne("SELECT * FROM data_migration_runs WHERE id = ? AND tenant_id = ?", {runId, organization});
        if (!run) throw StateError("The local migration checkpoint is missing or invalid.");
        if (const auto chunk = db.queryOne(
                "SELECT checksum, status FROM data_migration_chunks WHERE migration_run_id = ? AND table_name = ? AND "
                "sequence = ?",
                {runId, table, sequence})) {
            if (!sameChecksum(migrationText(*chunk, "checksum"), computed)) {
                throw StateError("This chunk sequence already contains different data.");
            }
            result = {{"status", migrationText(*chunk, "status")},
                      {"created", 0},
                      {"matched", 0},
                      {"skipped", 0},
                      {"failed", 0},
                      {"idempotent", true}};
            return;
        }

        sqlite::StatementCacheScope cache(db);
        MergeContext context{.db = db,
                             .runId = runId,
                             .organization = organization,
                             .table = table,
                             .libraryMappings = libraryMappings.is_object() ? libraryMappings : Json::object(),
                             .userMappings = userMappings.is_object() ? userMappings : Json::object(),
                             .categories = categoriesOf(*run),
                             .now = migrationNow(_database.clock()),
                             .unusablePasswordHash = {},
                             .columns = {}};
        if (table == "users" && !records.empty()) {
            context.unusablePasswordHash = SecurityService::hashPassword(SecurityService::generateUuidV7());
        }
        long long created = 0, matched = 0, skipped = 0, failed = 0;
        for (const auto& record : records) {
            std::optional<MergeOutcome> outcome;
            {
                // Each record in a savepoint of its own: a record that fails half-way leaves nothing.
                sqlite::Savepoint savepoint(db, "migration_record");
                try {
                    outcome = mergeRecord(context, record);
                    savepoint.release();
                } catch (const sqlite::TransactionAbortedError&) {
                    throw;
                } catch (const std::exception&) {
                    outcome.reset();
                }
            }
            if (!outcome) {
                recordConflict(context, record, "record_processing_failed", conflictSentence("record_processing_failed"));
                ++failed;
            } else if (*outcome == MergeOutcome::Created) {
                ++created;
            } else if (*outcome == MergeOutcome::Matched) {
                ++matched;
            } else {
                ++skipped;
            }
            crashPoint("record-merged");
        }
        db.execute(
            "INSERT INTO data_migration_chunks (id, migration_run_id, table_name, sequence, record_count, byte_size, "
            "checksum, status, attempts, processed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "'processed', 1, ?, ?, ?)",
            {SecurityService::generateUuidV7(), runId, table, sequence, static_cast<long long>(records.size()),
             static_cast<long long>(text.size()), computed, context.now, context.now, context.now});
        crashPoint("chunk-recorded");
        db.execute(
            "UPDATE data_migration_runs SET status = 'running', stage = 'merge', processed_records = processed_records "
            "+ ?, created_records = created_records + ?, matched_records = matched_records + ?, skipped_records = "
            "skipped_records + ?, failed_records = failed_records + ?, checkpoint_sequence = MAX(checkpoint_sequence, "
            "?), last_heartbeat_at = ?, updated_at = ? WHERE id = ?",
            {static_cast<long long>(records.size()), created, matched, skipped, failed, sequence, context.now,
             context.now, runId});
        crashPoint("run-updated");
        result = {{"created", created}, {"matched", matched},     {"skipped", skipped},
                  {"failed", failed},   {"status", "processed"}, {"idempotent", false}};
        applied = true;
    });
    if (applied) {
        _database.markAsDirty();
        crashPoint("committed");
    }
    return result;
}

}  // namespace shelvora

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/migrations/migration_remap_step.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;

constexpr const char* kLegacySupport = "2026_08_29_000001_legacy_migration_support";
constexpr const char* kLegacySourceRecords = "2026_08_29_000002_legacy_migration_source_records";
constexpr const char* kDataMigrationSupport = "2026_09_04_000002_data_migration_support";
constexpr const char* kRemap = "2026_10_29_000001_migration_remap";

// The expected shapes, one column per entry: "name TYPE [PK] [NN] [DEFAULT value]".
std::string joined(const std::vector<std::string>& columns) {
    std::string text;
    for (const auto& column : columns) {
        if (!text.empty()) text += " | ";
        text += column;
    }
    return text;
}

std::vector<std::string> nullableText(std::initializer_list<const char*> names) {
    std::vector<std::string> columns;
    for (const auto* name : names) columns.push_back(std::string(name) + " TEXT");
    return columns;
}

std::vector<std::string> requiredText(std::initializer_list<const char*> names) {
    std::vector<std::string> columns;
    for (const auto* name : names) columns.push_back(std::string(name) + " TEXT NN");
    return columns;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<std::pair<std::string, std::vector<std::string>>>& expectedTables() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"legacy_migration_runs",
         concat({{"id TEXT PK"},
                 requiredText({"tenant_id", "library_id", "source_fingerprint", "source_file_name"}),
                 {"source_size INTEGER NN"},
                 requiredText({"schema_fingerprint", "legacy_family", "engine_version"}),
                 {"status TEXT NN DEFAULT 'analyzed'"},
                 nullableText({"source_counts_json", "migrated_counts_json"}),
                 {"warning_count INTEGER NN DEFAULT 0", "error_count INTEGER NN DEFAULT 0"},
                 nullableText({"report_json", "started_by"}),
                 {"started_at TEXT NN"},
                 nullableText({"completed_at", "failed_at", "failure_reason"}),
                 requiredText({"created_at", "updated_at"}),
                 {"transfer_job_id TEXT"}})},
        {"legacy_migration_mappings",
         concat({{"id TEXT PK"},
                 requiredText({"migration_run_id", "tenant_id", "source_table", "source_key"}),
                 nullableText({"target_table", "target_id"}),
                 {"outcome TEXT NN"},
                 nullableText({"warning_code", "metadata_json"}),
                 {"created_at TEXT NN", "transfer_job_id TEXT"}})},
        {"legacy_migration_messages",
         concat({{"id TEXT PK"},
                 requiredText({"migration_run_id", "severity", "code"}),
                 nullableText({"source_table", "source_key"}),
                 {"message TEXT NN", "details_json TEXT", "created_at TEXT NN"}})},
        {"legacy_migration_source_records",
         concat({{"id TEXT PK"},
                 requiredText({"migration_run_id", "tenant_id", "source_table", "source_key", "record_json",
                               "created_at"})})},
        {"data_migration_runs",
         concat({{"id TEXT PK", "remote_job_id TEXT"},
                 requiredText({"tenant_id", "direction", "protocol_version", "source_instance_id"}),
                 {"destination_instance_id TEXT", "status TEXT NN DEFAULT 'draft'", "stage TEXT NN DEFAULT 'connect'",
                  "categories_json TEXT NN"},
                 nullableText({"library_mappings_json", "user_mappings_json", "manifest_checksum",
                               "resume_token_encrypted"}),
                 {"expected_records INTEGER NN DEFAULT 0", "expected_bytes INTEGER NN DEFAULT 0",
                  "processed_records INTEGER NN DEFAULT 0", "processed_bytes INTEGER NN DEFAULT 0",
                  "created_records INTEGER NN DEFAULT 0", "matched_records INTEGER NN DEFAULT 0",
                  "skipped_records INTEGER NN DEFAULT 0", "conflict_count INTEGER NN DEFAULT 0",
                  "failed_records INTEGER NN DEFAULT 0", "checkpoint_sequence INTEGER NN DEFAULT 0"},
                 nullableText({"summary_json", "failure_code", "failure_message", "started_at", "last_heartbeat_at",
                               "finished_at"}),
                 requiredText({"created_at", "updated_at"})})},
        {"data_migration_chunks",
         concat({{"id TEXT PK"},
                 requiredText({"migration_run_id", "table_name"}),
                 {"sequence INTEGER NN"},
                 nullableText({"cursor_value", "next_cursor_value"}),
                 {"record_count INTEGER NN DEFAULT 0", "byte_size INTEGER NN DEFAULT 0", "checksum TEXT NN",
                  "status TEXT NN DEFAULT 'pending'", "attempts INTEGER NN DEFAULT 0"},
                 nullableText({"payload_path", "failure_message", "processed_at"}),
                 requiredText({"created_at", "updated_at"})})},
        {"data_migration_mappings",
         concat({{"id TEXT PK"},
                 requiredText({"migration_run_id", "table_name", "source_key_hash"}),
                 nullableText({"destination_id", "payload_checksum"}),
                 requiredText({"resolution", "created_at", "updated_at"})})},
        {"data_migration_conflicts",
         concat({{"id TEXT PK"},
                 requiredText({"migration_run_id", "table_name"}),
                 {"source_key_hash TEXT", "code TEXT NN", "resolution TEXT NN DEFAULT 'skipped'", "safe_message TEXT NN",
                  "safe_context_json TEXT", "created_at TEXT NN"}})},
        {"migration_remap_runs",
         concat({{"id TEXT PK"},
                 requiredText({"tenant_id", "library_id", "actor_id", "legacy_run_id", "source_fingerprint",
                               "source_file_name", "idempotency_key", "status"}),
                 {"next_sequence INTEGER NN DEFAULT 0", "processed INTEGER NN DEFAULT 0", "total INTEGER NN DEFAULT 0"},
                 requiredText({"created_at", "updated_at"})})},
        {"migration_remap_sources",
         concat({{"id INTEGER PK", "run_id TEXT NN", "sequence INTEGER NN", "ordinal INTEGER NN"},
                 requiredText({"record_key", "record_json", "batch_hash"}),
                 {"processed INTEGER NN DEFAULT 0"}})},
        {"migration_remap_batches",
         {"run_id TEXT PK NN", "sequence INTEGER PK NN", "batch_hash TEXT NN", "final_batch INTEGER NN"}},
        {"migration_remap_aliases",
         {"run_id TEXT PK NN", "target_table TEXT PK NN", "lookup TEXT PK NN", "alias_hash TEXT PK NN",
          "source_table TEXT PK NN", "source_key TEXT PK NN", "target_id TEXT NN"}},
        {"migration_remap_proposals",
         concat({{"id TEXT PK"},
                 requiredText({"run_id", "source_table", "source_key", "target_table"}),
                 {"target_id TEXT"},
                 requiredText({"field", "current_json", "proposed_json"}),
                 nullableText({"baseline_json", "revision"}),
                 requiredText({"status", "risk"}),
                 {"selectable INTEGER NN DEFAULT 0"},
                 nullableText({"reason", "source_field"}),
                 requiredText({"created_at", "updated_at"})})},
        {"migration_remap_previews",
         concat({{"id TEXT PK"},
                 requiredText({"run_id", "actor_id", "confirmation_code", "snapshot_json", "expires_at"}),
                 nullableText({"applied_at", "request_id", "result_json"}),
                 {"created_at TEXT NN"}})},
        {"migration_remap_audit",
         concat({{"id TEXT PK"},
                 requiredText({"run_id", "proposal_id", "preview_id", "actor_id", "target_table", "target_id", "field",
                               "before_json", "after_json", "outcome", "created_at"})})},
        {"migration_remap_baselines",
         {"legacy_run_id TEXT PK NN", "target_table TEXT PK NN", "target_id TEXT PK NN", "field TEXT PK NN",
          "value_json TEXT NN", "updated_at TEXT NN"}},
    };
    return tables;
}

const std::vector<std::pair<std::string, std::string>> kIndexes = {
    {"legacy_migration_source_unique", "UNIQUE legacy_migration_runs(tenant_id, source_fingerprint)"},
    {"legacy_migration_runs_status", "legacy_migration_runs(tenant_id, library_id, status, started_at)"},
    {"legacy_migration_mapping_unique",
     "UNIQUE legacy_migration_mappings(migration_run_id, source_table, source_key, target_table)"},
    {"legacy_migration_mapping_target", "legacy_migration_mappings(tenant_id, target_table, target_id)"},
    {"legacy_migration_messages_run", "legacy_migration_messages(migration_run_id, severity, code)"},
    {"legacy_migration_source_record_unique",
     "UNIQUE legacy_migration_source_records(migration_run_id, source_table, source_key)"},
    {"data_migration_runs_remote_job_unique", "UNIQUE data_migration_runs(remote_job_id)"},
    {"data_migration_runs_tenant_status", "data_migration_runs(tenant_id, status, created_at)"},
    {"data_migration_chunks_sequence_unique", "UNIQUE data_migration_chunks(migration_run_id, table_name, sequence)"},
    {"data_migration_mapping_unique",
     "UNIQUE data_migration_mappings(migration_run_id, table_name, source_key_hash)"},
    {"data_migration_conflicts_run", "data_migration_conflicts(migration_run_id, code, created_at)"},
    {"migration_remap_run_scope", "migration_remap_runs(tenant_id, library_id, created_at)"},
    {"migration_remap_alias_lookup", "migration_remap_aliases(run_id, target_table, lookup, alias_hash)"},
    {"migration_remap_source_cursor", "migration_remap_sources(run_id, processed, id)"},
    {"migration_remap_audit_page", "migration_remap_audit(run_id, created_at, id)"},
};

TEST(DataTransferMigrations, AreRegisteredWithTheirIdsAndDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kLegacySupport, "Add traceable and idempotent legacy migration support"},
        {kLegacySourceRecords, "Preserve sanitized unsupported legacy records for support review"},
        {kDataMigrationSupport, "Add resumable cloud and standalone migration checkpoints"},
        {kRemap, "Add selective migration remap proposals and audit"},
    };
    for (const auto& [id, description] : expected) {
        EXPECT_EQ(registered(id)->description(), description) << id;
    }
}

TEST(DataTransferMigrations, NewDatabaseGetsEveryTableIndexAndTheTransferJobLinks) {
    auto db = migratedThrough(kRemap);
    for (const auto& [table, columns] : expectedTables()) {
        EXPECT_EQ(columnsOf(db, table), joined(columns)) << table;
    }
    for (const auto& [index, shape] : kIndexes) {
        EXPECT_EQ(indexOf(db, index), shape) << index;
    }
}

TEST(DataTransferMigrations, RemapStepRerunOnTheOpenDatabaseChangesNothing) {
    auto db = migratedThrough(kRemap);
    ASSERT_TRUE(tryInsert(db, "migration_remap_runs", {{"idempotency_key", "k1"}}));
    const auto before = schemaSnapshot(db);

    ASSERT_FALSE(db.inTransaction());
    ensureMigrationRemapTables(db);
    ensureMigrationRemapTables(db);

    EXPECT_EQ(schemaSnapshot(db), before);
    EXPECT_EQ(db.queryValue("SELECT idempotency_key FROM migration_remap_runs")->toJson(), "k1");
}

TEST(DataTransferMigrations, RemapStepPassesOverMissingLegacyTables) {
    auto db = sqlite::Connection::openInMemory();
    ensureMigrationRemapTables(db);
    EXPECT_FALSE(db.tableExists("legacy_migration_runs"));
    EXPECT_FALSE(db.tableExists("legacy_migration_mappings"));
    EXPECT_TRUE(db.tableExists("migration_remap_baselines"));
}

// A store of an earlier build kept two finding indexes that every finding written paid for and no
// read needs: they go, the findings stay, and a new store never makes them.
TEST(DataTransferMigrations, FindingIndexesNoReadNeedsAreDropped) {
    constexpr const char* kWriteIndexes = "2026_12_30_000700_remap_proposal_write_indexes";
    auto db = migratedThrough(kRemap);
    const std::vector<std::string> dropped = {"migration_remap_proposal_page", "migration_remap_proposal_field"};
    for (const auto& name : dropped) EXPECT_EQ(indexOf(db, name), "") << name;
    db.execute("CREATE INDEX migration_remap_proposal_page ON migration_remap_proposals (run_id, status, id)");
    db.execute("CREATE INDEX migration_remap_proposal_field ON migration_remap_proposals "
               "(run_id, target_table, target_id, field)");
    ASSERT_TRUE(tryInsert(db, "migration_remap_proposals", {{"id", "p-1"}, {"run_id", "run-1"}}));

    runMigration(db, kWriteIndexes);

    for (const auto& name : dropped) EXPECT_EQ(indexOf(db, name), "") << name;
    EXPECT_EQ(db.queryValue("SELECT id FROM migration_remap_proposals")->toJson(), "p-1");
    runMigration(db, kWriteIndexes);
}

// The findings' id already hashes the run, source, target and field the table's UNIQUE constraint
// named: a store of an earlier build loses that constraint's index with every finding kept whole,
// the id still refuses a finding written twice, and a second run changes nothing.
TEST(DataTransferMigrations, FindingsAreKeptUniqueByTheirIdAlone) {
    constexpr const char* kKeyOnly = "2026_12_30_000800_remap_proposal_key_only";
    const auto constraintIndexes = [](sqlite::Connection& db) {
        return valuesOf(db, "SELECT name FROM pragma_index_list('migration_remap_proposals') WHERE origin = 'u'");
    };
    auto db = migratedThrough("2026_12_30_000700_remap_proposal_write_indexes");
    ASSERT_EQ(constraintIndexes(db).size(), 1U);
    ASSERT_TRUE(tryInsert(db, "migration_remap_proposals",
                          {{"id", "p-1"}, {"run_id", "run-1"}, {"target_id", "m1"}, {"field", "name"},
                           {"baseline_json", "{\"present\":true}"}, {"selectable", 1}, {"source_field", "brrName"}}));
    ASSERT_TRUE(tryInsert(db, "migration_remap_proposals", {{"id", "p-2"}, {"run_id", "run-1"}, {"target_id", nullptr}}));
    const std::string before = columnsOf(db, "migration_remap_proposals");
    const auto rows = [](sqlite::Connection& db) {
        return valuesOf(db, "SELECT json_array(id, run_id, target_id, field, baseline_json, selectable, source_field) "
                            "FROM migration_remap_proposals ORDER BY id");
    };
    const auto kept = rows(db);

    runMigration(db, kKeyOnly);

    EXPECT_TRUE(constraintIndexes(db).empty());
    EXPECT_EQ(columnsOf(db, "migration_remap_proposals"), before);
    EXPECT_EQ(rows(db), kept);
    EXPECT_FALSE(tryInsert(db, "migration_remap_proposals", {{"id", "p-1"}, {"run_id", "run-2"}}));
    runMigration(db, kKeyOnly);
    EXPECT_EQ(rows(db), kept);
}

// A database of an earlier build whose legacy tables already hold rows: the tables are kept, the
// rows survive, and the link column arrives empty.
TEST(DataTransferMigrations, OlderLegacyRowsSurviveAndGainAnEmptyTransferJob) {
    auto db = baseline();
    runMigration(db, kLegacySupport);
    ASSERT_TRUE(tryInsert(db, "legacy_migration_runs", {{"id", "run-1"}, {"source_fingerprint", "abc"}}));
    ASSERT_TRUE(tryInsert(db, "legacy_migration_mappings",
                          {{"migration_run_id", "run-1"}, {"source_key", "7"}, {"target_id", "member-7"}}));
    db.execute("DROP INDEX legacy_migration_runs_status");

    for (const char* id : {kLegacySupport, kLegacySourceRecords, kDataMigrationSupport, kRemap}) {
        runMigration(db, id);
    }

    EXPECT_EQ(indexOf(db, "legacy_migration_runs_status"),
              "legacy_migration_runs(tenant_id, library_id, status, started_at)");
    const auto run = db.queryOne("SELECT source_fingerprint, transfer_job_id FROM legacy_migration_runs");
    ASSERT_TRUE(run);
    EXPECT_EQ((*run)["source_fingerprint"], "abc");
    EXPECT_TRUE((*run)["transfer_job_id"].is_null());
    const auto mapping = db.queryOne("SELECT target_id, transfer_job_id FROM legacy_migration_mappings");
    ASSERT_TRUE(mapping);
    EXPECT_EQ((*mapping)["target_id"], "member-7");
    EXPECT_TRUE((*mapping)["transfer_job_id"].is_null());
}

TEST(DataTransferMigrations, UniqueConstraintsTreatNullsAsDistinct) {
    const std::vector<ConstraintCase> cases = {
        {"one source file twice in an organization", "legacy_migration_runs",
         {{"tenant_id", "t1"}, {"source_fingerprint", "f"}}, {{"tenant_id", "t1"}, {"source_fingerprint", "f"}},
         false},
        {"one source file in two organizations", "legacy_migration_runs",
         {{"tenant_id", "t1"}, {"source_fingerprint", "f"}}, {{"tenant_id", "t2"}, {"source_fingerprint", "f"}}, true},
        {"mappings without target table", "legacy_migration_mappings",
         {{"source_key", "1"}, {"target_table", nullptr}}, {{"source_key", "1"}, {"target_table", nullptr}}, true},
        {"mapping to one target table twice", "legacy_migration_mappings",
         {{"source_key", "1"}, {"target_table", "members"}}, {{"source_key", "1"}, {"target_table", "members"}},
         false},
        {"source record kept twice", "legacy_migration_source_records",
         {{"source_key", "1"}}, {{"source_key", "1"}}, false},
        {"transfer runs without remote job", "data_migration_runs",
         {{"remote_job_id", nullptr}}, {{"remote_job_id", nullptr}}, true},
        {"transfer runs of one remote job", "data_migration_runs",
         {{"remote_job_id", "job-1"}}, {{"remote_job_id", "job-1"}}, false},
        {"chunk sequence twice", "data_migration_chunks",
         {{"table_name", "members"}, {"sequence", 1}}, {{"table_name", "members"}, {"sequence", 1}}, false},
        {"key mapping twice", "data_migration_mappings",
         {{"source_key_hash", "h"}}, {{"source_key_hash", "h"}}, false},
        {"remap run key twice", "migration_remap_runs",
         {{"idempotency_key", "k"}}, {{"idempotency_key", "k"}}, false},
        {"remap record key twice", "migration_remap_sources",
         {{"ordinal", 1}, {"record_key", "r"}}, {{"ordinal", 2}, {"record_key", "r"}}, false},
        {"remap position twice", "migration_remap_sources",
         {{"ordinal", 1}, {"record_key", "r1"}}, {{"ordinal", 1}, {"record_key", "r2"}}, false},
        {"remap batch twice", "migration_remap_batches", {{"sequence", 1}}, {{"sequence", 1}}, false},
        {"proposals without target", "migration_remap_proposals",
         {{"target_id", nullptr}, {"field", "name"}}, {{"target_id", nullptr}, {"field", "name"}}, true},
        {"proposal for one target field twice", "migration_remap_proposals",
         {{"target_id", "m1"}, {"field", "name"}}, {{"target_id", "m1"}, {"field", "name"}}, false},
        {"previews without request", "migration_remap_previews",
         {{"request_id", nullptr}}, {{"request_id", nullptr}}, true},
        {"previews of one request", "migration_remap_previews",
         {{"request_id", "q1"}}, {{"request_id", "q1"}}, false},
        {"one proposal applied twice by a preview", "migration_remap_audit",
         {{"preview_id", "p"}, {"proposal_id", "x"}}, {{"preview_id", "p"}, {"proposal_id", "x"}}, false},
        {"baseline twice", "migration_remap_baselines", {}, {}, false},
    };
    for (const auto& c : cases) {
        auto db = migratedThrough(kRemap);
        ASSERT_TRUE(tryInsert(db, c.table, c.first)) << c.name;
        EXPECT_EQ(tryInsert(db, c.table, c.second), c.secondAccepted) << c.name;
    }
}

TEST(DataTransferMigrations, DeletingATransferRunRemovesItsCheckpoints) {
    auto db = migratedThrough(kRemap);
    db.execute("PRAGMA foreign_keys = ON");
    for (const char* run : {"run-1", "run-2"}) {
        ASSERT_TRUE(tryInsert(db, "data_migration_runs", {{"id", run}}));
        ASSERT_TRUE(tryInsert(db, "data_migration_chunks", {{"migration_run_id", run}}));
        ASSERT_TRUE(tryInsert(db, "data_migration_mappings", {{"migration_run_id", run}}));
        ASSERT_TRUE(tryInsert(db, "data_migration_conflicts", {{"migration_run_id", run}}));
    }
    EXPECT_FALSE(tryInsert(db, "data_migration_chunks", {{"migration_run_id", "missing"}}));

    db.execute("DELETE FROM data_migration_runs WHERE id = 'run-1'");
    for (const char* table : {"data_migration_chunks", "data_migration_mappings", "data_migration_conflicts"}) {
        EXPECT_EQ(db.queryValue(std::string("SELECT group_concat(migration_run_id) FROM ") + table)->toJson(),
                  "run-2")
            << table;
    }
}

TEST(DataTransferMigrations, RemapSourceIdsAreNeverReused) {
    auto db = migratedThrough(kRemap);
    for (int ordinal = 1; ordinal <= 2; ++ordinal) {
        ASSERT_TRUE(tryInsert(db, "migration_remap_sources",
                              {{"ordinal", ordinal}, {"record_key", "r" + std::to_string(ordinal)}}));
    }
    db.execute("DELETE FROM migration_remap_sources WHERE id = 2");
    ASSERT_TRUE(tryInsert(db, "migration_remap_sources", {{"ordinal", 3}, {"record_key", "r3"}}));
    EXPECT_EQ(db.queryValue("SELECT MAX(id) FROM migration_remap_sources")->toJson(), 3);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations

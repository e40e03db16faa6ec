#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/query_plan_check.h"
#include "schema_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string word; in >> word;) out.insert(word);
    return out;
}

const std::set<std::string> kTables = words(
    "catalogs catalog_publications catalog_contributors catalog_classifications tenant_catalogs library_catalogs "
    "copies copy_identifiers copy_events copy_relations circulation_transactions circulation_events "
    "circulation_borrowing_rules copy_batches library_catalog_copy_summary copy_search_index collection_import_jobs "
    "collection_import_job_items collection_import_job_item_payloads catalog_identifier_sequences catalog_contribution_suggestions "
    "collection_marc_sources library_locations");

const std::set<std::string> kIndexes = words(
    "idx_catalog_classifications_catalog_scheme "
    "idx_catalog_contribution_payload_unique idx_catalog_contribution_status_lookup "
    "idx_catalog_contribution_suggestions_isbn10 idx_catalog_contribution_suggestions_isbn13 "
    "idx_catalog_contribution_suggestions_status idx_catalog_contribution_suggestions_unique "
    "idx_catalog_contribution_tenant_status_lookup idx_catalog_contributors_catalog_role_order "
    "idx_catalog_identifier_sequence_library_lookup "
    "idx_catalog_identifier_sequence_unique idx_catalog_publications_catalog_date "
    "idx_catalogs_title_lookup idx_circulation_borrowing_rules_library_status_priority "
    "idx_circulation_borrowing_rules_tenant_status_priority idx_circulation_events_copy_timeline "
    "idx_circulation_events_legacy_key idx_circulation_events_library_timeline "
    "idx_circulation_events_member_timeline idx_circulation_events_root_timeline "
    "idx_circulation_events_transaction_type idx_circulation_events_uuid "
    "idx_circulation_transactions_active_copy_unique idx_circulation_transactions_copy_status_lookup "
    "idx_circulation_transactions_copy_uuid_status_lookup idx_circulation_transactions_due_lookup "
    "idx_circulation_transactions_library_catalog_active_lookup "
    "idx_circulation_transactions_member_status_lookup idx_circulation_transactions_opened_lookup "
    "idx_circulation_transactions_tenant_copy_active_lookup "
    "idx_circulation_transactions_tenant_library_catalog_active_lookup "
    "idx_circulation_transactions_tenant_member_opened_lookup idx_circulation_transactions_uuid "
    "idx_collection_import_items_job_row_lookup idx_collection_import_items_job_status_lookup "
    "idx_collection_import_items_processing_lookup idx_collection_import_jobs_created_lookup "
    "idx_collection_import_jobs_idempotency_unique idx_collection_import_jobs_status_lookup "
    "idx_copies_library_accession idx_copies_library_barcode "
    "idx_copies_library_catalog_active_lookup idx_copies_library_qr idx_copies_library_rfid "
    "idx_copies_tenant_library_active_lookup "
    "idx_copies_library_accession_number_key idx_copies_library_barcode_key idx_copies_library_qr_code_key "
    "idx_copies_library_rfid_uid_key idx_copy_batches_library_lookup "
    "idx_copy_events_copy_timeline idx_copy_events_copy_uuid_timeline "
    "idx_copy_events_library_timeline "
    "idx_copy_identifier_catalog_current_lookup "
    "idx_copy_identifier_copy_current_active_lookup "
    "idx_copy_identifier_current_unique "
    "idx_copy_identifier_value_current_active_lookup "
    "idx_copy_relations_active_unique idx_copy_relations_child_lookup "
    "idx_copy_relations_child_uuid_lookup idx_copy_relations_created_actor_timeline "
    "idx_copy_relations_library_type_lookup idx_copy_relations_pair_lookup "
    "idx_copy_relations_parent_lookup idx_copy_relations_parent_uuid_lookup "
    "idx_copy_relations_tenant_child_active_lookup idx_copy_relations_tenant_library_pair_active_lookup "
    "idx_copy_relations_tenant_parent_active_lookup idx_copy_relations_updated_actor_timeline "
    "idx_copy_relations_uuid idx_library_catalog_library_deleted_lookup "
    "idx_library_catalog_tenant_catalog_lookup "
    "idx_library_catalog_unique_catalog idx_library_catalog_unique_tenant_catalog "
    "idx_tenant_catalogs_active_lookup idx_tenant_catalogs_catalog_lookup "
    "idx_tenant_catalogs_unique_catalog ");

const std::set<std::string> kUniqueIndexes = words(
    "idx_tenant_catalogs_unique_catalog "
    "idx_library_catalog_unique_catalog idx_library_catalog_unique_tenant_catalog "
    "idx_copy_identifier_current_unique idx_copy_relations_uuid idx_copy_relations_active_unique "
    "idx_catalog_identifier_sequence_unique idx_catalog_contribution_suggestions_unique "
    "idx_catalog_contribution_payload_unique idx_circulation_transactions_uuid "
    "idx_circulation_transactions_active_copy_unique idx_circulation_events_uuid idx_circulation_events_legacy_key "
    "idx_collection_import_jobs_idempotency_unique");

bool isDdl(const std::string& sql) {
    std::string head = sql.substr(0, sql.find_first_of(" \n"));
    std::transform(head.begin(), head.end(), head.begin(), ::toupper);
    return head == "CREATE" || head == "ALTER" || head == "DROP";
}

// A gate that a hook waits on, so that a run can be held open while other callers arrive.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void enterAndWait() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// --- Tables, indexes and the quick path ---------------------------------------------------------

TEST_F(CollectionSchemaTest, FreshDatabaseGainsEveryTableIndexAndMigrationArtefact) {
    ASSERT_FALSE(row("SELECT 1 FROM sqlite_master WHERE name = 'copies'").has_value());
    ensure();

    const auto tables = masterNames("table");
    for (const auto& table : kTables) EXPECT_TRUE(tables.contains(table)) << table;
    const auto indexes = masterNames("index");
    for (const auto& index : kIndexes) EXPECT_TRUE(indexes.contains(index)) << index;
    EXPECT_FALSE(indexes.contains("idx_copy_relations_unique_pair"));

    // Indexes that were the leading columns of another, or that no read uses, are gone, and their
    // lookups are still served by an index.
    for (const char* gone : {"idx_copy_identifier_current_lookup", "idx_copy_identifier_value_lookup",
                             "idx_copy_identifier_library_type_lookup", "idx_tenant_catalogs_material_lookup",
                             "idx_catalog_contributors_name", "idx_catalog_classifications_scheme_value"}) {
        EXPECT_FALSE(indexes.contains(gone)) << gone;
    }
    for (const std::string lookup :
         {"SELECT id FROM copy_identifiers WHERE copy_id = 'c' AND identifier_type = 'barcode' AND is_current = 1",
          "SELECT id FROM copy_identifiers WHERE tenant_id = 't' AND library_id = 'l' AND identifier_type = 'barcode' "
          "AND normalized_value = 'b1' AND is_current = 1",
          "SELECT COUNT(*) FROM copy_identifiers WHERE tenant_id = 't' AND library_id = 'l' AND "
          "identifier_type = 'accession'",
          "SELECT id FROM tenant_catalogs WHERE tenant_id = 't' AND material_type_key = 'book'",
          "SELECT id FROM catalogs WHERE catalog_uuid = 'u'", "SELECT id FROM tenant_catalogs WHERE tenant_catalog_uuid = 'u'",
          "SELECT id FROM copy_batches WHERE copy_batch_uuid = 'u'"}) {
        std::string plan;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + lookup)) plan += step.value("detail", std::string()) + "\n";
        EXPECT_NE(plan.find("INDEX"), std::string::npos) << lookup << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN copy_identifiers\n"), std::string::npos) << lookup << "\n" << plan;
    }

    std::set<std::string> unique;
    for (const auto& r : rows("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx\\_%' ESCAPE '\\' "
                              "AND sql LIKE 'CREATE UNIQUE INDEX%'")) {
        const auto name = r["name"].get<std::string>();
        if (kIndexes.contains(name)) unique.insert(name);
    }
    EXPECT_EQ(unique, kUniqueIndexes);

    // The four catalogue migrations ran after the run.
    const auto triggers = masterNames("trigger");
    for (const char* trigger : {"collection_department_0", "collection_department_1", "collection_department_tenant",
                                "tenant_catalogs_category_insert", "library_catalogs_category_update",
                                "collection_category_inherit", "managed_shelf_location_insert",
                                "managed_shelf_location_update"}) {
        EXPECT_TRUE(triggers.contains(trigger)) << trigger;
    }
    EXPECT_TRUE(indexes.contains("copies_location_code_lookup"));
    store().withConnection([](sqlite::Connection& db) {
        const auto columns = db.columnNames("library_catalogs");
        EXPECT_NE(std::find(columns.begin(), columns.end(), "reporting_department"), columns.end());
        EXPECT_NE(std::find(columns.begin(), columns.end(), "recorded_category"), columns.end());
    });
    EXPECT_TRUE(schema().tablesReady());
}

// Every lookup of the copy event log, the copy batches and the copy identifiers that the stores
// run (as they run it, with values in place of their parameters) still searches an index once the
// indexes that none of them used are gone: none reads the whole table.
TEST_F(CollectionSchemaTest, CopyLogLookupsEachSearchAKeptIndex) {
    ensure();
    const auto indexes = masterNames("index");
    for (const char* gone : {"idx_copy_events_batch_lookup", "idx_copy_events_tenant_copy_timeline",
                             "idx_copy_events_circulation_lookup", "idx_copy_events_relation_uuid_lookup",
                             "idx_copy_events_library_catalog_type_lookup", "idx_copy_batches_status_created_lookup",
                             "idx_copy_batches_actor_updated_lookup", "idx_copy_identifier_batch_timeline",
                             "idx_copy_identifier_copy_timeline", "idx_copy_identifier_copy_uuid_timeline"}) {
        EXPECT_FALSE(indexes.contains(gone)) << gone;
    }
    const struct {
        const char* table;
        const char* sql;
        // The walk of a partial index holding only the rows the statement fills, where it takes one.
        const char* filling = nullptr;
    } lookups[] = {
        // a copy's newest loss or damage report, its newest event (by id, then by uuid), whether it
        // has its created event, and its history
        {"ce", "SELECT ce.id FROM copy_events ce WHERE ce.copy_id = 'c' AND ce.event_type IN ('marked_lost', "
               "'marked_damaged', 'marked_missing', 'status_changed') ORDER BY ce.performed_at DESC LIMIT 1"},
        {"copy_events", "SELECT event_type FROM copy_events WHERE copy_id = 'c' ORDER BY performed_at DESC LIMIT 1"},
        {"copy_events", "SELECT event_type FROM copy_events WHERE copy_uuid = 'u' AND copy_id IS NOT 'c' "
                        "ORDER BY performed_at DESC LIMIT 1"},
        {"copy_events", "SELECT 1 FROM copy_events WHERE copy_id = 'c' AND event_type = 'created' LIMIT 1"},
        {"copy_events", "SELECT * FROM copy_events WHERE tenant_id = 't' AND rowid IN (SELECT rowid FROM copy_events "
                        "WHERE copy_id = 'c' UNION SELECT rowid FROM copy_events WHERE copy_uuid = 'u') "
                        "ORDER BY performed_at DESC, created_at DESC LIMIT 50"},
        // a library's events cleared, an organization's or a library's sent, uuids filled
        {"copy_events", "DELETE FROM copy_events WHERE tenant_id = 't' AND library_id = 'l'"},
        {"copy_events", "SELECT rowid AS scoped FROM copy_events WHERE tenant_id = 't'"},
        {"copy_events", "SELECT rowid AS scoped FROM copy_events WHERE tenant_id = 't' AND library_id = 'l'"},
        {"copy_events", "UPDATE copy_events SET copy_uuid = copy_id WHERE copy_uuid IS NULL OR copy_uuid = ''"},
        // an organization's batches found, moved and sent
        {"copy_batches", "SELECT 1 FROM copy_batches WHERE tenant_id = 't' LIMIT 1"},
        {"copy_batches", "UPDATE copy_batches SET tenant_id = 'n', updated_at = 'x' WHERE tenant_id = 't'"},
        {"copy_batches", "SELECT rowid AS scoped FROM copy_batches WHERE tenant_id = 't' AND library_id = 'l'"},
        {"copy_batches", "SELECT * FROM copy_batches WHERE copy_batch_uuid = 'u'"},
        // a copy's current identifiers, a library's cleared, uuids filled
        {"copy_identifiers", "SELECT id FROM copy_identifiers WHERE copy_id = 'c' AND is_current = 1 "
                             "AND removed_at IS NULL"},
        {"copy_identifiers", "SELECT id, value FROM copy_identifiers WHERE copy_id = 'c' AND identifier_type = 'barcode' "
                             "AND is_current = 1 ORDER BY rowid"},
        {"copy_identifiers", "DELETE FROM copy_identifiers WHERE tenant_id = 't' AND library_id = 'l'"},
        {"copy_identifiers", "SELECT rowid AS scoped FROM copy_identifiers WHERE tenant_id = 't'"},
        {"copy_identifiers", "UPDATE copy_identifiers SET copy_uuid = copy_id WHERE copy_uuid IS NULL OR copy_uuid = ''",
         "SCAN copy_identifiers USING INDEX idx_copy_identifier_uuid_missing\n"},
    };
    for (const auto& lookup : lookups) {
        std::string plan;
        for (const auto& step : rows(std::string("EXPLAIN QUERY PLAN ") + lookup.sql)) {
            plan += step.value("detail", std::string()) + "\n";
        }
        if (lookup.filling != nullptr) {
            EXPECT_EQ(plan, lookup.filling) << lookup.sql;
            continue;
        }
        EXPECT_NE(plan.find("INDEX"), std::string::npos) << lookup.sql << "\n" << plan;
        EXPECT_EQ(plan.find(std::string("SCAN ") + lookup.table + "\n"), std::string::npos) << lookup.sql << "\n" << plan;
        EXPECT_EQ(plan.find(std::string("SCAN ") + lookup.table + " USING"), std::string::npos) << lookup.sql << "\n" << plan;
    }
}

// The loans' reads that went through the indexes now gone, planned as over a large library (one
// organization and library, a copy's or member's loans a handful): each still narrows by the copy
// or the member through a kept index, and none reads the whole table.
TEST_F(CollectionSchemaTest, LoanLookupsOfTheDroppedIndexesNarrowThroughKeptOnes) {
    ensure();
    const auto indexes = masterNames("index");
    for (const char* gone : {"idx_circulation_transactions_library_status_lookup",
                             "idx_circulation_transactions_copy_uuid_active_lookup",
                             "idx_circulation_transactions_tenant_copy_uuid_active_lookup",
                             "idx_circulation_transactions_tenant_active_copy_key_lookup",
                             "idx_circulation_transactions_tenant_member_status_lookup",
                             "idx_circulation_transactions_created_actor_timeline",
                             "idx_circulation_transactions_updated_actor_timeline"}) {
        EXPECT_FALSE(indexes.contains(gone)) << gone;
    }
    planAsAtScale(store(), {{"circulation_transactions",
                             220000,
                             {{"tenant_id", 220000}, {"library_id", 220000}, {"status", 180000},
                              {"transaction_type", 200000}, {"closed_at", 110000}, {"library_catalog_id", 11},
                              {"member_id", 2}, {"copy_id", 3}, {"copy_uuid", 3}, {"created_by", 220000},
                              {"updated_by", 220000}}}});
    const struct {
        const char* sql;
        const char* narrowedBy;
    } lookups[] = {
        // whether a copy is out, by its uuid; the copy uuids filled
        {"SELECT 1 FROM circulation_transactions WHERE tenant_id = 't' AND library_id = 'l' AND copy_uuid = 'u' "
         "AND closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal') LIMIT 1",
         "copy_uuid=?"},
        {"UPDATE circulation_transactions SET copy_uuid = COALESCE((SELECT NULLIF(c.copy_uuid, '') FROM copies c "
         "WHERE c.id = circulation_transactions.copy_id), copy_id) WHERE copy_uuid IS NULL OR copy_uuid = ''",
         "copy_uuid=?"},
        // the open loans and reservations of a page of members, and the members among them with loans
        {"SELECT ct.id FROM circulation_transactions ct WHERE ct.tenant_id = 't' AND ct.member_id IN ('m1', 'm2') "
         "AND ct.closed_at IS NULL AND lower(ct.transaction_type) IN ('issue', 'renewal') ORDER BY ct.opened_at DESC",
         "member_id=?"},
        {"SELECT ct.id FROM circulation_transactions ct WHERE ct.tenant_id = 't' AND ct.member_id IN ('m1', 'm2') "
         "AND ct.closed_at IS NULL AND lower(ct.transaction_type) = 'reservation' AND lower(ct.status) IN "
         "('queued', 'ready_for_pickup', 'reserved') ORDER BY ct.opened_at",
         "member_id=?"},
        {"SELECT DISTINCT member_id FROM circulation_transactions WHERE member_id IN ('m1') AND COALESCE(closed_at, '') "
         "= '' AND LOWER(transaction_type) IN ('issue', 'renewal') AND LOWER(status) IN ('issued', 'renewed')",
         "member_id=?"},
    };
    for (const auto& lookup : lookups) {
        std::string plan;
        for (const auto& step : rows(std::string("EXPLAIN QUERY PLAN ") + lookup.sql)) {
            plan += step.value("detail", std::string()) + "\n";
        }
        EXPECT_NE(plan.find(lookup.narrowedBy), std::string::npos) << lookup.sql << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN circulation_transactions"), std::string::npos) << lookup.sql << "\n" << plan;
        EXPECT_EQ(plan.find("SCAN ct"), std::string::npos) << lookup.sql << "\n" << plan;
    }
}

TEST_F(CollectionSchemaTest, SecondCallTakesTheQuickPathWithTwoReadsAndNoDdl) {
    ensure();
    StatementTrace trace(store());
    ensure();
    // The tables from the connection's names, read again once after the first call changed the
    // schema (the version, the names, the version), the columns from the schema the engine holds.
    EXPECT_EQ(trace.statements().size(), 3u);
    for (const auto& sql : trace.statements()) EXPECT_EQ(sql.find("pragma_table_info"), std::string::npos) << sql;
    StatementTrace again(store());
    ensure();
    EXPECT_EQ(again.statements().size(), 1u) << "the schema version alone";
    for (const auto& sql : trace.statements()) EXPECT_FALSE(isDdl(sql)) << sql;

    // A new process of the same build takes the earlier run's tables after a few reads: no
    // schema statement, no write, no repair or backfill.
    int backfills = 0;
    CollectionSchema::Hooks hooks;
    hooks.runBackfillsIfNeeded = [&](sqlite::Connection&) { ++backfills; };
    restartSameBuild();
    schema().setHooks(hooks);
    {
        StatementTrace next(store());
        ensure();
        EXPECT_LE(next.statements().size(), 8u);
        for (const auto& sql : next.statements()) {
            EXPECT_FALSE(isDdl(sql)) << sql;
            for (const char* write : {"INSERT", "UPDATE", "DELETE", "BEGIN"}) EXPECT_NE(sql.rfind(write, 0), 0u) << sql;
        }
    }
    EXPECT_EQ(backfills, 0);
    EXPECT_TRUE(schema().tablesReady());

    // A newer build (or a restored older file) runs the whole step again, which changes nothing.
    const auto before = rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    restart();
    schema().setHooks(hooks);
    ensure();
    EXPECT_EQ(backfills, 1);
    EXPECT_EQ(rows("SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
    // So does a migration applied since the last run.
    exec("INSERT INTO migrations (id, applied_at) VALUES ('2099_01_01_000001_later', 0)");
    restartSameBuild();
    schema().setHooks(hooks);
    ensure();
    EXPECT_EQ(backfills, 2);
}

TEST_F(CollectionSchemaTest, AnotherConnectionGetsTheTablesAsOneUnit) {
    auto other = sqlite::Connection::openInMemory();
    other.failureInjection().failStatementAfter = 100;
    EXPECT_THROW(schema().ensureTables(other), sqlite::SqliteError);
    EXPECT_FALSE(other.tableExists("catalogs"));
    schema().ensureTables(other);
    EXPECT_TRUE(other.tableExists("catalog_contribution_suggestions"));
    EXPECT_FALSE(other.inTransaction());
    EXPECT_FALSE(masterNames("table").contains("catalogs")) << "the store's database is untouched";
}

TEST_F(CollectionSchemaTest, NewRowsGetTheColumnDefaults) {
    ensure();
    exec("INSERT INTO library_catalogs (id, tenant_id, library_id, catalog_id) VALUES ('lc', 't', 'l', 'c')");
    exec("INSERT INTO copies (id, tenant_id, library_id, library_catalog_id) VALUES ('cp', 't', 'l', 'lc')");
    exec("INSERT INTO collection_import_jobs (id, tenant_id) VALUES ('job', 't')");
    exec("INSERT INTO catalog_identifier_sequences (id, tenant_id, scope_id, series_key) VALUES ('s', 't', 'l', 'k')");
    EXPECT_EQ(text("SELECT material_type_key FROM library_catalogs"), "book");
    EXPECT_EQ(text("SELECT status FROM copies"), "Available");
    const auto job = row("SELECT mode, dry_run, status, phase, expected_total, failed_count FROM collection_import_jobs");
    EXPECT_EQ(job->dump(),
              R"({"mode":"create","dry_run":0,"status":"draft","phase":"uploading","expected_total":null,"failed_count":0})");
    const auto sequence = row("SELECT scope, identifier_type, total_digits, last_number FROM catalog_identifier_sequences");
    EXPECT_EQ(sequence->dump(), R"({"scope":"library","identifier_type":"accession","total_digits":5,"last_number":0})");
    // Required columns hold.
    EXPECT_THROW(exec("INSERT INTO catalogs (id) VALUES ('no-title')"), sqlite::SqliteError);
}

// --- Older layouts --------------------------------------------------------------------------------

TEST_F(CollectionSchemaTest, OlderCopiesAreWidenedAndTheirLibraryFilledFromTheHolding) {
    exec("CREATE TABLE library_catalogs (id TEXT PRIMARY KEY, library_id TEXT, catalog_id TEXT)");
    exec("CREATE TABLE copies (id TEXT PRIMARY KEY, library_catalog_id TEXT, accession_number TEXT)");
    exec("CREATE UNIQUE INDEX idx_copies_library_accession ON copies(accession_number)");
    exec("INSERT INTO library_catalogs VALUES ('lc-a', 'lib-a', 'c1'), ('lc-blank', '  ', 'c2')");
    exec("INSERT INTO copies VALUES ('cp-1', 'lc-a', 'A1'), ('cp-2', 'lc-blank', 'A9'), ('cp-3', 'lc-gone', 'A2'), "
         "('cp-4', NULL, 'A3')");
    ensure();

    const auto copies = rows("SELECT id, copy_uuid, tenant_id, library_id, status FROM copies ORDER BY id");
    ASSERT_EQ(copies.size(), 4u);
    for (const auto& copy : copies) {
        EXPECT_EQ(copy["copy_uuid"], copy["id"]);
        EXPECT_EQ(copy["tenant_id"], "local-organization");
        EXPECT_EQ(copy["status"], "Available");
    }
    EXPECT_EQ(copies[0]["library_id"], "lib-a");
    EXPECT_TRUE(copies[1]["library_id"].is_null()) << "a blank holding library is not copied";
    EXPECT_TRUE(copies[2]["library_id"].is_null()) << "a missing holding leaves it empty";
    EXPECT_TRUE(copies[3]["library_id"].is_null());
    EXPECT_EQ(text("SELECT tenant_id FROM library_catalogs WHERE id = 'lc-a'"), "local-organization");
    EXPECT_EQ(text("SELECT library_catalog_uuid FROM library_catalogs WHERE id = 'lc-a'"), "lc-a");
    // The identifier index of the older layout lost its uniqueness.
    EXPECT_EQ(text("SELECT sql FROM sqlite_master WHERE name = 'idx_copies_library_accession'"),
              "CREATE INDEX idx_copies_library_accession ON copies(tenant_id, library_id, accession_number)");

    // The next process keeps the plain index as it is: not rebuilt, its statistics kept.
    exec("ANALYZE");
    const auto statistics = text("SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_copies_library_accession'");
    ASSERT_NE(statistics, "<null>");
    restart();
    ensure();
    EXPECT_EQ(text("SELECT stat FROM sqlite_stat1 WHERE idx = 'idx_copies_library_accession'"), statistics);
}

class CopyIdentifierRepairTest : public CollectionSchemaTest {
protected:
    CopyIdentifierRepairTest() {
        ensure();
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, deleted_at) VALUES "
             "('cp-1', 'u-1', 't', 'l', 'lc-1', NULL), ('cp-2', 'u-2', 't', 'l', 'lc-1', NULL), "
             "('cp-del', 'u-del', 't', 'l', 'lc-1', '2026-01-01T00:00:00.000Z')");
    }
    void identifier(const std::string& id, const std::string& copy, const std::string& value, int current,
                    const sqlite::Value& key, const sqlite::Value& reason = nullptr,
                    const sqlite::Value& removedAt = nullptr) {
        exec("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, identifier_type, value, "
             "normalized_value, current_lookup_key, is_current, reason, removed_at) VALUES (?, ?, 't', 'l', "
             "'accession', ?, ?, ?, ?, ?, ?)",
             {id, copy, value, value, key, current, reason, removedAt});
    }
    sqlite::Row identifierRow(const std::string& id) {
        return *row("SELECT is_current, current_lookup_key, reason, removed_at IS NOT NULL AS removed, copy_uuid, "
                    "library_catalog_id FROM copy_identifiers WHERE id = ?",
                    {id});
    }
};

TEST_F(CopyIdentifierRepairTest, DuplicatesAndStaleIdentifiersAreDemotedAndLinksFilled) {
    // Written before the unique index existed: drop it to lay out an older database.
    exec("DROP INDEX idx_copy_identifier_current_unique");
    identifier("id-a", "cp-1", "A1", 1, nullptr);
    identifier("id-b", "cp-2", "A1", 1, nullptr);
    identifier("id-c", "cp-2", "A2", 1, "A2");
    identifier("id-d", "cp-1", "A2", 1, "A2", "kept reason", "2025-01-01T00:00:00.000Z");
    identifier("id-e", "cp-del", "A3", 1, "A3");
    identifier("id-f", "cp-missing", "A4", 1, "A4");
    identifier("id-g", "cp-1", "A5", 0, "A5");
    restart();
    ensure();

    EXPECT_EQ(identifierRow("id-a").dump(),
              R"({"is_current":1,"current_lookup_key":"A1","reason":null,"removed":0,"copy_uuid":"u-1","library_catalog_id":"lc-1"})");
    EXPECT_EQ(identifierRow("id-b").dump(),
              R"({"is_current":0,"current_lookup_key":null,"reason":"duplicate_current_identifier","removed":1,"copy_uuid":"u-2","library_catalog_id":"lc-1"})");
    // id-d has removed_at: not current, so id-c keeps its key; id-d keeps its reason.
    EXPECT_EQ(identifierRow("id-c")["current_lookup_key"], "A2");
    EXPECT_EQ(identifierRow("id-d")["current_lookup_key"], nullptr);
    EXPECT_EQ(identifierRow("id-d")["reason"], "kept reason");
    EXPECT_EQ(text("SELECT removed_at FROM copy_identifiers WHERE id = 'id-d'"), "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(identifierRow("id-e").dump(),
              R"({"is_current":0,"current_lookup_key":null,"reason":"stale_copy_identifier_cleanup","removed":1,"copy_uuid":"u-del","library_catalog_id":"lc-1"})");
    const auto missing = identifierRow("id-f");
    EXPECT_EQ(missing["reason"], "stale_copy_identifier_cleanup");
    EXPECT_EQ(missing["copy_uuid"], "cp-missing") << "no copy row: the copy id stands in";
    EXPECT_TRUE(missing["library_catalog_id"].is_null());
    EXPECT_EQ(identifierRow("id-g")["current_lookup_key"], nullptr);
    EXPECT_TRUE(masterNames("index").contains("idx_copy_identifier_current_unique"));
}

TEST_F(CopyIdentifierRepairTest, AKeylessCurrentDuplicateDoesNotBreakALaterRun) {
    // With the unique index in place, a current row without a key can sit beside a keyed one;
    // giving it the key again would fail every later run.
    identifier("id-b", "cp-2", "A1", 1, "A1");
    identifier("id-a", "cp-1", "A1", 1, nullptr);
    restart();
    EXPECT_NO_THROW(ensure());
    EXPECT_EQ(identifierRow("id-a")["current_lookup_key"], "A1");
    EXPECT_EQ(identifierRow("id-b")["reason"], "duplicate_current_identifier");
    EXPECT_EQ(identifierRow("id-b")["is_current"], 0);
}

TEST_F(CollectionSchemaTest, RelationsGetOneActiveKeyAndDanglingOnesEnd) {
    ensure();
    exec("CREATE INDEX idx_copy_relations_unique_pair ON copy_relations(parent_copy_id)");
    exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, deleted_at) VALUES "
         "('p', 'pu', 't', 'l', 'lc', NULL), ('c', '', 't', 'l', 'lc', NULL), ('gone', 'gu', 't', 'l', 'lc', 'x')");
    const std::string insert =
        "INSERT INTO copy_relations (id, tenant_id, library_id, parent_copy_id, child_copy_id, relation_type, "
        "is_active, active_lookup_key, ended_at) VALUES ";
    exec(insert + "('r2', 't', NULL, 'p', 'c', 'replacement_for', 1, NULL, NULL), "
                  "('r1', 't', NULL, 'p', 'c', 'replacement_for', 1, '', NULL), "
                  "('r3', 't', 'l', 'p', 'gone', 'replacement_for', 1, 'k3', '2025-05-05'), "
                  "('r4', 't', 'l', 'p', 'missing', 'replacement_for', 0, NULL, NULL)");
    restart();
    ensure();

    const auto relations = rows(
        "SELECT id, copy_relation_uuid, parent_copy_uuid, child_copy_uuid, is_active, active_lookup_key, "
        "ended_at FROM copy_relations ORDER BY id");
    EXPECT_EQ(relations[0]["active_lookup_key"], "t::replacement_for:p:c");
    EXPECT_EQ(relations[0]["copy_relation_uuid"], "r1");
    EXPECT_EQ(relations[0]["parent_copy_uuid"], "pu");
    EXPECT_EQ(relations[0]["child_copy_uuid"], "c");
    EXPECT_TRUE(relations[1]["active_lookup_key"].is_null()) << "only the smallest id of the group is keyed";
    EXPECT_EQ(relations[1]["is_active"], 1);
    EXPECT_EQ(relations[2]["is_active"], 0) << "its child copy is deleted";
    EXPECT_TRUE(relations[2]["active_lookup_key"].is_null());
    EXPECT_EQ(relations[2]["ended_at"], "2025-05-05");
    EXPECT_EQ(relations[3]["child_copy_uuid"], "missing");
    EXPECT_FALSE(masterNames("index").contains("idx_copy_relations_unique_pair"));
    EXPECT_THROW(exec("INSERT INTO copy_relations (id, tenant_id, parent_copy_id, child_copy_id, relation_type, "
                      "active_lookup_key) VALUES ('r9', 't', 'p', 'c', 'replacement_for', 't::replacement_for:p:c')"),
                 sqlite::SqliteError);

    // A later run with the index in place and a keyless first row does not fail.
    exec("UPDATE copy_relations SET active_lookup_key = NULL WHERE id = 'r1'");
    exec("UPDATE copy_relations SET active_lookup_key = 't::replacement_for:p:c' WHERE id = 'r2'");
    restart();
    EXPECT_NO_THROW(ensure());
}

// --- The once-rule, shared runs and failures ------------------------------------------------------

TEST_F(CollectionSchemaTest, CallersDuringARunShareItAndItsErrorAndTheNextCallRunsAgain) {
    Gate gate;
    std::atomic<int> runs{0};
    std::atomic<bool> fail{true};
    CollectionSchema::Hooks hooks;
    hooks.runBackfillsIfNeeded = [&](sqlite::Connection&) {
        if (++runs == 1) gate.enterAndWait();
        if (fail) throw std::runtime_error("backfill failed");
    };
    schema().setHooks(hooks);

    std::string firstError, secondError;
    std::thread first([&] {
        try {
            schema().ensureTables();
        } catch (const std::exception& error) {
            firstError = error.what();
        }
    });
    gate.waitEntered();
    std::thread second([&] {
        try {
            schema().ensureTables();
        } catch (const std::exception& error) {
            secondError = error.what();
        }
    });
    while (schema().pendingWaiterCountForTesting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gate.release();
    first.join();
    second.join();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(firstError, "backfill failed");
    EXPECT_EQ(secondError, "backfill failed");
    EXPECT_FALSE(schema().tablesReady());

    fail = false;
    schema().ensureTables();
    EXPECT_EQ(runs, 2) << "a failed run is repeated by the next call";
    EXPECT_TRUE(schema().tablesReady());
    schema().ensureTables();
    EXPECT_EQ(runs, 2);
}

TEST_F(CollectionSchemaTest, AFailingStatementReachesTheCallerAndTheNextCallCompletesTheRun) {
    for (int n : {1, 40, 150, 230}) {
        restart();
        store().withConnection([n](sqlite::Connection& db) { db.failureInjection().failStatementAfter = n; });
        EXPECT_THROW(ensure(), sqlite::SqliteError) << n;
        store().withConnection([](sqlite::Connection& db) { db.failureInjection().failStatementAfter = 0; });
        EXPECT_FALSE(schema().tablesReady());
        // Begun on the bare database, the run is rolled back whole.
        EXPECT_FALSE(masterNames("table").contains("catalogs")) << n;
    }
    ensure();
    EXPECT_TRUE(schema().tablesReady());
    EXPECT_TRUE(masterNames("table").contains("catalog_contribution_suggestions"));
}

TEST_F(CollectionSchemaTest, InsideACallersTransactionTheRunRollsBackWithIt) {
    EXPECT_THROW(store().executeTransaction([&](sqlite::Connection& db) {
        schema().ensureTables(db);
        throw std::runtime_error("caller failed");
    }),
                 std::runtime_error);
    EXPECT_FALSE(masterNames("table").contains("copies"));
    EXPECT_FALSE(schema().tablesReady()) << "the run commits only with its caller";
    ensure();
    EXPECT_TRUE(masterNames("table").contains("copies"));
    EXPECT_TRUE(schema().tablesReady());
}

TEST_F(CollectionSchemaTest, ARolledBackFirstRunOnAnOlderLayoutLeavesLaterWritesWorking) {
    // An older layout: the read tables are there, a table of the write path is not.
    ensure();
    exec("DROP TABLE copy_batches");
    restart();
    EXPECT_THROW(store().executeTransaction([&](sqlite::Connection& db) {
        schema().ensureTables(db);
        throw std::runtime_error("caller failed");
    }),
                 std::runtime_error);
    EXPECT_FALSE(masterNames("table").contains("copy_batches"));

    ensure();
    EXPECT_TRUE(masterNames("table").contains("copy_batches"));
    EXPECT_NO_THROW(exec("INSERT INTO copy_batches (id, tenant_id, batch_type) VALUES ('b1', 'org', 'bulk_update')"));
}

TEST_F(CollectionSchemaTest, HooksRunInOrderAndAHookCallingBackIntoTheStepDoesNotWait) {
    std::vector<std::string> order;
    CollectionSchema::Hooks hooks;
    hooks.moveLibraryCatalogAcquisitionDefaults = [&](sqlite::Connection& db) {
        // Runs before the library_catalogs indexes exist.
        EXPECT_FALSE(db.queryValue("SELECT 1 FROM sqlite_master WHERE name = 'idx_library_catalog_unique_catalog'"));
        order.push_back("acquisition");
    };
    hooks.runBackfillsIfNeeded = [&](sqlite::Connection& db) {
        schema().ensureTables(db);
        schema().ensureTables();
        order.push_back("backfills");
    };
    hooks.repairOrphanedCatalogRows = [&](sqlite::Connection&) {
        // A nested transaction of the store inside the run becomes a savepoint.
        store().executeTransaction([](sqlite::Connection& db) { db.execute("UPDATE copies SET status = status"); });
        order.push_back("orphans");
    };
    hooks.repairStaleCopyRows = [&](sqlite::Connection& db) {
        schema().ensureTables(db);
        order.push_back("stale");
    };
    schema().setHooks(hooks);
    ensure();
    EXPECT_EQ(order, (std::vector<std::string>{"acquisition", "backfills", "orphans", "stale"}));
    EXPECT_TRUE(schema().staleCopyRowsRepaired());
}

TEST_F(CollectionSchemaTest, TheStaleCopyRepairRunsUntilItHasCompletedOnce) {
    int calls = 0;
    CollectionSchema::Hooks hooks;
    hooks.repairStaleCopyRows = [&](sqlite::Connection&) {
        if (++calls == 1) throw std::runtime_error("stale repair failed");
    };
    schema().setHooks(hooks);
    EXPECT_THROW(ensure(), std::runtime_error);
    EXPECT_FALSE(schema().staleCopyRowsRepaired());
    ensure();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(schema().staleCopyRowsRepaired());
    ensure();
    ensure();
    EXPECT_EQ(calls, 2);
}

TEST_F(CollectionSchemaTest, MissingReadTablesClearTheStateAndEveryCallRunsAgain) {
    int runs = 0;
    CollectionSchema::Hooks hooks;
    hooks.runBackfillsIfNeeded = [&](sqlite::Connection&) { ++runs; };
    schema().setHooks(hooks);
    ensure();
    ensure();
    EXPECT_EQ(runs, 1);

    exec("DROP TABLE copy_search_index");
    ensure();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(masterNames("table").contains("copy_search_index"));

    // Without the libraries table the read check never passes, so every call repeats the run.
    exec("ALTER TABLE libraries RENAME TO libraries_aside");
    ensure();
    ensure();
    EXPECT_EQ(runs, 4);
    EXPECT_FALSE(store().withConnection([](sqlite::Connection& db) { return CollectionSchema::readTablesExist(db); }));
    exec("ALTER TABLE libraries_aside RENAME TO libraries");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

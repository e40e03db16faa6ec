#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_migration_fixture.h"
#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/migrations/shelf_location_steps.h"
#include "core/database/sqlite/modules/library_locations/inventory_item_keys.h"
#include "support/fake_clock.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::catalogue_fixture;
using namespace shelvora::testing::schema_probe;

constexpr const char* kLibraryLocations = "2026_09_04_000001_library_locations";
constexpr const char* kInventorySessions = "2026_09_05_000001_inventory_sessions";
constexpr const char* kManagedShelfLocations = "2026_09_05_000010_managed_shelf_locations";
constexpr const char* kDataQuality = "2026_09_05_000018_data_quality_scans";
constexpr const char* kStockVerificationScope = "2026_10_30_000001_stock_verification_scope";
constexpr const char* kItemLocationKeys = "2026_12_20_000710_inventory_item_location_keys";
constexpr const char* kQualityFindingIndexes = "2026_12_20_001340_data_quality_finding_indexes";
constexpr const char* kQualityFindingKeys = "2026_12_20_001350_data_quality_finding_keys";
constexpr const char* kQualityEntryKeys = "2026_12_20_001360_data_quality_entry_keys";
constexpr const char* kQualityVisibleFindings = "2026_12_20_001370_data_quality_visible_findings";
constexpr const char* kQualityFindingKeyHashes = "2026_12_20_001380_data_quality_finding_key_hashes";

// "library: code" of every location, in a stable order.
std::vector<std::string> locations(sqlite::Connection& db) {
    std::vector<std::string> result;
    for (const auto& row : db.query("SELECT library_id, code FROM library_locations ORDER BY library_id, code COLLATE BINARY")) {
        result.push_back(row["library_id"].get<std::string>() + ": " + row["code"].get<std::string>());
    }
    return result;
}

using Strings = std::vector<std::string>;

TEST(ShelfInventoryMigrations, RegisteredWithTheirIdsAndDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kLibraryLocations, "Add library-scoped rack locations and images"},
        {kInventorySessions, "Add shelf stock verification sessions and discrepancies"},
        {kManagedShelfLocations, "Manage existing and newly entered shelf locations"},
        {kDataQuality, "Store scoped data quality scans and paginated evidence"},
        {kStockVerificationScope, "Multi-location stock checks and manual verification"},
        {kItemLocationKeys, "Index stock check items by shelf and list order"},
    };
    for (const auto& [id, description] : expected) {
        EXPECT_EQ(registered(id)->description(), description) << id;
    }
}

TEST(ShelfInventoryMigrations, NewDatabaseGetsTheTablesAndWaitsForCopiesBeforeManagingLocations) {
    auto db = migratedThrough(kStockVerificationScope);
    for (const char* table : {"library_locations", "inventory_sessions", "inventory_session_items", "data_quality_scans",
                              "data_quality_findings", "data_quality_finding_keys", "data_quality_entries"}) {
        EXPECT_TRUE(db.tableExists(table)) << table;
    }
    for (const char* index : {"library_location_code_unique", "library_location_scope", "inventory_sessions_scope_status",
                              "inventory_sessions_scope_started", "inventory_items_session_result",
                              "inventory_items_scope_copy", "inventory_items_session_copy_unique",
                              "inventory_items_location_result", "dq_scans_actor", "dq_findings_scan_page",
                              "dq_entries_page"}) {
        EXPECT_TRUE(exists(db, "index", index)) << index;
    }
    // No copies yet: the managed step left no trace.
    EXPECT_FALSE(exists(db, "index", "library_location_normalized_code"));
    EXPECT_FALSE(exists(db, "trigger", "managed_shelf_location_insert"));

    std::vector<std::string> sessionColumns;
    for (const auto& row : db.query("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info('inventory_sessions') "
                                    "WHERE name IN ('location_codes', 'in_circulation_count')")) {
        sessionColumns.push_back(row.dump());
    }
    EXPECT_EQ(sessionColumns,
              (Strings{R"({"name":"location_codes","type":"TEXT","notnull":0,"dflt_value":null})",
                       R"({"name":"in_circulation_count","type":"INTEGER","notnull":1,"dflt_value":"0"})"}));
    for (const char* column : {"expected_in_session", "verification_method", "verified_at", "title_snapshot",
                               "in_circulation"}) {
        EXPECT_TRUE(columnExists(db, "inventory_session_items", column)) << column;
    }
}

class ManagedShelfLocations : public ::testing::Test {
protected:
    void SetUp() override {
        runMigration(db, kLibraryLocations);
        db.execute(R"sql(
            INSERT INTO library_locations (id, tenant_id, library_id, code, created_at, updated_at)
                VALUES ('existing', 'org-1', 'lib-1', 'b2', 't', 't');
            INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, shelf_location, deleted_at) VALUES
                ('c1', 'org-1', 'lib-1', 'lc', 'A1', NULL),
                ('c2', 'org-1', 'lib-1', 'lc', ' a1 ', NULL),
                ('c3', 'org-1', 'lib-1', 'lc', 'A1', NULL),
                ('c4', 'org-1', 'lib-2', 'lc', 'a1', NULL),
                ('c5', 'org-1', 'lib-1', 'lc', ' B2', NULL),
                ('c6', 'org-1', 'lib-1', 'lc', 'Z9', '2026-01-01'),
                ('c7', 'org-1', 'lib-1', 'lc', '   ', NULL),
                ('c8', 'org-1', 'lib-1', 'lc', NULL, NULL);
        )sql");
        runMigration(db, kManagedShelfLocations, clock);
    }

    // 2031-03-04T03:26:07.089Z
    testing::FakeClock clock{std::chrono::system_clock::time_point(std::chrono::milliseconds(1930361167089))};
    sqlite::Connection db = olderCatalogueDatabase();
};

TEST_F(ManagedShelfLocations, StoredShelfTextsBecomeOneLocationPerLibraryWithoutRegardToCaseOrBlanks) {
    // ' a1 ' and 'A1' are one location; its code is the smallest trimmed spelling.
    EXPECT_EQ(locations(db), (Strings{"lib-1: A1", "lib-1: b2", "lib-2: a1"}));
    const auto made = db.queryOne("SELECT * FROM library_locations WHERE library_id = 'lib-1' AND code = 'A1'");
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)["tenant_id"], "org-1");
    EXPECT_TRUE(std::regex_match((*made)["id"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // Stamped by the store's clock.
    EXPECT_EQ((*made)["created_at"], "2031-03-04T03:26:07.089Z");
    EXPECT_EQ((*made)["created_at"], (*made)["updated_at"]);
    EXPECT_TRUE(exists(db, "index", "library_location_normalized_code"));
    EXPECT_TRUE(exists(db, "index", "copies_location_code_lookup"));
}

TEST_F(ManagedShelfLocations, NewAndChangedCopiesGetALocationWhenNoneMatches) {
    db.execute(R"sql(
        INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, shelf_location) VALUES
            ('n1', 'org-1', 'lib-1', 'lc', ' C3 '),
            ('n2', 'org-1', 'lib-1', 'lc', 'c3'),
            ('n3', 'org-1', 'lib-1', 'lc', 'B2 '),
            ('n4', 'org-2', 'lib-3', 'lc', '');
        INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, shelf_location, deleted_at)
            VALUES ('n5', 'org-1', 'lib-1', 'lc', 'D4', '2026-01-01');
    )sql");
    EXPECT_EQ(locations(db), (Strings{"lib-1: A1", "lib-1: C3", "lib-1: b2", "lib-2: a1"}));

    db.execute("UPDATE copies SET deleted_at = NULL WHERE id = 'c6'");  // restored
    db.execute("UPDATE copies SET shelf_location = 'E5' WHERE id = 'c7'");
    db.execute("UPDATE copies SET library_id = 'lib-2' WHERE id = 'c5'");
    db.execute("UPDATE copies SET shelf_location = 'F6' WHERE id = 'n5'");  // still deleted
    EXPECT_EQ(locations(db), (Strings{"lib-1: A1", "lib-1: C3", "lib-1: E5", "lib-1: Z9", "lib-1: b2", "lib-2: B2",
                                      "lib-2: a1"}));

    // Locations are never removed by these steps.
    db.execute("DELETE FROM copies");
    EXPECT_EQ(locations(db).size(), 7u);
}

TEST_F(ManagedShelfLocations, RunningTheStepAgainAddsNothingButRestoresItsIndexes) {
    db.execute("DELETE FROM library_locations WHERE library_id = 'lib-1' AND code = 'A1'");
    db.execute("DROP INDEX library_location_normalized_code");
    db.execute("DROP INDEX library_location_scope");
    managedShelfLocationsStep(db);
    // The triggers exist, so the stored copies are not backfilled a second time.
    EXPECT_EQ(locations(db), (Strings{"lib-1: b2", "lib-2: a1"}));
    EXPECT_TRUE(exists(db, "index", "library_location_normalized_code"));
    EXPECT_TRUE(exists(db, "index", "library_location_scope"));
}

TEST(ShelfInventoryMigrations, ManagedStepWaitsForAllFourCopyColumns) {
    auto db = sqlite::Connection::openInMemory();
    managedShelfLocationsStep(db);
    EXPECT_FALSE(db.tableExists("library_locations"));

    db.execute("CREATE TABLE copies (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, shelf_location TEXT)");
    db.execute("INSERT INTO copies VALUES ('c1', 'org-1', 'lib-1', 'A1')");
    managedShelfLocationsStep(db);
    EXPECT_FALSE(db.tableExists("library_locations"));

    // Without library_catalog_id the copies lookup index is left out.
    db.execute("ALTER TABLE copies ADD COLUMN deleted_at TEXT");
    managedShelfLocationsStep(db);
    EXPECT_EQ(locations(db), (Strings{"lib-1: A1"}));
    EXPECT_FALSE(exists(db, "index", "copies_location_code_lookup"));
}

TEST(ShelfInventoryMigrations, LocationCodesAndSessionCopiesAreUnique) {
    auto db = sqlite::Connection::openInMemory();
    runMigration(db, kLibraryLocations);
    runMigration(db, kInventorySessions);
    const std::string location =
        "INSERT INTO library_locations (id, tenant_id, library_id, code, created_at, updated_at) "
        "VALUES (?, 'org-1', ?, ?, 't', 't')";
    db.execute(location, {"l1", "lib-1", "Rack A"});
    EXPECT_THROW(db.execute(location, {"l2", "lib-1", "RACK a"}), sqlite::SqliteError);
    db.execute(location, {"l3", "lib-2", "RACK a"});

    const std::string item =
        "INSERT INTO inventory_session_items (id, session_id, tenant_id, library_id, copy_id, created_at, updated_at) "
        "VALUES (?, ?, 'org-1', 'lib-1', ?, 't', 't')";
    db.execute(item, {"i1", "s1", "copy-1"});
    EXPECT_THROW(db.execute(item, {"i2", "s1", "copy-1"}), sqlite::SqliteError);
    db.execute(item, {"i3", "s2", "copy-1"});
    db.execute(item, {"i4", "s1", sqlite::Value()});
    db.execute(item, {"i5", "s1", sqlite::Value()});
    EXPECT_EQ(textOf(db, "SELECT result FROM inventory_session_items WHERE id = 'i5'"), "pending");
}

TEST(ShelfInventoryMigrations, OlderStockChecksAreMarkedForTheirSingleLocation) {
    auto db = sqlite::Connection::openInMemory();
    runMigration(db, kInventorySessions);
    db.execute(R"sql(
        INSERT INTO inventory_sessions (id, tenant_id, library_id, location_code, name, started_at, created_at, updated_at)
            VALUES ('single', 'org-1', 'lib-1', ' A1 ', 'Rack A1', 't', 't', 't'),
                   ('listed', 'org-1', 'lib-1', 'A1', 'Racks', 't', 't', 't');
        INSERT INTO inventory_session_items (id, session_id, tenant_id, library_id, copy_id, expected_location, result,
                                             created_at, updated_at) VALUES
            ('here', 'single', 'org-1', 'lib-1', 'c1', 'a1', 'found', 't', 't'),
            ('elsewhere', 'single', 'org-1', 'lib-1', 'c2', 'B2', 'misplaced', 't', 't'),
            ('no-location', 'single', 'org-1', 'lib-1', 'c3', NULL, 'found', 't', 't'),
            ('unknown', 'single', 'org-1', 'lib-1', NULL, 'A1', 'unknown', 't', 't'),
            ('on-loan', 'single', 'org-1', 'lib-1', 'c4', 'A1', 'in_circulation', 't', 't'),
            ('listed-unknown', 'listed', 'org-1', 'lib-1', NULL, NULL, 'unknown', 't', 't'),
            ('listed-elsewhere', 'listed', 'org-1', 'lib-1', 'c5', 'C3', 'found', 't', 't');
    )sql");
    // A session that an earlier build already gave a list of locations.
    db.execute("ALTER TABLE inventory_sessions ADD COLUMN location_codes TEXT");
    db.execute(R"(UPDATE inventory_sessions SET location_codes = '["A1","C3"]' WHERE id = 'listed')");

    runMigration(db, kStockVerificationScope);
    std::vector<std::string> items;
    for (const auto& row : db.query("SELECT id, expected_in_session, in_circulation FROM inventory_session_items ORDER BY id")) {
        items.push_back(row["id"].get<std::string>() + " " + row["expected_in_session"].dump() + " " +
                        row["in_circulation"].dump());
    }
    EXPECT_EQ(items, (Strings{"elsewhere 0 0", "here 1 0", "listed-elsewhere 1 0", "listed-unknown 1 0",
                              "no-location 0 0", "on-loan 1 1", "unknown 0 0"}));
    EXPECT_EQ(textOf(db, "SELECT in_circulation_count FROM inventory_sessions WHERE id = 'single'"), "0");
    EXPECT_TRUE(exists(db, "index", "inventory_items_location_result"));
}

TEST(ShelfInventoryMigrations, StockCheckItemsGetTheirShelfKeysAndSessionsTheirCountersFromTheItems) {
    auto db = migratedThrough(kStockVerificationScope);
    db.execute(R"sql(
        INSERT INTO inventory_sessions (id, tenant_id, library_id, location_code, location_codes, name, expected_count,
                                        started_at, created_at, updated_at)
            VALUES ('listed', 'org-1', 'lib-1', 'A1', '["A1","B2"]', 'Racks', 9, 't', 't', 't'),
                   ('single', 'org-1', 'lib-1', 'A1', NULL, 'Rack', 7, 't', 't', 't');
        INSERT INTO inventory_session_items (id, session_id, tenant_id, library_id, copy_id, expected_location,
                                             observed_location, result, in_circulation, expected_in_session,
                                             scanned_at, created_at, updated_at) VALUES
            ('found', 'listed', 'org-1', 'lib-1', 'c1', ' a1 ', 'A1', 'found', 0, 1, 't', 't', 't'),
            ('loan', 'listed', 'org-1', 'lib-1', 'c2', 'A1', NULL, 'in_circulation', 1, 1, NULL, 't', 't'),
            ('unknown', 'listed', 'org-1', 'lib-1', NULL, NULL, 'b2', 'unknown', 0, 0, 't', 't', 't'),
            ('alone', 'single', 'org-1', 'lib-1', 'c3', 'A1', NULL, 'pending', 0, 1, NULL, 't', 't');
    )sql");
    runMigration(db, kItemLocationKeys);

    std::vector<std::string> keys;
    for (const auto& row : db.query("SELECT id || ' [' || expected_location_key || '] [' || observed_location_key || ']' "
                                    "AS k FROM inventory_session_items ORDER BY id")) {
        keys.push_back(row["k"].get<std::string>());
    }
    EXPECT_EQ(keys, (Strings{"alone [a1] []", "found [a1] [a1]", "loan [a1] []", "unknown [] [b2]"}));
    EXPECT_EQ(textOf(db, "SELECT expected_count || ' ' || scanned_count || ' ' || found_count || ' ' || unknown_count "
                         "|| ' ' || in_circulation_count FROM inventory_sessions WHERE id = 'listed'"),
              "2 2 1 1 1");
    // A check over one shelf keeps the expected count it was started with.
    EXPECT_EQ(textOf(db, "SELECT expected_count FROM inventory_sessions WHERE id = 'single'"), "7");
    for (const char* index : {"inventory_items_session_expected_key", "inventory_items_session_observed_key",
                              "inventory_items_session_order", "inventory_items_session_result_order",
                              "inventory_items_session_unknown"}) {
        EXPECT_TRUE(exists(db, "index", index)) << index;
    }
    EXPECT_FALSE(exists(db, "index", "inventory_items_session_result"));
    EXPECT_FALSE(exists(db, "index", "inventory_items_location_result"));
    // Running it again changes nothing.
    const auto before = schemaSnapshot(db);
    library_locations::ensureInventoryItemKeys(db);
    EXPECT_EQ(schemaSnapshot(db), before);
}

TEST(ShelfInventoryMigrations, DeletingAScanDeletesItsFindingsAndTheirEntries) {
    auto db = sqlite::Connection::openInMemory();
    runMigration(db, kDataQuality);
    const auto before = schemaSnapshot(db);
    dataQualityStep(db);  // the data-quality store runs it again on each opened database
    EXPECT_EQ(schemaSnapshot(db), before);

    db.execute("PRAGMA foreign_keys = ON");
    db.execute(R"sql(
        INSERT INTO data_quality_scans (id, tenant_id, actor_id, scope_json, created_at, updated_at)
            VALUES ('scan-1', 'org-1', 'staff-1', '{}', 't', 't'), ('scan-2', 'org-1', 'staff-1', '{}', 't', 't');
        INSERT INTO data_quality_findings (scan_id, category, rule, confidence, severity, first_variant_hash,
                                           evidence_json)
            VALUES ('scan-1', 'members', 'duplicate_email', 'high', 'warning', 'v', '{}'),
                   ('scan-2', 'members', 'duplicate_email', 'high', 'warning', 'v', '{}');
        INSERT INTO data_quality_finding_keys (scan_id, category, rule, key_hash, finding_id)
            VALUES ('scan-1', 'members', 'duplicate_email', 'h1', 1), ('scan-2', 'members', 'duplicate_email', 'h1', 2);
        INSERT INTO data_quality_entries (id, finding_id, entity_key, entity_json)
            VALUES (1, 1, 'member:1', '{}'), (1, 2, 'member:1', '{}');
    )sql");
    EXPECT_EQ(textOf(db, "SELECT status || ' ' || phase || ' ' || processed FROM data_quality_scans WHERE id = 'scan-1'"),
              "running members 0");
    EXPECT_THROW(db.execute("INSERT INTO data_quality_finding_keys (scan_id, category, rule, key_hash, finding_id) "
                            "VALUES ('scan-1', 'members', 'duplicate_email', 'h1', 3)"),
                 sqlite::SqliteError);
    // One record per entity key and finding.
    EXPECT_THROW(db.execute("INSERT INTO data_quality_entries (id, finding_id, entity_key, entity_json) "
                            "VALUES (2, 1, 'member:1', '{}')"),
                 sqlite::SqliteError);

    db.execute("DELETE FROM data_quality_scans WHERE id = 'scan-1'");
    EXPECT_EQ(textOf(db, "SELECT group_concat(scan_id) FROM data_quality_findings"), "scan-2");
    EXPECT_EQ(textOf(db, "SELECT group_concat(finding_id) FROM data_quality_finding_keys"), "2");
    EXPECT_EQ(textOf(db, "SELECT group_concat(finding_id) FROM data_quality_entries"), "2");
}

// Earlier stores also indexed findings by key hash alone and by category; the upgrade takes both
// away, as it does nothing to a store that never had them, and every statement that reads the
// findings keeps an index.
// The findings as an earlier version made them: their key unique on the table itself, indexed by
// key hash and by category as well.
void makeEarlierFindings(sqlite::Connection& db) {
    db.execute("DROP TABLE data_quality_findings");
    db.execute("DROP TABLE data_quality_finding_keys");
    db.execute(
        "CREATE TABLE data_quality_findings (id INTEGER PRIMARY KEY AUTOINCREMENT, scan_id TEXT NOT NULL, category TEXT "
        "NOT NULL, rule TEXT NOT NULL, key_hash TEXT NOT NULL, confidence TEXT NOT NULL, severity TEXT NOT NULL, "
        "minimum_count INTEGER NOT NULL DEFAULT 1, require_variants INTEGER NOT NULL DEFAULT 0, record_count INTEGER NOT "
        "NULL DEFAULT 0, has_variants INTEGER NOT NULL DEFAULT 0, first_variant_hash TEXT NOT NULL, evidence_json TEXT "
        "NOT NULL, UNIQUE(scan_id,category,rule,key_hash), FOREIGN KEY(scan_id) REFERENCES data_quality_scans(id) ON "
        "DELETE CASCADE)");
    db.execute("CREATE INDEX dq_findings_scan_page ON data_quality_findings(scan_id,id)");
    db.execute("CREATE INDEX dq_findings_page ON data_quality_findings(scan_id,category,id)");
    db.execute("CREATE INDEX dq_findings_lookup ON data_quality_findings(scan_id,key_hash)");
}

// The records as an earlier version made them: a table of row ids with their finding and entity
// key unique beside it.
void makeEarlierEntries(sqlite::Connection& db) {
    db.execute("DROP TABLE data_quality_entries");
    db.execute(
        "CREATE TABLE data_quality_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, finding_id INTEGER NOT NULL, "
        "entity_key TEXT NOT NULL, entity_json TEXT NOT NULL, UNIQUE(finding_id,entity_key), FOREIGN KEY(finding_id) "
        "REFERENCES data_quality_findings(id) ON DELETE CASCADE)");
    db.execute("CREATE INDEX dq_entries_page ON data_quality_entries(finding_id,id)");
}

// Every finding and entry in id order, as one text per row.
Strings findingRows(sqlite::Connection& db) {
    Strings rows;
    // Their key hash is left out: the keys' table holds it.
    for (const auto& row : db.query("SELECT id, scan_id, category, rule, confidence, severity, minimum_count, "
                                    "require_variants, record_count, has_variants, first_variant_hash, evidence_json "
                                    "FROM data_quality_findings ORDER BY id")) {
        rows.push_back(row.dump());
    }
    for (const auto& row : db.query("SELECT * FROM data_quality_entries ORDER BY finding_id, id")) rows.push_back(row.dump());
    return rows;
}

// Findings as an earlier version stored them, each with its key hash: two scans' findings
// interleave, with gaps where findings were removed; the newest finding ever made (12) is gone too.
void insertEarlierFindingRows(sqlite::Connection& db) {
    db.execute(
        "INSERT INTO data_quality_findings (id, scan_id, category, rule, key_hash, confidence, severity, "
        "minimum_count, require_variants, record_count, has_variants, first_variant_hash, evidence_json) VALUES "
        "(3, 'a', 'duplicate_members', 'member_name_match', 'ff', 'candidate', 'warning', 2, 1, 2, 1, 'v1', "
        "'{\"name\":\"Anna\"}'), (5, 'b', 'duplicate_members', 'member_name_match', 'ff', 'candidate', "
        "'warning', 2, 1, 1, 0, 'v2', '{}'), (7, 'a', 'invalid_isbn', 'isbn_check', '0a', 'confirmed', "
        "'error', 1, 0, 1, 0, '', '{\"isbn\":\"978\"}'), (11, 'a', 'duplicate_members', "
        "'member_name_match', '1b', 'candidate', 'warning', 2, 1, 1, 0, 'v3', '{}')");
    db.execute("DELETE FROM sqlite_sequence WHERE name = 'data_quality_findings'");
    db.execute("INSERT INTO sqlite_sequence (name, seq) VALUES ('data_quality_findings', 12)");
}

TEST(ShelfInventoryMigrations, FindingKeysMoveToATableOfTheirOwnAndEveryFindingStaysWithItsId) {
    for (const bool withFindings : {true, false}) {
        SCOPED_TRACE(withFindings);
        auto db = sqlite::Connection::openInMemory();
        runMigration(db, kDataQuality);
        makeEarlierFindings(db);
        makeEarlierEntries(db);
        if (withFindings) {
            insertEarlierFindingRows(db);
            db.execute("INSERT INTO data_quality_entries (finding_id, entity_key, entity_json) VALUES (3, 'm1', '{}'), "
                       "(3, 'm2', '{}'), (5, 'm3', '{}'), (7, 'lc1', '{}'), (11, 'm4', '{}')");
        }
        const Strings before = findingRows(db);
        runMigration(db, kQualityFindingIndexes);
        runMigration(db, kQualityFindingKeys);

        EXPECT_EQ(findingRows(db), before);
        EXPECT_EQ(valuesOf(db, "SELECT scan_id || ' ' || category || ' ' || rule || ' ' || key_hash || ' ' || finding_id "
                               "FROM data_quality_finding_keys ORDER BY finding_id"),
                  withFindings ? (Strings{"a duplicate_members member_name_match ff 3",
                                          "b duplicate_members member_name_match ff 5", "a invalid_isbn isbn_check 0a 7",
                                          "a duplicate_members member_name_match 1b 11"})
                               : Strings{});
        EXPECT_EQ(valuesOf(db, "SELECT name FROM pragma_index_list('data_quality_findings') ORDER BY name"),
                  Strings{"dq_findings_scan_page"});
        EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
        // No id is handed out again: the next finding comes after the newest one ever made.
        db.execute("INSERT INTO data_quality_findings (scan_id, category, rule, confidence, severity, "
                   "first_variant_hash, evidence_json) VALUES ('a', 'c', 'r', 'confirmed', 'error', '', '{}')");
        EXPECT_EQ(db.lastInsertRowId(), withFindings ? 13 : 1);
        // A second finding of one key is refused by the keys' table.
        db.execute("INSERT INTO data_quality_finding_keys VALUES ('a', 'c', 'r', 'k', 13)");
        EXPECT_THROW(db.execute("INSERT INTO data_quality_finding_keys VALUES ('a', 'c', 'r', 'k', 14)"), std::exception);

        // Each opening runs the steps again: they change nothing.
        const Strings after = findingRows(db);
        dataQualityStep(db);
        runMigration(db, kQualityFindingKeys);
        EXPECT_EQ(findingRows(db), after);
        EXPECT_EQ(valuesOf(db, "SELECT name FROM pragma_index_list('data_quality_findings') ORDER BY name"),
                  Strings{"dq_findings_scan_page"});
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM data_quality_finding_keys"), withFindings ? "5" : "1");
    }
}

// Earlier stores numbered every record in one sequence; the upgrade keys the records by finding
// and entity key, each with the id it had, so that a finding's records keep the order they were
// staged in.
TEST(ShelfInventoryMigrations, RecordsAreKeyedByFindingAndEntityKeyAndEveryRecordKeepsItsId) {
    for (const bool withEntries : {true, false}) {
        SCOPED_TRACE(withEntries);
        auto db = migratedThrough(kQualityFindingKeys);
        makeEarlierEntries(db);
        if (withEntries) {
            // Three findings of two scans whose records interleave, with gaps; finding 3's records
            // were staged in an order that is not their keys' order.
            db.execute(
                "INSERT INTO data_quality_entries (id, finding_id, entity_key, entity_json) VALUES (1, 5, 'm3', '{}'), "
                "(2, 3, 'm1', '{\"label\":\"Anna\"}'), (4, 3, 'b', '{}'), (6, 9, 'x', '{}'), (7, 5, 'a', '{}'), "
                "(10, 3, 'a', '{\"type\":\"member\"}')");
        }
        const Strings before = findingRows(db);
        runMigration(db, kQualityEntryKeys);

        EXPECT_EQ(findingRows(db), before);
        EXPECT_EQ(textOf(db, "SELECT group_concat(entity_key, ' ') FROM (SELECT entity_key FROM data_quality_entries "
                             "WHERE finding_id = 3 ORDER BY id)"),
                  withEntries ? "m1 b a" : "<null>");
        // The table and its index are those a new store makes.
        auto fresh = migratedThrough(kQualityEntryKeys);
        for (const char* name : {"data_quality_entries", "dq_entries_page"}) {
            const std::string sql = "SELECT sql FROM sqlite_master WHERE name = '" + std::string(name) + "'";
            EXPECT_EQ(textOf(db, sql), textOf(fresh, sql)) << name;
        }
        EXPECT_EQ(valuesOf(db, "SELECT name || ' ' || origin FROM pragma_index_list('data_quality_entries') ORDER BY name"),
                  (Strings{"dq_entries_page c", "sqlite_autoindex_data_quality_entries_1 pk"}));
        EXPECT_THROW(db.query("SELECT rowid FROM data_quality_entries"), sqlite::SqliteError);
        EXPECT_FALSE(db.tableExists("dq_entries_earlier"));
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM sqlite_sequence WHERE name LIKE '%entries%'"), "0");
        EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
        if (withEntries) {
            EXPECT_THROW(db.execute("INSERT INTO data_quality_entries (id, finding_id, entity_key, entity_json) VALUES "
                                    "(11, 3, 'a', '{}')"),
                         sqlite::SqliteError);
        }

        // Each opening runs the steps again: they change nothing.
        const auto schema = schemaSnapshot(db);
        dataQualityStep(db);
        runMigration(db, kQualityEntryKeys);
        EXPECT_EQ(findingRows(db), before);
        EXPECT_EQ(schemaSnapshot(db), schema);
    }
}

// Earlier stores also indexed the visible findings by scan and finding; the upgrade takes that
// index away and keeps every visible finding.
TEST(ShelfInventoryMigrations, VisibleFindingsLoseTheirIndexByScanAndKeepEveryRow) {
    auto db = migratedThrough(kQualityEntryKeys);
    db.execute("CREATE INDEX IF NOT EXISTS dq_visible_scan_page ON data_quality_visible_findings(scan_id, finding_id)");
    db.execute("INSERT INTO data_quality_visible_findings (scan_id, category, finding_id) VALUES ('a', "
               "'missing_covers', 4), ('a', 'duplicate_members', 2), ('b', 'missing_covers', 3)");
    const std::string rows = "SELECT group_concat(scan_id || category || finding_id, ',') FROM (SELECT * FROM "
                             "data_quality_visible_findings ORDER BY scan_id, category, finding_id)";
    const std::string before = textOf(db, rows);
    runMigration(db, kQualityVisibleFindings);
    EXPECT_EQ(textOf(db, rows), before);
    EXPECT_EQ(valuesOf(db, "SELECT origin FROM pragma_index_list('data_quality_visible_findings')"), Strings{"pk"});
    EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
}

// Earlier stores kept each finding's key hash on the finding as well as in the keys' table; the
// upgrade rebuilds the findings without it, every finding with its id and its other values, the
// keys untouched and the id sequence kept.
TEST(ShelfInventoryMigrations, FindingsLeaveTheirKeyHashToTheKeysTableAndKeepEveryRow) {
    for (const bool withFindings : {true, false}) {
        SCOPED_TRACE(withFindings);
        auto db = migratedThrough(kQualityVisibleFindings);
        db.execute("DROP TABLE data_quality_findings");
        db.execute(
            "CREATE TABLE data_quality_findings (id INTEGER PRIMARY KEY AUTOINCREMENT, scan_id TEXT NOT NULL, category "
            "TEXT NOT NULL, rule TEXT NOT NULL, key_hash TEXT NOT NULL, confidence TEXT NOT NULL, severity TEXT NOT "
            "NULL, minimum_count INTEGER NOT NULL DEFAULT 1, require_variants INTEGER NOT NULL DEFAULT 0, record_count "
            "INTEGER NOT NULL DEFAULT 0, has_variants INTEGER NOT NULL DEFAULT 0, first_variant_hash TEXT NOT NULL, "
            "evidence_json TEXT NOT NULL, FOREIGN KEY(scan_id) REFERENCES data_quality_scans(id) ON DELETE CASCADE)");
        db.execute("CREATE INDEX dq_findings_scan_page ON data_quality_findings(scan_id,id)");
        if (withFindings) {
            insertEarlierFindingRows(db);
            db.execute("INSERT INTO data_quality_finding_keys (scan_id, category, rule, key_hash, finding_id) VALUES "
                       "('a', 'duplicate_members', 'member_name_match', 'ff', 3), ('b', 'duplicate_members', "
                       "'member_name_match', 'ff', 5), ('a', 'invalid_isbn', 'isbn_check', '0a', 7), ('a', "
                       "'duplicate_members', 'member_name_match', '1b', 11)");
            db.execute("INSERT INTO data_quality_entries (id, finding_id, entity_key, entity_json) VALUES (1, 3, 'm1', "
                       "'{}'), (2, 3, 'm2', '{}'), (1, 5, 'm3', '{}'), (1, 7, 'lc1', '{}')");
        }
        const std::string keys = "SELECT group_concat(scan_id || category || rule || key_hash || finding_id, ',') FROM "
                                 "(SELECT * FROM data_quality_finding_keys ORDER BY scan_id, category, rule, key_hash)";
        const Strings before = findingRows(db);
        const std::string keysBefore = textOf(db, keys);
        runMigration(db, kQualityFindingKeyHashes);

        EXPECT_EQ(findingRows(db), before);
        EXPECT_EQ(textOf(db, keys), keysBefore);
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM pragma_table_info('data_quality_findings') WHERE name = 'key_hash'"),
                  "0");
        // The table and its index are those a new store makes.
        auto fresh = migratedThrough(kQualityFindingKeyHashes);
        for (const char* name : {"data_quality_findings", "dq_findings_scan_page"}) {
            const std::string sql = "SELECT sql FROM sqlite_master WHERE name = '" + std::string(name) + "'";
            EXPECT_EQ(textOf(db, sql), textOf(fresh, sql)) << name;
        }
        EXPECT_FALSE(db.tableExists("dq_findings_rebuild"));
        EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
        // No id is handed out again.
        db.execute("INSERT INTO data_quality_findings (scan_id, category, rule, confidence, severity, "
                   "first_variant_hash, evidence_json) VALUES ('a', 'c', 'r', 'confirmed', 'error', '', '{}')");
        EXPECT_EQ(db.lastInsertRowId(), withFindings ? 13 : 1);

        // Each opening runs the steps again: they change nothing.
        const auto schema = schemaSnapshot(db);
        const Strings after = findingRows(db);
        dataQualityStep(db);
        runMigration(db, kQualityFindingKeyHashes);
        EXPECT_EQ(findingRows(db), after);
        EXPECT_EQ(schemaSnapshot(db), schema);
    }
}

// Each statement on the findings, their keys and their records reads by an index, never a whole
// table.
TEST(ShelfInventoryMigrations, EveryFindingsStatementKeepsAnIndex) {
    auto db = sqlite::Connection::openInMemory();
    runMigration(db, kDataQuality);
    runMigration(db, kQualityFindingKeys);
    runMigration(db, kQualityEntryKeys);
    const auto plan = [&](const std::string& sql) {
        std::string text;
        for (const auto& step : db.query("EXPLAIN QUERY PLAN " + sql)) text += step.value("detail", std::string()) + "\n";
        return text;
    };
    for (const auto& [sql, indexes] : std::vector<std::pair<std::string, Strings>>{
             {"SELECT k.key_hash, f.id FROM (VALUES ('c', 'r', 'k'), ('c', 'r', 'l')) AS wanted CROSS JOIN "
              "data_quality_finding_keys k ON k.category = wanted.column1 AND k.rule = wanted.column2 AND k.key_hash = "
              "wanted.column3 AND k.scan_id = 's' CROSS JOIN data_quality_findings f ON f.id = k.finding_id",
              {"PRIMARY KEY (scan_id=? AND category=? AND rule=? AND key_hash=?)", "INTEGER PRIMARY KEY (rowid=?)"}},
             {"SELECT category FROM data_quality_finding_keys WHERE scan_id = 's' ORDER BY category, rule, key_hash "
              "LIMIT 1 OFFSET 10",
              {"PRIMARY KEY (scan_id=?)"}},
             {"DELETE FROM data_quality_finding_keys WHERE scan_id = 's' AND (category, rule, key_hash) <= ('c', 'r', 'k')",
              {"PRIMARY KEY (scan_id=? AND (category,rule,key_hash)<(?,?,?))"}},
             {"SELECT id FROM data_quality_findings WHERE scan_id = 's' ORDER BY id LIMIT 10",
              {"INDEX dq_findings_scan_page (scan_id=?)"}},
             {"DELETE FROM data_quality_findings WHERE scan_id = 's' AND id <= 10",
              {"INDEX dq_findings_scan_page (scan_id=? AND id<?)"}},
             {"SELECT record_count FROM data_quality_findings WHERE id = 1", {"USING INTEGER PRIMARY KEY (rowid=?)"}},
             {"SELECT e.finding_id FROM (VALUES (1, 'a'), (2, 'b')) AS wanted CROSS JOIN data_quality_entries e ON "
              "e.finding_id = wanted.column1 AND e.entity_key = wanted.column2",
              {"PRIMARY KEY (finding_id=? AND entity_key=?)"}},
             {"SELECT wanted.column1, (SELECT MAX(e.id) FROM data_quality_entries e WHERE e.finding_id = wanted.column1) "
              "FROM (VALUES (1), (2)) AS wanted",
              {"INDEX dq_entries_page (finding_id=?)"}},
             {"SELECT entity_json FROM data_quality_entries WHERE finding_id = 1 ORDER BY id LIMIT 10 OFFSET 10",
              {"INDEX dq_entries_page (finding_id=?)"}},
             {"SELECT e.finding_id, e.entity_key FROM (SELECT id FROM data_quality_findings WHERE scan_id = 's' AND id "
              "<= 10) f CROSS JOIN data_quality_entries e ON e.finding_id = f.id ORDER BY e.finding_id, e.entity_key "
              "LIMIT 1 OFFSET 10",
              {"INDEX dq_findings_scan_page (scan_id=? AND id<?)", "SEARCH e USING"}},
             {"DELETE FROM data_quality_entries WHERE finding_id IN (SELECT id FROM data_quality_findings WHERE scan_id = "
              "'s' AND id <= 10) AND (finding_id, entity_key) < (3, 'k')",
              {"PRIMARY KEY (finding_id=?", "INDEX dq_findings_scan_page (scan_id=? AND id<?)"}},
             // The visible findings by category: the page of all checks merges the categories'
             // runs, a record page finds its finding's row, a removal step takes id ranges.
             {"SELECT f.id FROM (SELECT finding_id FROM data_quality_visible_findings WHERE scan_id = 's' AND category = "
              "'a' UNION ALL SELECT finding_id FROM data_quality_visible_findings WHERE scan_id = 's' AND category = 'b' "
              "ORDER BY finding_id LIMIT 25 OFFSET 50) v JOIN data_quality_findings f ON f.id = v.finding_id ORDER BY "
              "v.finding_id",
              {"MERGE (UNION ALL)", "PRIMARY KEY (scan_id=? AND category=?)", "INTEGER PRIMARY KEY (rowid=?)"}},
             {"SELECT 1 FROM data_quality_findings f JOIN data_quality_visible_findings v ON v.scan_id = 's' AND "
              "v.category = f.category AND v.finding_id = f.id WHERE f.id = 3",
              {"PRIMARY KEY (scan_id=? AND category=? AND finding_id=?)"}},
             {"DELETE FROM data_quality_visible_findings WHERE scan_id = 's' AND category IN ('a', 'b', 'c') AND "
              "finding_id <= 10",
              {"PRIMARY KEY (scan_id=? AND category=? AND finding_id<?)"}}}) {
        const std::string text = plan(sql);
        for (const auto& index : indexes) EXPECT_NE(text.find(index), std::string::npos) << sql << "\n" << text;
        EXPECT_EQ(text.find("SCAN data_quality"), std::string::npos) << sql << "\n" << text;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations

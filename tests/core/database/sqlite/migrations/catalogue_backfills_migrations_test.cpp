#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue_migration_fixture.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/migrations/periodical_issue_count.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::catalogue_fixture;
using namespace shelvora::testing::schema_probe;
using Json = nlohmann::json;

constexpr const char* kIssueCount = "2026_10_09_181500_periodical_current_issue_count";
constexpr const char* kMappingBackfill = "2026_11_02_000001_legacy_collection_mapping_backfill";

TEST(CatalogueBackfillMigrations, RegisteredAndHarmlessOnANewDatabase) {
    EXPECT_EQ(registered(kIssueCount)->description(),
              "Cache the current periodical issue copy count for paginated lists");
    EXPECT_EQ(registered(kMappingBackfill)->description(),
              "Normalize existing legacy collection material types and audit history");

    auto db = migratedThrough(kMappingBackfill);
    EXPECT_FALSE(db.tableExists("library_catalog_copy_summary"));
    EXPECT_FALSE(db.tableExists("library_catalogs"));
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM audit_logs WHERE event = 'MIGRATE'"), "0");
}

// --- Current periodical issue count -----------------------------------------------------------

PeriodicalIssueCopy copy(Json metadata, const char* createdAt = "2026-01-01T00:00:00.000Z", const char* status = "") {
    return {std::string(status), metadata.is_null() ? std::optional<std::string>() : metadata.dump(),
            std::string(createdAt)};
}

TEST(CatalogueBackfillMigrations, CurrentIssueIsTheNewestIssueNotAllArchived) {
    const Json vol1 = {{"issueKey", "vol-1"}, {"issueDate", "2026-01-01"}};
    const Json vol2 = {{"issueKey", "VOL-2 "}, {"issueDate", "2026-02-01"}};
    const Json placeholder = {{"issueKey", "vol-2"}, {"issueDate", "2026-02-01"},
                               {"periodicalArrivalState", " No_Arrival "}};
    const Json missingTriple = {{"issueKey", "vol-2"}, {"issueDate", "2026-02-01"}, {"periodicalStatus", "Missing"},
                                {"shelfLocation", "Not received"}, {"remarks", "No arrival recorded"}};
    const Json archivedVol2 = {{"issueKey", "vol-2"}, {"issueDate", "2026-02-01"}, {"archived", true}};
    const Json statusArchivedVol2 = {{"issueKey", "vol-2"}, {"issueDate", "2026-02-01"}, {"status", "Archived"}};

    const std::vector<std::pair<const char*, std::pair<std::vector<PeriodicalIssueCopy>, int>>> cases = {
        {"no copies", {{}, 0}},
        {"two newer of three older", {{copy(vol1), copy(vol1), copy(vol1), copy(vol2), copy(vol2)}, 2}},
        {"newer listed first", {{copy(vol2), copy(vol1), copy(vol2), copy(vol1), copy(vol1)}, 2}},
        {"a placeholder does not count", {{copy(vol1), copy(vol1), copy(vol1), copy(vol2), copy(placeholder)}, 1}},
        {"the newest issue did not arrive", {{copy(vol1), copy(vol1), copy(vol1), copy(placeholder)}, 0}},
        {"placeholder by status, shelf and remarks", {{copy(vol1), copy(missingTriple)}, 0}},
        {"every issue archived", {{copy({{"archived", true}}), copy({{"status", "archived"}})}, 0}},
        {"an archived newest issue is passed over", {{copy(vol1), copy(vol1), copy(archivedVol2)}, 2}},
        {"metadata status counts when the column is empty",
         {{copy(vol1), copy(vol1), copy(statusArchivedVol2, "", "")}, 2}},
        {"the status column wins over the metadata",
         {{copy(vol1), copy(vol1), copy(statusArchivedVol2, "", "Available")}, 1}},
        {"copies without issue fields: the newest copy", {{copy({}, "2026-01-01T00:00:00Z"),
                                                           copy({}, "2026-03-01T00:00:00Z"),
                                                           copy({}, "2026-02-01T00:00:00Z")}, 1}},
        {"issue fields joined into one key", {{copy({{"volume", "3"}, {"issue", 1}, {"issueDate", "2026-05-01"}}),
                                               copy({{"volumeNumber", " 3"}, {"issueNumber", "1"}, {"date", "2026-05-01"}}),
                                               copy({{"volume", "2"}, {"issueDate", "2026-04-01"}})}, 2}},
        // An empty issueDate stops the search, so this copy's key has no date: another issue.
        {"present but empty value", {{copy({{"volume", "3"}, {"issueDate", ""}, {"coverDate", "2026-05-01"}}),
                                      copy({{"volume", "3"}, {"coverDate", "2026-05-01"}})}, 1}},
        {"dated issues before undated ones", {{copy({{"issueKey", "a"}, {"issueDate", "2026-05-01"}}, ""),
                                               copy({{"issueKey", "a"}}, ""),
                                               copy({{"issueKey", "b"}}, "")}, 2}},
        {"undated issues: the later in the list", {{copy({{"issueKey", "a"}}, ""), copy({{"issueKey", "b"}}, ""),
                                                    copy({{"issueKey", "b"}}, "")}, 2}},
        {"unreadable dates are passed over", {{copy({{"issueKey", "a"}, {"issueDate", "soon"}}, "2026-06-01T00:00:00Z"),
                                               copy({{"issueKey", "b"}, {"issueDate", "2026-05-01"}}, "")}, 1}},
        {"offsets compare as instants", {{copy({{"issueKey", "a"}, {"issueDate", "2026-05-01T01:00:00+02:00"}}),
                                          copy({{"issueKey", "b"}, {"issueDate", "2026-04-30T23:30:00Z"}}),
                                          copy({{"issueKey", "b"}, {"issueDate", "2026-04-30T23:30:00Z"}})}, 2}},
        {"unreadable metadata", {{copy(nullptr), {std::string(""), std::string("[1]"), std::nullopt}}, 1}},
    };
    for (const auto& [name, test] : cases) {
        EXPECT_EQ(currentPeriodicalIssueCount(test.first), test.second) << name;
    }
}

TEST(CatalogueBackfillMigrations, IssueCountIsCachedForPeriodicalHoldingsOnly) {
    auto db = olderCatalogueDatabase();
    // A book holding whose cache already holds a value, to show it stays untouched.
    db.execute("ALTER TABLE library_catalog_copy_summary ADD COLUMN current_periodical_issue_count INTEGER DEFAULT 0");
    db.execute(R"sql(
        INSERT INTO library_catalogs (id, tenant_id, library_id, material_type_key) VALUES
            ('journal', 'org-1', 'lib-1', 'Journal'), ('paper', 'org-1', 'lib-1', 'NEWSPAPER'),
            ('empty', 'org-1', 'lib-1', 'magazine'), ('book', 'org-1', 'lib-1', 'book');
        INSERT INTO library_catalog_copy_summary (library_catalog_id, current_periodical_issue_count) VALUES
            ('journal', 9), ('paper', 9), ('empty', 9), ('book', 7), ('orphan', 5);
        INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, copy_metadata_json, created_at, deleted_at) VALUES
            ('j1', 'org-1', 'lib-1', 'journal', '{"issueKey":"vol-2"}', '2026-02-01T00:00:00.000Z', NULL),
            ('j2', 'org-1', 'lib-1', 'journal', '{"issueKey":"vol-2"}', '2026-02-02T00:00:00.000Z', NULL),
            ('j3', 'org-1', 'lib-1', 'journal', '{"issueKey":"vol-2"}', '2026-02-03T00:00:00.000Z', '2026-03-01'),
            ('j0', 'org-1', 'lib-1', 'journal', '{"issueKey":"vol-1"}', '2026-01-01T00:00:00.000Z', NULL),
            ('p1', 'org-1', 'lib-1', 'paper', NULL, '2026-01-01T00:00:00.000Z', NULL),
            ('b1', 'org-1', 'lib-1', 'book', NULL, '2026-01-01T00:00:00.000Z', NULL);
    )sql");
    runMigration(db, kIssueCount);

    std::map<std::string, std::string> counts;
    for (const auto& row : db.query("SELECT library_catalog_id, current_periodical_issue_count FROM library_catalog_copy_summary")) {
        counts[row["library_catalog_id"]] = row["current_periodical_issue_count"].dump();
    }
    // vol-2 is the newest issue by the copies' creation (deleted copies are not read).
    EXPECT_EQ(counts, (std::map<std::string, std::string>{
                          {"journal", "2"}, {"paper", "1"}, {"empty", "0"}, {"book", "7"}, {"orphan", "5"}}));
}

TEST(CatalogueBackfillMigrations, IssueCountColumnIsAddedAndEveryChunkOfHoldingsCounted) {
    auto db = olderCatalogueDatabase();
    for (int i = 0; i < 450; ++i) {
        const std::string id = "h" + std::to_string(1000 + i);
        db.execute("INSERT INTO library_catalogs (id, tenant_id, library_id, material_type_key) VALUES (?, 'o', 'l', 'periodical')",
                   {id});
        db.execute("INSERT INTO library_catalog_copy_summary (library_catalog_id) VALUES (?)", {id});
        db.execute("INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, copy_metadata_json) "
                   "VALUES (?, 'o', 'l', ?, '{\"issueKey\":\"x\"}')",
                   {"c" + id, id});
    }
    runMigration(db, kIssueCount);
    EXPECT_EQ(textOf(db, "SELECT dflt_value FROM pragma_table_info('library_catalog_copy_summary') "
                         "WHERE name = 'current_periodical_issue_count'"),
              "0");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM library_catalog_copy_summary WHERE current_periodical_issue_count = 1"),
              "450");
}

// --- Legacy collection mapping backfill --------------------------------------------------------

class LegacyMappingBackfill : public ::testing::Test {
protected:
    void SetUp() override {
        db.execute(R"sql(
            ALTER TABLE library_catalogs ADD COLUMN recorded_category TEXT NOT NULL DEFAULT '';
            ALTER TABLE tenant_catalogs ADD COLUMN recorded_category TEXT NOT NULL DEFAULT '';
            CREATE TABLE collection_material_types (id TEXT PRIMARY KEY, tenant_id TEXT, material_key TEXT, name TEXT);
            CREATE TABLE legacy_migration_runs (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, status TEXT,
                started_by TEXT, completed_at TEXT);
        )sql");
    }

    void addItem(const std::string& id, const std::string& key, const char* metadata = R"({"dataFields":{}})",
                 const std::string& tenant = "org-1", const std::string& library = "lib-1") {
        db.execute("INSERT INTO tenant_catalogs (id, tenant_id, material_type_key) VALUES (?, ?, ?)",
                   {"tc-" + id, tenant, key});
        db.execute("INSERT INTO library_catalogs (id, tenant_id, library_id, tenant_catalog_id, material_type_key, "
                   "local_metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, '2025-01-01', '2025-02-01')",
                   {id, tenant, library, "tc-" + id, key, metadata ? sqlite::Value(metadata) : sqlite::Value()});
    }

    std::string column(const std::string& table, const std::string& column, const std::string& id) {
        return textOf(db, "SELECT " + column + " FROM " + table + " WHERE id = ?", {id});
    }

    sqlite::Connection db = olderCatalogueDatabase();
};

TEST_F(LegacyMappingBackfill, LegacyKeysMapToBuiltInMaterialTypes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"legacy_newspaper", "newspaper"}, {"LEGACY_Daily News", "newspaper"}, {"legacy_News-Paper", "newspaper"},
        {"legacy_journal", "journal"},     {"legacy_Periodical", "journal"},   {"legacy_Magazine", "magazine"},
        {"legacy_Periodicals", "book"},    {"legacy_DVD", "dvd"},              {"legacy_video disc", "dvd"},
        {"legacy_cd", "audio"},            {"legacy_CD-ROM", "audio"},         {"legacy_audio disc", "audio"},
        {"legacy_misc", "book"},           {"legacy_", "book"},                {"legacy_e-book", "book"},
    };
    for (size_t i = 0; i < cases.size(); ++i) addItem("lc-" + std::to_string(i), cases[i].first);
    // The metadata's legacy category wins over the key; keys that do not begin with "legacy_" stay.
    addItem("lc-category", "legacy_cd", R"({"legacy_category":"Magazine"})");
    addItem("lc-legacyx", "legacyX_cd");
    addItem("lc-book", "book");
    runMigration(db, kMappingBackfill);

    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string id = "lc-" + std::to_string(i);
        EXPECT_EQ(column("library_catalogs", "material_type_key", id), cases[i].second) << cases[i].first;
        EXPECT_EQ(column("tenant_catalogs", "material_type_key", "tc-" + id), cases[i].second) << cases[i].first;
    }
    EXPECT_EQ(column("library_catalogs", "material_type_key", "lc-category"), "magazine");
    EXPECT_EQ(column("library_catalogs", "material_type_key", "lc-legacyx"), "legacyX_cd");
    EXPECT_EQ(column("library_catalogs", "material_type_key", "lc-book"), "book");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM audit_logs"), std::to_string(cases.size() + 1));
}

TEST_F(LegacyMappingBackfill, CategoryComesFromTheMetadataElseFromNamedLegacySubCategoriesOfTheCopies) {
    addItem("own", "legacy_book", R"({"legacy_category":"Books","dataFields":{"basic":{"title":"Dune"},"category":" Sci-Fi "}})");
    addItem("from-copies", "legacy_book", R"({"legacy_category":"Books","dataFields":{"basic":{"title":"Odes"}}})");
    addItem("numbers-only", "legacy_book", "not json");
    db.execute(R"sql(
        INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, copy_metadata_json) VALUES
            ('c1', 'org-1', 'lib-1', 'from-copies', '{"legacy":{"itemSubCategory":" 12 ","itemSubCat":"sub12"}}'),
            ('c2', 'org-1', 'lib-1', 'from-copies', '{"legacy":{"subCategory":"Sub-3","subCat":"  ","categoryName":" Poetry "}}'),
            ('c3', 'org-1', 'lib-1', 'from-copies', '{"legacy":{"itemSubCategory":"Drama"}}'),
            ('c4', 'org-1', 'lib-1', 'numbers-only', '{"legacy":{"itemSubCategory":"sub_4","subCat":"SUB 5"}}'),
            ('c5', 'org-1', 'lib-1', 'numbers-only', 'not json');
    )sql");
    runMigration(db, kMappingBackfill);

    EXPECT_EQ(column("library_catalogs", "local_metadata_json", "own"),
              R"({"legacy_category":"Books","dataFields":{"basic":{"title":"Dune"},"category":{"category":"Sci-Fi"}}})");
    EXPECT_EQ(column("library_catalogs", "local_metadata_json", "from-copies"),
              R"({"legacy_category":"Books","dataFields":{"basic":{"title":"Odes"},"category":{"category":"Poetry"}}})");
    EXPECT_EQ(column("library_catalogs", "local_metadata_json", "numbers-only"), "{}");
    for (const auto& [id, expected] : std::vector<std::pair<std::string, std::string>>{
             {"own", "Sci-Fi"}, {"from-copies", "Poetry"}, {"numbers-only", ""}}) {
        EXPECT_EQ(column("library_catalogs", "recorded_category", id), expected) << id;
        EXPECT_EQ(column("tenant_catalogs", "recorded_category", "tc-" + id), expected) << id;
    }
}

TEST_F(LegacyMappingBackfill, EachRepairedRowLeavesOneAuditEntry) {
    addItem("with-run", "legacy_journal", R"({"dataFields":{"category":{"category":"Science"}}})");
    addItem("without-run", "legacy_cd", R"({"dataFields":{}})", "org-1", "lib-2");
    addItem("audited", "legacy_dvd");
    db.execute(R"sql(
        INSERT INTO legacy_migration_runs VALUES
            ('run-old', 'org-1', 'lib-1', 'completed', 'staff-old', '2025-03-01T00:00:00.000Z'),
            ('run-new', 'org-1', 'lib-1', 'completed', 'staff-new', '2025-04-01T00:00:00.000Z'),
            ('run-failed', 'org-1', 'lib-1', 'failed', 'staff-x', '2025-05-01T00:00:00.000Z');
        INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, accession_number, created_by) VALUES
            ('c2', 'org-1', 'lib-1', 'with-run', NULL, 'clerk'),
            ('c1', 'org-1', 'lib-1', 'with-run', 'A-1', 'clerk'),
            ('d2', 'org-1', 'lib-2', 'without-run', 'B-2', 'second'),
            ('d1', 'org-1', 'lib-2', 'without-run', 'B-1', '');
        INSERT INTO audit_logs (id, tenant_id, event, auditable_type, auditable_id)
            VALUES ('earlier-entry', 'org-1', 'MIGRATE', 'collection_item', 'audited');
    )sql");
    runMigration(db, kMappingBackfill);

    const auto entry = db.queryOne("SELECT * FROM audit_logs WHERE id = 'legacy-mapping-backfill-with-run'");
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["tenant_id"], "org-1");
    EXPECT_EQ((*entry)["user_id"], "staff-new");
    EXPECT_EQ((*entry)["event"], "MIGRATE");
    EXPECT_EQ((*entry)["auditable_type"], "collection_item");
    EXPECT_EQ((*entry)["auditable_id"], "with-run");
    EXPECT_EQ((*entry)["old_values"], R"({"material_type_key":"legacy_journal"})");
    EXPECT_EQ((*entry)["new_values"],
              R"({"migration_run_id":"run-new","mapping_backfill":true,"material_type_key":"journal",)"
              R"("category":"Science","migrated_item_ids":["c1","c2"],"accession_numbers":["A-1"]})");
    EXPECT_EQ((*entry)["correlation_id"], "run-new");
    EXPECT_EQ((*entry)["timestamp"], "2025-04-01T00:00:00.000Z");

    // No completed run in that library: the first copy's creator (empty here, so none), the
    // backfill's own correlation id and the row's update time.
    const auto other = db.queryOne("SELECT * FROM audit_logs WHERE id = 'legacy-mapping-backfill-without-run'");
    ASSERT_TRUE(other);
    EXPECT_TRUE((*other)["user_id"].is_null());
    EXPECT_EQ((*other)["new_values"],
              R"({"migration_run_id":null,"mapping_backfill":true,"material_type_key":"audio",)"
              R"("migrated_item_ids":["d1","d2"],"accession_numbers":["B-1","B-2"]})");
    EXPECT_EQ((*other)["correlation_id"], "legacy-mapping-backfill");
    EXPECT_EQ((*other)["timestamp"], "2025-02-01");

    // The row that was audited before is repaired but gets no second entry.
    EXPECT_EQ(column("library_catalogs", "material_type_key", "audited"), "dvd");
    EXPECT_EQ(textOf(db, "SELECT group_concat(id) FROM audit_logs WHERE auditable_id = 'audited'"), "earlier-entry");
}

TEST_F(LegacyMappingBackfill, UnusedLegacyMaterialTypesOfAnOrganizationAreDeleted) {
    addItem("repaired", "legacy_cd");
    // An organization catalogue row not linked to any library row keeps its legacy key.
    db.execute("INSERT INTO tenant_catalogs (id, tenant_id, material_type_key) VALUES ('tc-kept', 'org-1', 'legacy_kept')");
    db.execute(R"sql(
        INSERT INTO collection_material_types (id, tenant_id, material_key) VALUES
            ('t1', 'org-1', 'legacy_cd'), ('t2', 'org-1', 'legacy_kept'), ('t3', 'org-2', 'legacy_kept'),
            ('t4', 'org-1', 'book'), ('t5', 'org-1', 'legacyX'), ('t6', 'org-1', 'LEGACY_Old');
    )sql");
    runMigration(db, kMappingBackfill);
    EXPECT_EQ(textOf(db, "SELECT group_concat(id) FROM (SELECT id FROM collection_material_types ORDER BY id)"),
              "t2,t4,t5");

    // Databases of older builds name the key column "key".
    auto older = olderCatalogueDatabase();
    older.execute(R"sql(
        CREATE TABLE collection_material_types (id TEXT PRIMARY KEY, tenant_id TEXT, "key" TEXT);
        INSERT INTO library_catalogs (id, tenant_id, library_id, tenant_catalog_id, material_type_key, local_metadata_json)
            VALUES ('odd', 'org-1', 'lib-1', NULL, 'legacy_x', '{}');
        INSERT INTO collection_material_types VALUES ('k1', 'org-1', 'legacy_x'), ('k2', 'org-1', 'journal');
    )sql");
    runMigration(older, kMappingBackfill);
    EXPECT_EQ(textOf(older, "SELECT group_concat(id) FROM collection_material_types"), "k2");
    EXPECT_EQ(textOf(older, "SELECT material_type_key FROM library_catalogs WHERE id = 'odd'"), "book");
}

TEST_F(LegacyMappingBackfill, EveryPageOfLegacyRowsIsRepaired) {
    for (int i = 0; i < 600; ++i) addItem("lc-" + std::to_string(10000 + i), "legacy_magazine");
    runMigration(db, kMappingBackfill);
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM library_catalogs WHERE material_type_key = 'magazine'"), "600");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM audit_logs WHERE event = 'MIGRATE'"), "600");
}

// --- Copy log indexes no lookup uses ------------------------------------------------------------

// A store of an older build carries every index of the copy event log, the batches and the
// identifiers; the migration drops those no lookup uses and leaves the rows and the other indexes.
TEST(CatalogueBackfillMigrations, CopyLogIndexesNoLookupUsesAreDroppedAndTheRestKept) {
    constexpr const char* kUnreadIndexes = "2026_12_21_001820_copy_log_unread_indexes";
    EXPECT_EQ(registered(kUnreadIndexes)->description(),
              "Drop copy event, batch and identifier indexes that no lookup uses");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE copy_events (id TEXT PRIMARY KEY, copy_id TEXT NOT NULL, copy_uuid TEXT, tenant_id TEXT NOT NULL,
            library_id TEXT NOT NULL, library_catalog_id TEXT, batch_id TEXT, circulation_transaction_id TEXT,
            circulation_transaction_uuid TEXT, copy_relation_id TEXT, copy_relation_uuid TEXT, event_type TEXT NOT NULL,
            performed_by TEXT, performed_at TEXT);
        CREATE TABLE copy_batches (id TEXT PRIMARY KEY, copy_batch_uuid TEXT UNIQUE, tenant_id TEXT NOT NULL,
            library_id TEXT, batch_type TEXT NOT NULL, status TEXT, created_by TEXT, updated_by TEXT, created_at TEXT,
            updated_at TEXT);
        CREATE TABLE copy_identifiers (id TEXT PRIMARY KEY, copy_id TEXT NOT NULL, copy_uuid TEXT, tenant_id TEXT NOT NULL,
            library_id TEXT NOT NULL, batch_id TEXT, identifier_type TEXT NOT NULL, is_current INTEGER, assigned_at TEXT,
            assigned_by TEXT, removed_at TEXT, removed_by TEXT);
        INSERT INTO copy_events (id, copy_id, tenant_id, library_id, event_type) VALUES ('e1', 'c1', 't', 'l', 'created');
        INSERT INTO copy_batches (id, tenant_id, batch_type) VALUES ('b1', 't', 'add_copies');
        INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, identifier_type) VALUES ('i1', 'c1', 't', 'l', 'barcode');
    )sql");
    const std::vector<std::pair<std::string, std::string>> dropped = {
        {"idx_copy_events_tenant_copy_timeline", "copy_events(tenant_id, copy_id, performed_at)"},
        {"idx_copy_events_tenant_copy_uuid_timeline", "copy_events(tenant_id, copy_uuid, performed_at)"},
        {"idx_copy_events_library_type_lookup", "copy_events(tenant_id, library_id, event_type)"},
        {"idx_copy_events_actor_timeline", "copy_events(tenant_id, performed_by, performed_at)"},
        {"idx_copy_events_library_catalog_type_lookup", "copy_events(library_catalog_id, event_type)"},
        {"idx_copy_events_tenant_library_catalog_timeline",
         "copy_events(tenant_id, library_catalog_id, event_type, performed_at)"},
        {"idx_copy_events_batch_lookup", "copy_events(batch_id, event_type)"},
        {"idx_copy_events_circulation_lookup", "copy_events(circulation_transaction_id, event_type)"},
        {"idx_copy_events_circulation_uuid_lookup", "copy_events(circulation_transaction_uuid, event_type)"},
        {"idx_copy_events_tenant_batch_timeline", "copy_events(tenant_id, batch_id, event_type, performed_at)"},
        {"idx_copy_events_tenant_circulation_timeline",
         "copy_events(tenant_id, circulation_transaction_id, event_type, performed_at)"},
        {"idx_copy_events_tenant_circulation_uuid_timeline",
         "copy_events(tenant_id, circulation_transaction_uuid, event_type, performed_at)"},
        {"idx_copy_events_relation_lookup", "copy_events(copy_relation_id, event_type)"},
        {"idx_copy_events_relation_uuid_lookup", "copy_events(copy_relation_uuid, event_type)"},
        {"idx_copy_events_tenant_relation_timeline", "copy_events(tenant_id, copy_relation_id, event_type, performed_at)"},
        {"idx_copy_events_tenant_relation_uuid_timeline",
         "copy_events(tenant_id, copy_relation_uuid, event_type, performed_at)"},
        {"idx_copy_batches_tenant_type_lookup", "copy_batches(tenant_id, batch_type)"},
        {"idx_copy_batches_library_type_created_lookup", "copy_batches(tenant_id, library_id, batch_type, created_at)"},
        {"idx_copy_batches_status_created_lookup", "copy_batches(tenant_id, status, created_at)"},
        {"idx_copy_batches_actor_created_lookup", "copy_batches(tenant_id, created_by, created_at)"},
        {"idx_copy_batches_actor_updated_lookup", "copy_batches(tenant_id, updated_by, updated_at)"},
        {"idx_copy_batches_tenant_created_lookup", "copy_batches(tenant_id, created_at)"},
        {"idx_copy_identifier_assigned_actor_timeline", "copy_identifiers(tenant_id, assigned_by, assigned_at)"},
        {"idx_copy_identifier_removed_actor_timeline", "copy_identifiers(tenant_id, removed_by, removed_at)"},
        {"idx_copy_identifier_batch_timeline", "copy_identifiers(tenant_id, batch_id, assigned_at)"},
        {"idx_copy_identifier_copy_timeline", "copy_identifiers(copy_id, assigned_at)"},
        {"idx_copy_identifier_copy_uuid_timeline", "copy_identifiers(copy_uuid, assigned_at)"},
    };
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"idx_copy_events_copy_timeline", "copy_events(copy_id, performed_at)"},
        {"idx_copy_events_copy_uuid_timeline", "copy_events(copy_uuid, performed_at)"},
        {"idx_copy_events_library_timeline", "copy_events(tenant_id, library_id, performed_at)"},
        {"idx_copy_batches_uuid", "copy_batches(copy_batch_uuid)"},
        {"idx_copy_batches_library_lookup", "copy_batches(tenant_id, library_id)"},
        {"idx_copy_identifier_uuid_current_lookup", "copy_identifiers(copy_uuid, identifier_type, is_current)"},
        {"idx_copy_identifier_copy_current_active_lookup",
         "copy_identifiers(copy_id, identifier_type, is_current, removed_at)"},
    };
    for (const auto* list : {&dropped, &kept}) {
        for (const auto& [name, definition] : *list) db.execute("CREATE INDEX " + name + " ON " + definition);
    }

    runMigration(db, kUnreadIndexes);
    for (const auto& [name, definition] : dropped) EXPECT_FALSE(indexExists(db, name)) << name;
    for (const auto& [name, definition] : kept) EXPECT_TRUE(indexExists(db, name)) << name;
    EXPECT_EQ(textOf(db, "SELECT (SELECT COUNT(*) FROM copy_events) || (SELECT COUNT(*) FROM copy_batches) || "
                         "(SELECT COUNT(*) FROM copy_identifiers)"),
              "111");
    // A new store has none of them: the migration finds nothing to drop.
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kUnreadIndexes));
}

// --- Loan indexes no lookup uses ------------------------------------------------------------------

// A store of an older build carries every loan index; the migration drops those no lookup uses and
// leaves the rows and the indexes the lookups read through.
TEST(CatalogueBackfillMigrations, LoanIndexesNoLookupUsesAreDroppedAndTheRestKept) {
    constexpr const char* kLoanIndexes = "2026_12_21_002210_loan_unread_indexes";
    EXPECT_EQ(registered(kLoanIndexes)->description(), "Drop loan indexes that no lookup uses");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE circulation_transactions (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, copy_id TEXT,
            copy_uuid TEXT, member_id TEXT, active_copy_lookup_key TEXT, transaction_type TEXT, status TEXT,
            opened_at TEXT, due_at TEXT, closed_at TEXT, created_by TEXT, updated_by TEXT, created_at TEXT,
            updated_at TEXT);
        INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, member_id, transaction_type, status)
            VALUES ('t1', 't', 'l', 'c1', 'm1', 'issue', 'issued');
    )sql");
    const std::vector<std::pair<std::string, std::string>> dropped = {
        {"idx_circulation_transactions_library_status_lookup", "(tenant_id, library_id, status)"},
        {"idx_circulation_transactions_copy_uuid_active_lookup", "(copy_uuid, closed_at, transaction_type, status)"},
        {"idx_circulation_transactions_tenant_copy_uuid_active_lookup",
         "(tenant_id, library_id, copy_uuid, closed_at, transaction_type, status)"},
        {"idx_circulation_transactions_tenant_active_copy_key_lookup",
         "(tenant_id, library_id, active_copy_lookup_key, closed_at)"},
        {"idx_circulation_transactions_tenant_member_status_lookup", "(tenant_id, member_id, status)"},
        {"idx_circulation_transactions_created_actor_timeline", "(tenant_id, created_by, created_at)"},
        {"idx_circulation_transactions_updated_actor_timeline", "(tenant_id, updated_by, updated_at)"},
    };
    const std::vector<std::pair<std::string, std::string>> kept = {
        {"idx_circulation_transactions_copy_uuid_status_lookup", "(copy_uuid, status)"},
        {"idx_circulation_transactions_member_status_lookup", "(member_id, status)"},
        {"idx_circulation_transactions_tenant_member_opened_lookup", "(tenant_id, member_id, opened_at)"},
        {"idx_circulation_transactions_due_lookup", "(tenant_id, library_id, due_at)"},
    };
    for (const auto* list : {&dropped, &kept}) {
        for (const auto& [name, columns] : *list) {
            db.execute("CREATE INDEX " + name + " ON circulation_transactions" + columns);
        }
    }

    runMigration(db, kLoanIndexes);
    for (const auto& [name, columns] : dropped) EXPECT_FALSE(indexExists(db, name)) << name;
    for (const auto& [name, columns] : kept) EXPECT_TRUE(indexExists(db, name)) << name;
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM circulation_transactions"), "1");
    // A new store has none of them: the migration finds nothing to drop.
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kLoanIndexes));
}

// --- Holding and copy indexes no lookup needs ----------------------------------------------------

// A store of an older build carries the holdings' plain indexes by organization and deletion and
// by type, and the uuid indexes. The migration drops the plain ones and keeps those by library and
// deletion, and drops a uuid index only where the column's own constraint keeps it unique: a table
// whose uuid column was added later (no constraint) keeps its index, and a duplicate uuid still
// fails there.
TEST(CatalogueBackfillMigrations, HoldingAndCopyIndexesNoLookupNeedsAreDroppedAndUniqueUuidsKept) {
    constexpr const char* kHoldingCopyIndexes = "2026_12_22_001210_holding_copy_unread_indexes";
    EXPECT_EQ(registered(kHoldingCopyIndexes)->description(), "Drop holding and copy indexes that no lookup needs");
    const auto olderStore = [](bool uuidConstraint) {
        auto db = baseline();
        const std::string uuid = uuidConstraint ? " UNIQUE" : "";
        db.execute("CREATE TABLE library_catalogs (id TEXT PRIMARY KEY, library_catalog_uuid TEXT" + uuid +
                   ", tenant_id TEXT, library_id TEXT, tenant_catalog_id TEXT, catalog_id TEXT, material_type_key TEXT, "
                   "deleted_at TEXT)");
        db.execute("CREATE TABLE copies (id TEXT PRIMARY KEY, copy_uuid TEXT" + uuid +
                   ", tenant_id TEXT, library_id TEXT, library_catalog_id TEXT, accession_number TEXT, deleted_at TEXT)");
        db.execute(R"sql(
            INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id) VALUES ('h1', 'hu1', 't', 'l', 'c1');
            INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id) VALUES ('c1', 'cu1', 't', 'l', 'h1');
            CREATE INDEX idx_copies_tenant_library_active_lookup ON copies(tenant_id, library_id, deleted_at);
            CREATE INDEX idx_library_catalog_tenant_deleted_lookup ON library_catalogs(tenant_id, deleted_at);
            CREATE INDEX idx_library_catalog_library_deleted_lookup ON library_catalogs(tenant_id, library_id, deleted_at);
            CREATE INDEX idx_library_catalog_material_lookup ON library_catalogs(tenant_id, material_type_key, deleted_at);
            CREATE UNIQUE INDEX idx_copies_copy_uuid ON copies(copy_uuid);
            CREATE UNIQUE INDEX idx_library_catalogs_uuid ON library_catalogs(library_catalog_uuid);
            CREATE INDEX idx_library_catalog_tenant_catalog_lookup ON library_catalogs(tenant_id, tenant_catalog_id);
        )sql");
        return db;
    };
    const std::vector<std::string> plain = {"idx_library_catalog_tenant_deleted_lookup", "idx_library_catalog_material_lookup"};
    for (const bool uuidConstraint : {true, false}) {
        auto db = olderStore(uuidConstraint);
        runMigration(db, kHoldingCopyIndexes);
        for (const auto& name : plain) EXPECT_FALSE(indexExists(db, name)) << name;
        for (const char* name : {"idx_copies_tenant_library_active_lookup", "idx_library_catalog_library_deleted_lookup",
                                 "idx_library_catalog_tenant_catalog_lookup"}) {
            EXPECT_TRUE(indexExists(db, name)) << name;
        }
        EXPECT_EQ(indexExists(db, "idx_copies_copy_uuid"), !uuidConstraint);
        EXPECT_EQ(indexExists(db, "idx_library_catalogs_uuid"), !uuidConstraint);
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM copies"), "1");
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM library_catalogs"), "1");
        // Either way a second row with the same uuid is refused.
        EXPECT_THROW(db.execute("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id) "
                                "VALUES ('c2', 'cu1', 't', 'l', 'h1')"),
                     sqlite::SqliteError)
            << uuidConstraint;
        EXPECT_THROW(db.execute("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id) "
                                "VALUES ('h2', 'hu1', 't', 'l', 'c2')"),
                     sqlite::SqliteError)
            << uuidConstraint;
    }
    // A new store has none of them: the migration finds nothing to drop.
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kHoldingCopyIndexes));
}

// --- Record, organization record and batch indexes that repeat another ---------------------------

// A store of an older build keeps a second unique index on each uuid column and an index of the
// organization records by type that the category index begins with. The migration drops those,
// keeps a uuid index where the column has no constraint of its own and the type index where the
// category index is missing, and every uuid stays unique either way.
TEST(CatalogueBackfillMigrations, RecordIndexesThatRepeatAnotherAreDroppedAndUuidsStayUnique) {
    constexpr const char* kDuplicates = "2026_12_31_000410_catalog_record_duplicate_indexes";
    EXPECT_EQ(registered(kDuplicates)->description(),
              "Drop record, organization record and batch indexes that repeat another");
    const char* uuidIndexes[] = {"idx_catalogs_uuid", "idx_tenant_catalogs_uuid", "idx_copy_batches_uuid"};
    for (const bool uuidConstraint : {true, false}) {
        for (const bool categoryIndex : {true, false}) {
            SCOPED_TRACE(std::string(uuidConstraint ? "uuid constraint" : "no uuid constraint") +
                         (categoryIndex ? ", category index" : ", no category index"));
            auto db = baseline();
            const std::string uuid = uuidConstraint ? " UNIQUE" : "";
            db.execute("CREATE TABLE catalogs (id TEXT PRIMARY KEY, catalog_uuid TEXT" + uuid + ", primary_title TEXT)");
            db.execute("CREATE TABLE tenant_catalogs (id TEXT PRIMARY KEY, tenant_catalog_uuid TEXT" + uuid +
                       ", tenant_id TEXT, catalog_id TEXT, material_type_key TEXT, recorded_category TEXT, "
                       "detached_at TEXT)");
            db.execute("CREATE TABLE copy_batches (id TEXT PRIMARY KEY, copy_batch_uuid TEXT" + uuid +
                       ", tenant_id TEXT, library_id TEXT)");
            db.execute(R"sql(
                INSERT INTO catalogs VALUES ('c1', 'cu1', 'Dune');
                INSERT INTO tenant_catalogs VALUES ('tc1', 'tu1', 't', 'c1', 'book', '', NULL);
                INSERT INTO copy_batches VALUES ('b1', 'bu1', 't', 'l');
                CREATE UNIQUE INDEX idx_catalogs_uuid ON catalogs(catalog_uuid);
                CREATE UNIQUE INDEX idx_tenant_catalogs_uuid ON tenant_catalogs(tenant_catalog_uuid);
                CREATE UNIQUE INDEX idx_copy_batches_uuid ON copy_batches(copy_batch_uuid);
                CREATE INDEX idx_tenant_catalogs_material_lookup ON tenant_catalogs(tenant_id, material_type_key);
                CREATE UNIQUE INDEX idx_tenant_catalogs_unique_catalog ON tenant_catalogs(tenant_id, catalog_id);
            )sql");
            if (categoryIndex) {
                db.execute("CREATE INDEX tenant_catalogs_category_lookup ON tenant_catalogs(tenant_id, material_type_key, "
                           "recorded_category, detached_at)");
            }
            runMigration(db, kDuplicates);
            for (const char* name : uuidIndexes) EXPECT_EQ(indexExists(db, name), !uuidConstraint) << name;
            EXPECT_EQ(indexExists(db, "idx_tenant_catalogs_material_lookup"), !categoryIndex);
            EXPECT_TRUE(indexExists(db, "idx_tenant_catalogs_unique_catalog"));
            EXPECT_EQ(textOf(db, "SELECT (SELECT COUNT(*) FROM catalogs) || (SELECT COUNT(*) FROM tenant_catalogs) || "
                                 "(SELECT COUNT(*) FROM copy_batches)"),
                      "111");
            EXPECT_THROW(db.execute("INSERT INTO catalogs VALUES ('c2', 'cu1', 'Emma')"), sqlite::SqliteError);
            EXPECT_THROW(db.execute("INSERT INTO tenant_catalogs VALUES ('tc2', 'tu1', 't', 'c2', 'book', '', NULL)"),
                         sqlite::SqliteError);
            EXPECT_THROW(db.execute("INSERT INTO copy_batches VALUES ('b2', 'bu1', 't', 'l')"), sqlite::SqliteError);
        }
    }
    // A new store has none of them: the migration finds nothing to drop.
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kDuplicates));
}

// --- Contributor and classification indexes no read uses ---------------------------------------

// A store of an older build keeps the contributors' index by name and the classifications' by
// scheme and value. The migration drops both and leaves every row and the indexes by record; a
// new store has neither and the migration finds nothing to drop.
TEST(CatalogueBackfillMigrations, ContributorAndClassificationIndexesNoReadUsesAreDroppedAndTheRowsStay) {
    constexpr const char* kUnread = "2026_12_31_000800_catalog_related_row_unread_indexes";
    EXPECT_EQ(registered(kUnread)->description(), "Drop the contributor and classification indexes no read uses");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE catalog_contributors (id TEXT PRIMARY KEY, catalog_id TEXT, name TEXT, role TEXT,
                                           display_order INTEGER);
        CREATE TABLE catalog_classifications (id TEXT PRIMARY KEY, catalog_id TEXT, scheme TEXT, value TEXT);
        INSERT INTO catalog_contributors VALUES ('a1', 'r1', 'Frank Herbert', 'author', 0);
        INSERT INTO catalog_classifications VALUES ('k1', 'r1', 'ddc', '813.54'), ('k2', 'r1', 'call', '813.54 HER');
        CREATE INDEX idx_catalog_contributors_catalog_role_order ON catalog_contributors(catalog_id, role, display_order);
        CREATE INDEX idx_catalog_contributors_name ON catalog_contributors(name);
        CREATE INDEX idx_catalog_classifications_catalog_scheme ON catalog_classifications(catalog_id, scheme);
        CREATE INDEX idx_catalog_classifications_scheme_value ON catalog_classifications(scheme, value);
    )sql");
    runMigration(db, kUnread);
    for (const char* name : {"idx_catalog_contributors_name", "idx_catalog_classifications_scheme_value"}) {
        EXPECT_FALSE(indexExists(db, name)) << name;
    }
    for (const char* name : {"idx_catalog_contributors_catalog_role_order", "idx_catalog_classifications_catalog_scheme"}) {
        EXPECT_TRUE(indexExists(db, name)) << name;
    }
    EXPECT_EQ(textOf(db, "SELECT (SELECT COUNT(*) FROM catalog_contributors) || (SELECT COUNT(*) FROM "
                         "catalog_classifications)"),
              "12");
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kUnread));
}

// An older store loses the holdings' department index and the copies' organization-wide exact
// accession index, and keeps the rows and the indexes beside them; a new store has none to drop.
TEST(CatalogueBackfillMigrations, TheDepartmentAndExactAccessionIndexesAreDroppedAndTheRowsStay) {
    constexpr const char* kUnread = "2026_12_31_001100_holding_department_and_exact_accession_indexes";
    EXPECT_EQ(registered(kUnread)->description(),
              "Drop the holding department and organization exact accession indexes no read uses");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE library_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, catalog_id TEXT,
                                       reporting_department TEXT, deleted_at TEXT);
        CREATE TABLE copies (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, library_catalog_id TEXT,
                             accession_number TEXT, deleted_at TEXT);
        INSERT INTO library_catalogs VALUES ('h1', 't', 'l', 'r1', 'Physics', NULL);
        INSERT INTO copies VALUES ('c1', 't', 'l', 'h1', 'A-1', NULL), ('c2', 't', 'l', 'h1', 'A-2', NULL);
        CREATE INDEX collection_department_lookup ON library_catalogs(tenant_id, reporting_department, catalog_id);
        CREATE INDEX copies_register_accession_exact ON copies(tenant_id, accession_number) WHERE deleted_at IS NULL;
        CREATE INDEX copies_register_accession_order ON copies(tenant_id, accession_number COLLATE NOCASE, id)
            WHERE deleted_at IS NULL;
    )sql");
    runMigration(db, kUnread);
    for (const char* name : {"collection_department_lookup", "copies_register_accession_exact"}) {
        EXPECT_FALSE(indexExists(db, name)) << name;
    }
    EXPECT_TRUE(indexExists(db, "copies_register_accession_order"));
    EXPECT_EQ(textOf(db, "SELECT (SELECT COUNT(*) FROM library_catalogs) || (SELECT COUNT(*) FROM copies)"), "12");
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kUnread));
}

// An older store loses the organization records' category and type indexes, the copy identifiers'
// indexes by holding and value and by copy uuid, and the MARC sources' by organization and
// library, and keeps the rows and the indexes beside them; a new store has none to drop.
TEST(CatalogueBackfillMigrations, TheRecordAndCopySideTableIndexesNoReadTakesAreDroppedAndTheRowsStay) {
    constexpr const char* kUnread = "2027_01_01_000200_record_and_copy_side_table_indexes";
    EXPECT_EQ(registered(kUnread)->description(),
              "Drop the organization record, copy identifier and MARC source indexes no read uses");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE tenant_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT, catalog_id TEXT, material_type_key TEXT,
                                      recorded_category TEXT, detached_at TEXT);
        CREATE TABLE copy_identifiers (id TEXT PRIMARY KEY, copy_id TEXT, copy_uuid TEXT, tenant_id TEXT,
                                       library_catalog_id TEXT, identifier_type TEXT, normalized_value TEXT,
                                       is_current INTEGER, removed_at TEXT);
        CREATE TABLE collection_marc_sources (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT,
                                              library_catalog_id TEXT NOT NULL UNIQUE);
        INSERT INTO tenant_catalogs VALUES ('tc1', 't', 'c1', 'book', 'General', NULL);
        INSERT INTO copy_identifiers VALUES ('i1', 'cp1', 'u1', 't', 'h1', 'accession', 'a-1', 1, NULL);
        INSERT INTO collection_marc_sources VALUES ('m1', 't', 'l', 'h1');
        CREATE INDEX tenant_catalogs_category_lookup ON tenant_catalogs(tenant_id, material_type_key, recorded_category,
            detached_at);
        CREATE INDEX tenant_catalogs_category_filter ON tenant_catalogs(tenant_id, recorded_category, detached_at);
        CREATE INDEX idx_tenant_catalogs_material_lookup ON tenant_catalogs(tenant_id, material_type_key);
        CREATE INDEX idx_tenant_catalogs_catalog_lookup ON tenant_catalogs(catalog_id);
        CREATE INDEX idx_copy_identifier_catalog_value_lookup ON copy_identifiers(tenant_id, library_catalog_id,
            identifier_type, normalized_value, is_current, removed_at);
        CREATE INDEX idx_copy_identifier_uuid_current_lookup ON copy_identifiers(copy_uuid, identifier_type, is_current);
        CREATE INDEX idx_copy_identifier_catalog_current_lookup ON copy_identifiers(library_catalog_id, identifier_type,
            is_current, removed_at);
        CREATE INDEX collection_marc_sources_scope ON collection_marc_sources(tenant_id, library_id);
    )sql");
    runMigration(db, kUnread);
    for (const char* name : {"tenant_catalogs_category_lookup", "tenant_catalogs_category_filter",
                             "idx_tenant_catalogs_material_lookup", "idx_copy_identifier_catalog_value_lookup",
                             "idx_copy_identifier_uuid_current_lookup", "collection_marc_sources_scope"}) {
        EXPECT_FALSE(indexExists(db, name)) << name;
    }
    for (const char* name : {"idx_tenant_catalogs_catalog_lookup", "idx_copy_identifier_catalog_current_lookup"}) {
        EXPECT_TRUE(indexExists(db, name)) << name;
    }
    EXPECT_EQ(textOf(db, "SELECT (SELECT COUNT(*) FROM tenant_catalogs) || (SELECT COUNT(*) FROM copy_identifiers) || "
                         "(SELECT COUNT(*) FROM collection_marc_sources)"),
              "111");
    EXPECT_THROW(db.execute("INSERT INTO collection_marc_sources VALUES ('m2', 't', 'l', 'h1')"), sqlite::SqliteError);
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kUnread));
}

// An older store's holdings keep their rows, and the vendors and sources their defaults keep are
// in the new table, each once; a new store has no holdings table yet and nothing is made.
TEST(CatalogueBackfillMigrations, TheHoldingsAcquisitionValuesAreFilledOnceAndTheHoldingsStay) {
    constexpr const char* kValues = "2027_01_03_000500_holding_acquisition_values";
    EXPECT_EQ(registered(kValues)->description(),
              "Keep the vendors and sources of the holdings' acquisition defaults by value");
    auto db = olderCatalogueDatabase();
    db.execute(R"sql(
        INSERT INTO library_catalogs (id, tenant_id, library_id, acquisition_defaults_json) VALUES
            ('h1', 't', 'l', '{"copyFields":{"vendor":"Acme","source":"Gift"}}'),
            ('h2', 't', 'l', '{"barcodeSettings":{"source":"sequence"},"lots":[{"supplier":"Acme"}]}'),
            ('h3', 'u', 'l', '{"seller":"Acme"}'), ('h4', 't', 'l', NULL), ('h5', 't', 'l', '{bad');
    )sql");
    const std::string holdings = "SELECT group_concat(id || ':' || IFNULL(acquisition_defaults_json, '-'), ';') "
                                 "FROM (SELECT * FROM library_catalogs ORDER BY id)";
    const std::string before = textOf(db, holdings);
    runMigration(db, kValues);
    EXPECT_EQ(textOf(db, holdings), before);
    const std::string values = "SELECT group_concat(r, ';') FROM (SELECT tenant_id || '|' || value || '|' || "
                               "library_catalog_id AS r FROM holding_acquisition_values ORDER BY r)";
    EXPECT_EQ(textOf(db, values), "t|Acme|h1;t|Acme|h2;t|Gift|h1;t|sequence|h2;u|Acme|h3");
    EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kValues));
    EXPECT_FALSE(fresh.tableExists("holding_acquisition_values"));
}

// A store whose holdings' values were kept before their trigram index gets each organization's
// distinct values once, indexed, and the kept rows stay; a new store has nothing to index.
TEST(CatalogueBackfillMigrations, TheKeptAcquisitionValuesAreIndexedOnceByTrigram) {
    constexpr const char* kTexts = "2027_01_04_000600_holding_acquisition_value_texts";
    EXPECT_EQ(registered(kTexts)->description(),
              "Index the distinct vendors and sources of the holdings' acquisition defaults by trigram");
    auto db = olderCatalogueDatabase();
    db.execute(R"sql(
        INSERT INTO library_catalogs (id, tenant_id, library_id, acquisition_defaults_json) VALUES
            ('h1', 't', 'l', '{"copyFields":{"vendor":"Acme Books"}}'), ('h2', 't', 'l', '{"supplier":"Acme Books"}'),
            ('h3', 'u', 'l', '{"seller":"Acme Books"}');
    )sql");
    runMigration(db, "2027_01_03_000500_holding_acquisition_values");
    // As that migration left a store before the index existed.
    db.execute(R"sql(
        DROP TRIGGER holding_acquisition_value_texts_insert; DROP TRIGGER holding_acquisition_value_texts_delete;
        DROP TABLE holding_acquisition_value_fts; DROP TABLE holding_acquisition_value_texts;
    )sql");
    const std::string kept = "SELECT group_concat(r, ';') FROM (SELECT tenant_id || '|' || value || '|' || "
                             "library_catalog_id AS r FROM holding_acquisition_values ORDER BY r)";
    const std::string before = textOf(db, kept);
    runMigration(db, kTexts);
    EXPECT_EQ(textOf(db, kept), before);
    EXPECT_EQ(textOf(db, "SELECT group_concat(r, ';') FROM (SELECT t.tenant_id || '|' || t.value AS r FROM "
                         "holding_acquisition_value_fts f JOIN holding_acquisition_value_texts t ON t.id = f.rowid "
                         "WHERE holding_acquisition_value_fts MATCH '\"cme boo\"' ORDER BY r)"),
              "t|Acme Books;u|Acme Books");
    EXPECT_EQ(textOf(db, "PRAGMA integrity_check"), "ok");
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kTexts));
    EXPECT_FALSE(fresh.tableExists("holding_acquisition_value_texts"));
}

// --- The holdings' derived rows read by their key alone ------------------------------------------

// A store of an older build carries ten indexes on the holdings' copy summaries and search rows.
// The migration drops them all and keeps the rows and their keys; a new store has none to drop.
TEST(CatalogueBackfillMigrations, TheDerivedHoldingRowsKeepOnlyTheirKeys) {
    constexpr const char* kDerivedIndexes = "2026_12_31_000200_derived_holding_row_indexes";
    EXPECT_EQ(registered(kDerivedIndexes)->description(),
              "Drop the indexes of the holdings' derived rows, which are read only by their key");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE library_catalog_copy_summary (library_catalog_id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT,
            status_summary TEXT);
        CREATE TABLE copy_search_index (library_catalog_id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT,
            catalog_id TEXT, material_type_key TEXT, title_text TEXT, refreshed_at TEXT);
        INSERT INTO library_catalog_copy_summary VALUES ('h1', 't', 'l', 'available');
        INSERT INTO copy_search_index VALUES ('h1', 't', 'l', 'c1', 'book', 'dune', '2026-01-01');
        CREATE INDEX idx_library_catalog_summary_library_lookup ON library_catalog_copy_summary(tenant_id, library_id);
        CREATE INDEX idx_library_catalog_summary_status_lookup ON library_catalog_copy_summary(tenant_id, status_summary);
        CREATE INDEX idx_library_catalog_summary_library_status_lookup ON library_catalog_copy_summary(tenant_id, library_id, status_summary);
        CREATE INDEX idx_copy_search_index_library_lookup ON copy_search_index(tenant_id, library_id);
        CREATE INDEX idx_copy_search_index_catalog_lookup ON copy_search_index(tenant_id, catalog_id);
        CREATE INDEX idx_copy_search_index_material_lookup ON copy_search_index(tenant_id, material_type_key);
        CREATE INDEX idx_copy_search_index_library_material_lookup ON copy_search_index(tenant_id, library_id, material_type_key);
        CREATE INDEX idx_copy_search_index_library_refreshed_lookup ON copy_search_index(tenant_id, library_id, refreshed_at);
        CREATE INDEX idx_copy_search_index_title_lookup ON copy_search_index(tenant_id, title_text);
        CREATE INDEX idx_copy_search_index_library_title_lookup ON copy_search_index(tenant_id, library_id, title_text);
    )sql");
    runMigration(db, kDerivedIndexes);
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name IN "
                         "('library_catalog_copy_summary', 'copy_search_index') AND sql IS NOT NULL"),
              "0");
    EXPECT_EQ(textOf(db, "SELECT status_summary FROM library_catalog_copy_summary WHERE library_catalog_id = 'h1'"),
              "available");
    EXPECT_EQ(textOf(db, "SELECT title_text FROM copy_search_index WHERE library_catalog_id = 'h1'"), "dune");
    EXPECT_THROW(db.execute("INSERT INTO copy_search_index (library_catalog_id) VALUES ('h1')"), sqlite::SqliteError);
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kDerivedIndexes));
}

// --- Staged import payloads in a table of their own -----------------------------------------------

// Rows staged by an older build carry their payload in the row. The move keeps each payload byte
// for byte under its job and row number and drops the column; the row keeps everything else. On a
// store older still (no error flag yet), the flag step moves them first and flags rows by them.
TEST(CatalogueBackfillMigrations, StagedImportPayloadsMoveBesideTheirRowsUnchanged) {
    constexpr const char* kPayloads = "2026_12_21_001830_import_item_payloads";
    constexpr const char* kErrorFlag = "2026_12_18_000030_collection_import_error_flag";
    EXPECT_EQ(registered(kPayloads)->description(), "Keep staged import row payloads in a table of their own");
    const std::string withErrors = R"({"importErrors":["Bad ISBN"],"dataFields":{"basic":{"title":"A | B"}}})";
    const std::string plain = R"({"dataFields":{"basic":{"title":"  Spaced  "}},"libraryIds":["L1"]})";
    for (const bool flagged : {true, false}) {
        SCOPED_TRACE(flagged ? "error flag present" : "no error flag yet");
        auto db = baseline();
        db.execute(std::string("CREATE TABLE collection_import_job_items (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
                               "collection_import_job_id TEXT NOT NULL, row_number INTEGER NOT NULL, status TEXT "
                               "DEFAULT 'pending', processing_token TEXT, payload_json TEXT NOT NULL, result_json TEXT, "
                               "error_message TEXT, attempts INTEGER DEFAULT 0, processed_at TEXT, created_at TEXT, "
                               "updated_at TEXT") +
                   (flagged ? ", has_import_errors INTEGER NOT NULL DEFAULT 0)" : ")"));
        const sqlite::Params rows[] = {{"i1", "job-1", 1, withErrors, "completed", R"({"ok":true})"},
                                       {"i2", "job-1", 2, plain, "pending", nullptr},
                                       {"i3", "job-2", 1, plain, "failed", nullptr}};
        for (const auto& row : rows) {
            db.execute("INSERT INTO collection_import_job_items (id, tenant_id, collection_import_job_id, row_number, "
                       "payload_json, status, result_json) VALUES (?, 't', ?, ?, ?, ?, ?)",
                       {row[0], row[1], row[2], row[3], row[4], row[5]});
        }
        runMigration(db, flagged ? kPayloads : kErrorFlag);

        EXPECT_EQ(columnsOf(db, "collection_import_job_items").find("payload_json"), std::string::npos);
        EXPECT_EQ(valuesOf(db, "SELECT collection_import_job_id || ':' || row_number || '=' || payload_json FROM "
                               "collection_import_job_item_payloads ORDER BY 1"),
                  (std::vector<std::string>{"job-1:1=" + withErrors, "job-1:2=" + plain, "job-2:1=" + plain}));
        EXPECT_EQ(valuesOf(db, "SELECT id || ':' || status || ':' || IFNULL(result_json, '-') FROM "
                               "collection_import_job_items ORDER BY id"),
                  (std::vector<std::string>{R"(i1:completed:{"ok":true})", "i2:pending:-", "i3:failed:-"}));
        if (!flagged) {
            EXPECT_EQ(textOf(db, "SELECT group_concat(id) FROM collection_import_job_items WHERE has_import_errors = 1"),
                      "i1");
        }
        // Run again (a later step, a repeated migration): nothing moves twice.
        runMigration(db, kPayloads);
        EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM collection_import_job_item_payloads"), "3");
    }
}

// --- Root transaction of older circulation events ------------------------------------------------

// Events of an older store without a root transaction take their loan's root: a renewal's from its
// metadata, an issue its own id, an event whose transaction is gone its transaction id. Events that
// have a root keep it, and the root timeline index is there afterwards.
TEST(CatalogueBackfillMigrations, CirculationEventsWithoutARootTakeTheirLoansRoot) {
    constexpr const char* kRootBackfill = "2026_12_30_000200_circulation_event_root_backfill";
    EXPECT_EQ(registered(kRootBackfill)->description(), "Fill the root transaction of circulation events that lack one");
    auto db = baseline();
    db.execute(R"sql(
        CREATE TABLE circulation_transactions (id TEXT PRIMARY KEY, metadata_json TEXT);
        INSERT INTO circulation_transactions VALUES
            ('issue-1', NULL),
            ('renew-1', '{"root_transaction_id":" issue-1 ","renewed_from_transaction_id":"issue-1"}'),
            ('renew-2', '{"root_transaction_id":"","renewed_from_transaction_id":"renew-1"}'),
            ('broken', '{not json');
        CREATE TABLE circulation_events (id TEXT PRIMARY KEY, transaction_id TEXT, occurred_at TEXT);
        INSERT INTO circulation_events VALUES
            ('e1', 'issue-1', '2026-01-01'), ('e2', 'renew-1', '2026-01-10'), ('e3', 'renew-2', '2026-01-20'),
            ('e4', 'broken', '2026-01-21'), ('e5', 'gone', '2026-01-22'), ('e6', '  ', '2026-01-23'),
            ('e7', 'renew-1', '2026-01-24');
    )sql");
    runMigration(db, kRootBackfill);
    EXPECT_TRUE(indexExists(db, "idx_circulation_events_root_timeline"));
    EXPECT_EQ(textOf(db, "SELECT group_concat(id || '=' || COALESCE(root_transaction_id, '-'), ' ') FROM "
                         "(SELECT * FROM circulation_events ORDER BY id)"),
              "e1=issue-1 e2=issue-1 e3=renew-1 e4=broken e5=gone e6=- e7=issue-1");

    // A root already stored is kept; a second run changes nothing.
    db.execute("UPDATE circulation_events SET root_transaction_id = 'kept' WHERE id = 'e7'");
    db.execute("INSERT INTO circulation_events VALUES ('e8', 'renew-1', '2026-02-01', '')");
    runMigration(db, kRootBackfill);
    EXPECT_EQ(textOf(db, "SELECT root_transaction_id FROM circulation_events WHERE id = 'e7'"), "kept");
    EXPECT_EQ(textOf(db, "SELECT root_transaction_id FROM circulation_events WHERE id = 'e8'"), "issue-1");
    // A new store has no events table yet.
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kRootBackfill));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations

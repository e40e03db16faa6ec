#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;
using sqlite::Connection;

constexpr const char* kCardLists = "2026_05_25_000001_library_card_lists";
constexpr const char* kOwnerScope = "2026_05_30_120000_library_card_list_owner_scope";
constexpr const char* kTemplates = "2026_05_30_150000_library_card_templates";
constexpr const char* kAlignment = "2026_05_30_160000_library_card_cloud_schema_alignment";
constexpr const char* kPrintLabels = "2026_07_04_000010_print_label_storage";

const std::vector<std::string> kOwnIds = {kCardLists, kOwnerScope, kTemplates, kAlignment, kPrintLabels};

const std::vector<std::string> kTemplateColumns = {
    "id",         "tenant_id",     "name",         "description",    "category",      "template_type",
    "orientation", "status",       "is_default",   "is_protected",   "is_favorite",   "tags",
    "template_json", "canvas",     "front_design", "back_design",    "print_settings", "thumbnail_path",
    "version",    "created_at",    "updated_at",   "deleted_at"};

TEST(CardsLabelsMigrations, FreshDatabaseGetsEveryTableWithItsFullColumnSet) {
    auto db = baseline();
    runMigrationsBetween(db, "", kPrintLabels);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"library_card_lists",
         {"id", "tenant_id", "name", "description", "status", "members_count", "created_by", "last_generated_at",
          "created_at", "updated_at"}},
        {"library_card_list_members", {"id", "tenant_id", "list_id", "member_id", "created_at", "updated_at"}},
        {"library_card_generation_jobs",
         {"id", "tenant_id", "list_id", "template_id", "output_type", "status", "total", "processed", "success",
          "failed", "progress", "member_snapshot", "export_path", "report", "created_at", "completed_at"}},
        {"library_card_templates", kTemplateColumns},
        {"library_card_assets",
         {"id", "tenant_id", "template_id", "asset_type", "name", "file_path", "mime_type", "file_size", "width",
          "height", "metadata", "created_at", "updated_at"}},
        {"library_card_settings", {"id", "tenant_id", "settings", "created_at", "updated_at"}},
        {"library_card_jobs",
         {"id", "tenant_id", "template_id", "list_id", "job_type", "source_mode", "filters", "member_ids",
          "member_snapshot", "output_type", "status", "total", "processed", "success", "failed", "progress",
          "report", "export_path", "started_at", "completed_at", "created_at", "updated_at"}},
        {"print_label_lists",
         {"id", "tenant_id", "name", "description", "source_type", "status", "items_count", "last_generated_at",
          "created_at", "updated_at", "deleted_at"}},
        {"print_label_list_items", {"id", "tenant_id", "list_id", "copy_id", "created_at", "updated_at"}},
        {"print_label_templates",
         {"id", "tenant_id", "name", "label_type", "status", "is_default", "template_json", "updated_at"}},
        {"print_label_settings", {"id", "tenant_id", "settings_json", "updated_at"}},
        {"print_label_printer_calibration_profiles",
         {"id", "tenant_id", "user_id", "name", "profile_json", "is_default", "created_at", "updated_at",
          "deleted_at"}},
        {"print_label_jobs",
         {"id", "tenant_id", "template_id", "list_id", "job_type", "source_mode", "filters_json", "copy_ids_json",
          "output_type", "status", "total", "processed", "success", "failed", "progress", "report_json",
          "export_path", "started_at", "completed_at", "created_at", "updated_at"}},
    };
    for (const auto& [table, columns] : expected) {
        EXPECT_EQ(db.columnNames(table), columns) << table;
    }

    // New tables keep the NOT NULL of their creation (completion declares defaults instead) and their
    // text defaults.
    struct Declared {
        const char* table;
        const char* column;
        int notNull;
        const char* defaultValue;
    };
    for (const auto& c : std::vector<Declared>{
             {"library_card_lists", "status", 0, "'active'"},
             {"library_card_templates", "category", 0, "'general'"},
             {"library_card_templates", "version", 0, "1"},
             {"library_card_assets", "tenant_id", 1, "<null>"},
             {"library_card_assets", "mime_type", 1, "<null>"},
             {"library_card_assets", "asset_type", 0, "'decorative'"},
             {"library_card_jobs", "tenant_id", 1, "<null>"},
             {"library_card_jobs", "source_mode", 0, "'selected'"},
             {"print_label_lists", "source_type", 0, "'copies'"},
             {"print_label_jobs", "source_mode", 0, "'list'"},
             {"print_label_templates", "label_type", 0, "'barcode'"},
         }) {
        const auto row = db.queryOne("SELECT \"notnull\", dflt_value FROM pragma_table_info(?) WHERE name = ?",
                                     {c.table, c.column});
        ASSERT_TRUE(row) << c.table << "." << c.column;
        EXPECT_EQ((*row)["notnull"], c.notNull) << c.table << "." << c.column;
        EXPECT_EQ((*row)["dflt_value"].is_null() ? "<null>" : (*row)["dflt_value"].get<std::string>(), c.defaultValue)
            << c.table << "." << c.column;
    }

    struct Index {
        const char* table;
        const char* name;
        bool unique;
    };
    for (const auto& index : std::vector<Index>{
             {"library_card_lists", "idx_library_card_lists_tenant", false},
             {"library_card_lists", "idx_library_card_lists_owner", false},
             {"library_card_lists", "idx_library_card_lists_owner_name", true},
             {"library_card_list_members", "idx_library_card_list_members_list", false},
             {"library_card_generation_jobs", "idx_library_card_generation_jobs_list", false},
             {"library_card_templates", "idx_library_card_templates_tenant", false},
             {"library_card_templates", "idx_library_card_templates_type", false},
             {"library_card_templates", "idx_library_card_templates_tenant_name", true},
             {"library_card_assets", "idx_library_card_assets_template", false},
             {"library_card_assets", "idx_library_card_assets_tenant_type", false},
             {"library_card_jobs", "idx_library_card_jobs_template", false},
             {"library_card_jobs", "idx_library_card_jobs_list", false},
             {"library_card_jobs", "idx_library_card_jobs_tenant_status", false},
             {"print_label_lists", "idx_print_label_lists_tenant", false},
             {"print_label_list_items", "idx_print_label_items_list", false},
             {"print_label_templates", "idx_print_label_templates_tenant", false},
             {"print_label_printer_calibration_profiles", "idx_print_label_printer_profiles_tenant", false},
             {"print_label_jobs", "idx_print_label_jobs_scope", false},
         }) {
        EXPECT_TRUE(indexExists(db, index.name)) << index.name;
        EXPECT_EQ(isUniqueIndex(db, index.table, index.name), index.unique) << index.name;
    }
    EXPECT_FALSE(indexExists(db, "idx_library_card_lists_owner_name_lookup"));
    EXPECT_FALSE(indexExists(db, "idx_library_card_templates_tenant_name_lookup"));
}

TEST(CardsLabelsMigrations, UniqueNamesAndMembershipsRefuseOnlyRealDuplicates) {
    auto db = baseline();
    runMigrationsBetween(db, "", kPrintLabels);
    const std::string list = "INSERT INTO library_card_lists (id, tenant_id, created_by, name) VALUES (?, ?, ?, ?)";
    const std::string cardTemplate = "INSERT INTO library_card_templates (id, tenant_id, name) VALUES (?, ?, ?)";
    const std::string member =
        "INSERT INTO library_card_list_members (id, tenant_id, list_id, member_id) VALUES (?, 't1', ?, ?)";
    const std::string labelItem =
        "INSERT INTO print_label_list_items (id, tenant_id, list_id, copy_id) VALUES (?, 't1', ?, ?)";
    const std::string cardSettings = "INSERT INTO library_card_settings (id, tenant_id) VALUES (?, ?)";
    const std::string labelSettings = "INSERT INTO print_label_settings (id, tenant_id) VALUES (?, ?)";
    struct Case {
        std::string what;
        std::string sql;
        sqlite::Params params;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"first list", list, {"l1", "t1", "staff-1", "Main Hall"}, false},
        {"same name in other letter case, same creator", list, {"l2", "t1", "staff-1", "MAIN HALL"}, true},
        {"same name, other creator", list, {"l3", "t1", "staff-2", "main hall"}, false},
        {"same name, other organization", list, {"l4", "t2", "staff-1", "Main Hall"}, false},
        {"first template", cardTemplate, {"c1", "t1", "Student"}, false},
        {"template name in other letter case", cardTemplate, {"c2", "t1", "student"}, true},
        {"template name in another organization", cardTemplate, {"c3", "t2", "Student"}, false},
        {"member on a list", member, {"m1", "l1", "mem-1"}, false},
        {"same member on the same list", member, {"m2", "l1", "mem-1"}, true},
        {"same member on another list", member, {"m3", "l3", "mem-1"}, false},
        {"copy on a label list", labelItem, {"i1", "pl1", "copy-1"}, false},
        {"same copy on the same label list", labelItem, {"i2", "pl1", "copy-1"}, true},
        {"card settings of an organization", cardSettings, {"s1", "t1"}, false},
        {"second card settings row", cardSettings, {"s2", "t1"}, true},
        {"label settings of an organization", labelSettings, {"p1", "t1"}, false},
        {"second label settings row", labelSettings, {"p2", "t1"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusedAsDuplicate(db, c.sql, c.params), c.refused) << c.what;
    }
}

TEST(CardsLabelsMigrations, ListNamesRepeatedByOlderDataFallBackToALookupIndex) {
    auto db = baseline();
    runMigrationsBetween(db, "", kCardLists);
    db.execute(
        "INSERT INTO library_card_lists (id, tenant_id, created_by, name) VALUES "
        "('l1', 't1', 'staff-1', 'Grade 5'), ('l2', 't1', 'staff-1', 'grade 5')");
    EXPECT_NO_THROW(runMigrationsBetween(db, kCardLists, kPrintLabels));
    EXPECT_TRUE(indexExists(db, "idx_library_card_lists_owner_name_lookup"));
    EXPECT_FALSE(indexExists(db, "idx_library_card_lists_owner_name"));
    EXPECT_TRUE(indexExists(db, "idx_library_card_lists_owner"));
    EXPECT_EQ(textOf(db, "SELECT group_concat(name, '|') FROM (SELECT name FROM library_card_lists ORDER BY id)"),
              "Grade 5|grade 5");
    // The lookup index keeps the names' letter-case-blind ordering.
    EXPECT_NE(textOf(db, "SELECT sql FROM sqlite_master WHERE name = 'idx_library_card_lists_owner_name_lookup'")
                  .find("name COLLATE NOCASE"),
              std::string::npos);
}

TEST(CardsLabelsMigrations, OlderTemplateTableIsCompletedAndItsLookupIndexIsNotRetried) {
    auto db = baseline();
    runMigrationsBetween(db, "", kOwnerScope);
    // A template table as the card store made it before the full column set.
    db.execute(
        "CREATE TABLE library_card_templates (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, "
        "template_json TEXT)");
    db.execute(
        "INSERT INTO library_card_templates VALUES ('c1', 't1', 'Staff', '{\"w\":85}'), ('c2', 't1', 'STAFF', NULL)");
    runMigrationsBetween(db, kOwnerScope, kTemplates);

    auto completed = kTemplateColumns;
    completed.erase(std::find(completed.begin(), completed.end(), "template_json"));
    completed.insert(completed.begin() + 3, "template_json");
    EXPECT_EQ(db.columnNames("library_card_templates"), completed);
    EXPECT_EQ(textOf(db,
                     "SELECT category || '|' || template_type || '|' || orientation || '|' || status || '|' || "
                     "is_default || '|' || version || '|' || template_json FROM library_card_templates "
                     "WHERE id = 'c1'"),
              "general|horizontal|landscape|active|0|1|{\"w\":85}");
    EXPECT_TRUE(indexExists(db, "idx_library_card_templates_tenant_name_lookup"));
    EXPECT_FALSE(indexExists(db, "idx_library_card_templates_tenant_name"));

    // Even once the repeat is gone, the alignment keeps the lookup index rather than trying again.
    db.execute("DELETE FROM library_card_templates WHERE id = 'c2'");
    runMigrationsBetween(db, kTemplates, kPrintLabels);
    EXPECT_TRUE(indexExists(db, "idx_library_card_templates_tenant_name_lookup"));
    EXPECT_FALSE(indexExists(db, "idx_library_card_templates_tenant_name"));
}

TEST(CardsLabelsMigrations, OlderAssetSettingsAndJobTablesGainColumnsWithDefaultsInTheirRows) {
    auto db = baseline();
    runMigrationsBetween(db, "", kTemplates);
    db.execute("CREATE TABLE library_card_assets (id TEXT PRIMARY KEY, template_id TEXT, file_path TEXT)");
    db.execute("INSERT INTO library_card_assets VALUES ('a1', 'c1', '/cards/logo.png')");
    db.execute("CREATE TABLE library_card_settings (id TEXT PRIMARY KEY, settings TEXT)");
    db.execute("INSERT INTO library_card_settings VALUES ('s1', '{\"dpi\":300}')");
    db.execute("CREATE TABLE library_card_jobs (id TEXT PRIMARY KEY, list_id TEXT, status TEXT)");
    db.execute("INSERT INTO library_card_jobs VALUES ('j1', 'l1', 'completed')");
    runMigrationsBetween(db, kTemplates, kPrintLabels);

    EXPECT_EQ(db.columnNames("library_card_assets"),
              (std::vector<std::string>{"id", "template_id", "file_path", "tenant_id", "asset_type", "name",
                                        "mime_type", "file_size", "width", "height", "metadata", "created_at",
                                        "updated_at"}));
    EXPECT_EQ(textOf(db,
                     "SELECT tenant_id || '|' || asset_type || '|' || quote(name) || '|' || file_path || '|' || "
                     "quote(mime_type) || '|' || file_size FROM library_card_assets"),
              "local-organization|decorative|''|/cards/logo.png|''|0");

    EXPECT_EQ(db.columnNames("library_card_settings"),
              (std::vector<std::string>{"id", "settings", "tenant_id", "created_at", "updated_at"}));
    EXPECT_EQ(textOf(db, "SELECT tenant_id || '|' || settings FROM library_card_settings"),
              "local-organization|{\"dpi\":300}");

    EXPECT_EQ(db.columnNames("library_card_jobs"),
              (std::vector<std::string>{"id", "list_id", "status", "tenant_id", "template_id", "job_type",
                                        "source_mode", "filters", "member_ids", "member_snapshot", "output_type",
                                        "total", "processed", "success", "failed", "progress", "report",
                                        "export_path", "started_at", "completed_at", "created_at",
                                        "updated_at"}));
    EXPECT_EQ(textOf(db,
                     "SELECT tenant_id || '|' || status || '|' || job_type || '|' || source_mode || '|' || "
                     "output_type || '|' || total FROM library_card_jobs"),
              "local-organization|completed|generate|selected|pdf|0");
    for (const char* index : {"idx_library_card_assets_tenant_type", "idx_library_card_jobs_tenant_status"}) {
        EXPECT_TRUE(indexExists(db, index)) << index;
    }
}

TEST(CardsLabelsMigrations, AlignmentAloneMakesTheCloudShapedTemplateTable) {
    auto db = Connection::openInMemory();
    runMigrationOutsideTransaction(db, kAlignment);
    auto cloudShape = kTemplateColumns;
    std::erase(cloudShape, "description");
    std::erase(cloudShape, "is_protected");
    EXPECT_EQ(db.columnNames("library_card_templates"), cloudShape);
    EXPECT_TRUE(isUniqueIndex(db, "library_card_templates", "idx_library_card_templates_tenant_name"));
    EXPECT_TRUE(db.tableExists("library_card_assets"));
    EXPECT_TRUE(db.tableExists("library_card_settings"));
    EXPECT_TRUE(db.tableExists("library_card_jobs"));
}

TEST(CardsLabelsMigrations, RunningTheStepsAgainChangesNothing) {
    // Once on a fresh database, once where both name indexes fell back to lookup indexes.
    auto fresh = baseline();
    runMigrationsBetween(fresh, "", kPrintLabels);

    auto older = baseline();
    runMigrationsBetween(older, "", kCardLists);
    older.execute(
        "INSERT INTO library_card_lists (id, tenant_id, created_by, name) VALUES ('l1', 't1', 's', 'A'), "
        "('l2', 't1', 's', 'a')");
    older.execute("CREATE TABLE library_card_templates (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT)");
    older.execute("INSERT INTO library_card_templates VALUES ('c1', 't1', 'X'), ('c2', 't1', 'x')");
    runMigrationsBetween(older, kCardLists, kPrintLabels);

    for (auto* db : {&fresh, &older}) {
        const auto before = schemaDump(*db);
        for (const auto& id : kOwnIds) runMigrationOutsideTransaction(*db, id);
        EXPECT_EQ(schemaDump(*db), before);
    }
    EXPECT_EQ(textOf(older, "SELECT count(*) FROM library_card_lists"), "2");
}

TEST(CardsLabelsMigrations, OwnerScopeSkipsAMissingListTable) {
    auto db = Connection::openInMemory();
    EXPECT_NO_THROW(runMigrationOutsideTransaction(db, kOwnerScope));
    EXPECT_EQ(textOf(db, "SELECT count(*) FROM sqlite_master"), "0");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations

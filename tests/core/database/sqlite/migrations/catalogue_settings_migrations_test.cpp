#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_migration_fixture.h"
#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/migrations/migration_steps.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::catalogue_fixture;
using namespace shelvora::testing::schema_probe;

constexpr const char* kDepartment = "2026_09_05_000007_collection_department";
constexpr const char* kMarcSources = "2026_09_05_000017_marc_catalog_sources";
constexpr const char* kCategory = "2026_09_09_000020_collection_category";
constexpr const char* kAccession = "2026_10_27_000001_collection_accession_settings";
constexpr const char* kAccessionRevision = "2026_10_27_000002_collection_accession_settings_revision";

void runCatalogueSteps(sqlite::Connection& db) {
    collectionDepartmentStep(db);
    collectionCategoryStep(db);
    marcCatalogSourcesStep(db);
}

std::string category(sqlite::Connection& db, const std::string& table, const std::string& id) {
    return textOf(db, "SELECT recorded_category FROM " + table + " WHERE id = ?", {id});
}

std::string department(sqlite::Connection& db, const std::string& id) {
    return textOf(db, "SELECT reporting_department FROM library_catalogs WHERE id = ?", {id});
}

TEST(CatalogueSettingsMigrations, RegisteredWithTheirIdsAndDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kDepartment, "Index recorded collection departments for reporting"},
        {kMarcSources, "Preserve original library MARC catalog sources"},
        {kCategory, "Index recorded categories for collection filtering"},
        {kAccession, "Add tenant scoped global accession number generation mode"},
        {kAccessionRevision, "Add revision compare-and-set support to accession settings"},
    };
    for (const auto& [id, description] : expected) {
        EXPECT_EQ(registered(id)->description(), description) << id;
    }
}

TEST(CatalogueSettingsMigrations, NewDatabaseWithoutCatalogueTablesGetsOnlyTheOwnTables) {
    auto db = migratedThrough(kAccessionRevision);

    EXPECT_FALSE(db.tableExists("library_catalogs"));
    EXPECT_FALSE(exists(db, "trigger", "collection_department_0"));
    EXPECT_FALSE(exists(db, "trigger", "tenant_catalogs_category_insert"));
    EXPECT_TRUE(db.tableExists("collection_marc_sources"));
    EXPECT_FALSE(exists(db, "index", "collection_marc_sources_scope"));

    // Only the local organization has a settings row, and it is manual.
    const auto rows = db.query("SELECT id, tenant_id, mode, revision, updated_by, created_at, updated_at "
                               "FROM collection_accession_settings");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], "collection-accession-settings-local-organization");
    EXPECT_EQ(rows[0]["tenant_id"], "local-organization");
    EXPECT_EQ(rows[0]["mode"], "manual");
    EXPECT_EQ(rows[0]["revision"], 1);
    EXPECT_TRUE(rows[0]["updated_by"].is_null());
    EXPECT_EQ(rows[0]["created_at"], rows[0]["updated_at"]);
    EXPECT_TRUE(std::regex_match(rows[0]["created_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")));

    // The catalogue store later creates its tables and runs the steps again.
    db.execute(R"sql(
        CREATE TABLE tenant_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT, catalog_id TEXT, material_type_key TEXT,
            local_metadata_json TEXT, detached_at TEXT);
        CREATE TABLE library_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, tenant_catalog_id TEXT,
            catalog_id TEXT, material_type_key TEXT, local_metadata_json TEXT, deleted_at TEXT);
    )sql");
    runCatalogueSteps(db);
    for (const char* trigger : {"collection_department_0", "collection_department_1", "collection_department_tenant",
                                "tenant_catalogs_category_insert", "tenant_catalogs_category_update",
                                "library_catalogs_category_insert", "library_catalogs_category_update",
                                "collection_category_inherit"}) {
        EXPECT_TRUE(exists(db, "trigger", trigger)) << trigger;
    }
    EXPECT_FALSE(exists(db, "index", "collection_department_lookup"));
    // The holdings' categories are searched; the organization records' only through them.
    for (const char* index : {"library_catalogs_category_lookup", "library_catalogs_category_filter"}) {
        EXPECT_TRUE(exists(db, "index", index)) << index;
    }
    for (const char* index : {"tenant_catalogs_category_lookup", "tenant_catalogs_category_filter"}) {
        EXPECT_FALSE(exists(db, "index", index)) << index;
    }
    EXPECT_TRUE(columnExists(db, "library_catalogs", "reporting_department"));
    EXPECT_EQ(textOf(db, "SELECT \"notnull\" || ' ' || dflt_value FROM pragma_table_info('tenant_catalogs') "
                         "WHERE name = 'recorded_category'"),
              "1 ''");
}

// The category expression, as the one-time fill and the triggers apply it.
const std::vector<std::pair<const char*, const char*>> kCategoryCases = {
    {R"({"dataFields":{"category":{"category":"  Fiction "}}})", "Fiction"},
    {R"({"dataFields":{"category":"Fiction"}})", "Fiction"},
    {R"({"dataFields":{"category":{"category":5}}})", "5"},
    {R"({"dataFields":{"category":{"category":2.5}}})", "2.5"},
    {R"({"dataFields":{"category":7}})", "7"},
    {R"({"dataFields":{"category":{"name":"Fiction"}}})", ""},
    {R"({"dataFields":{"category":{"category":{"name":"Fiction"}}}})", ""},
    {R"({"dataFields":{"category":["Fiction"]}})", ""},
    {R"({"dataFields":{"category":true}})", ""},
    {R"({"dataFields":{"category":{"category":true}}})", ""},
    {R"({"dataFields":{"category":null}})", ""},
    {R"({"dataFields":{"basic":{"title":"Dune"}}})", ""},
    {"not json", ""},
    {nullptr, ""},
};

TEST(CatalogueSettingsMigrations, CategoryIsFilledOnceForStoredRowsAndKeptByTriggersForNewOnes) {
    auto db = olderCatalogueDatabase();
    for (size_t i = 0; i < kCategoryCases.size(); ++i) {
        db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json) VALUES (?, 'org-1', ?)",
                   {"old-" + std::to_string(i), kCategoryCases[i].first ? sqlite::Value(kCategoryCases[i].first)
                                                                         : sqlite::Value()});
    }
    runMigration(db, kCategory);
    for (size_t i = 0; i < kCategoryCases.size(); ++i) {
        const auto metadata = kCategoryCases[i].first ? sqlite::Value(kCategoryCases[i].first) : sqlite::Value();
        EXPECT_EQ(category(db, "tenant_catalogs", "old-" + std::to_string(i)), kCategoryCases[i].second)
            << (kCategoryCases[i].first ? kCategoryCases[i].first : "NULL");

        // Inserted after the migration: the insert trigger.
        db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json) VALUES (?, 'org-1', ?)",
                   {"new-" + std::to_string(i), metadata});
        EXPECT_EQ(category(db, "tenant_catalogs", "new-" + std::to_string(i)), kCategoryCases[i].second);

        // Changed after the migration: the update trigger.
        db.execute("UPDATE tenant_catalogs SET local_metadata_json = ? WHERE id = 'old-0'", {metadata});
        EXPECT_EQ(category(db, "tenant_catalogs", "old-0"), kCategoryCases[i].second);
    }
}

TEST(CatalogueSettingsMigrations, OrganizationRowsInsertedWithTheirCategoryAreNotWrittenAgain) {
    auto db = olderCatalogueDatabase();
    runMigration(db, kCategory);
    db.execute("CREATE TEMP TABLE rewrites (id TEXT)");
    db.execute("CREATE TEMP TRIGGER count_rewrites AFTER UPDATE OF recorded_category ON tenant_catalogs "
               "BEGIN INSERT INTO rewrites VALUES (NEW.id); END");
    const auto rewritten = [&](const std::string& id) {
        return textOf(db, "SELECT COUNT(*) FROM rewrites WHERE id = ?", {id}) != "0";
    };
    const std::string given = "INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json, recorded_category) "
                              "VALUES (?1, 'org-1', ?2, " + collectionCategoryValue("?2") + ")";
    for (size_t i = 0; i < kCategoryCases.size(); ++i) {
        const auto metadata = kCategoryCases[i].first ? sqlite::Value(kCategoryCases[i].first) : sqlite::Value();
        const std::string expected = kCategoryCases[i].second;
        const std::string label = kCategoryCases[i].first ? kCategoryCases[i].first : "NULL";
        const std::string n = std::to_string(i);

        // Written with the value worked out (a bulk import): what the trigger would store, left alone.
        db.execute(given, {"given-" + n, metadata});
        EXPECT_EQ(category(db, "tenant_catalogs", "given-" + n), expected) << label;
        EXPECT_FALSE(rewritten("given-" + n)) << label;

        // Without the column, or with a value that does not match: the trigger writes it.
        db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json) VALUES (?, 'org-1', ?)",
                   {"plain-" + n, metadata});
        EXPECT_EQ(category(db, "tenant_catalogs", "plain-" + n), expected) << label;
        EXPECT_EQ(rewritten("plain-" + n), !expected.empty()) << label;
        db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json, recorded_category) "
                   "VALUES (?, 'org-1', ?, 'stale')",
                   {"stale-" + n, metadata});
        EXPECT_EQ(category(db, "tenant_catalogs", "stale-" + n), expected) << label;
    }

    // An insert trigger of the earlier form, which wrote every row again, is made again in this one.
    db.execute("DROP TRIGGER tenant_catalogs_category_insert");
    db.execute("CREATE TRIGGER tenant_catalogs_category_insert AFTER INSERT ON tenant_catalogs BEGIN "
               "UPDATE tenant_catalogs SET recorded_category = 'old form' WHERE id = NEW.id; END");
    collectionCategoryStep(db);
    db.execute(given, {"after-step", kCategoryCases[0].first});
    EXPECT_EQ(category(db, "tenant_catalogs", "after-step"), kCategoryCases[0].second);
    EXPECT_FALSE(rewritten("after-step"));
}

// A store made before the organization insert trigger skipped rows inserted with their category
// keeps the earlier trigger until this migration makes it again; what the store holds stays.
TEST(CatalogueSettingsMigrations, StoresMadeEarlierGetTheOrganizationInsertTriggerThatSkipsGivenCategories) {
    constexpr const char* kInsertTrigger = "2026_12_23_000100_organization_category_insert_trigger";
    EXPECT_EQ(registered(kInsertTrigger)->description(),
              "Write an organization record's category on insert only when it differs");
    auto db = olderCatalogueDatabase();
    runMigration(db, kCategory);
    db.execute("DROP TRIGGER tenant_catalogs_category_insert");
    db.execute("CREATE TRIGGER tenant_catalogs_category_insert AFTER INSERT ON tenant_catalogs BEGIN "
               "UPDATE tenant_catalogs SET recorded_category = " + collectionCategoryValue("NEW.local_metadata_json") +
               " WHERE id = NEW.id; END");
    const std::string fiction = kCategoryCases[0].first;
    db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json) VALUES ('stored', 'org-1', ?)", {fiction});
    db.execute("INSERT INTO library_catalogs (id, tenant_id, library_id, tenant_catalog_id) "
               "VALUES ('holding', 'org-1', 'lib-1', 'stored')");
    const std::string otherTriggers = textOf(db, "SELECT group_concat(name || sql, '|') FROM (SELECT name, sql FROM "
                                                 "sqlite_master WHERE type = 'trigger' AND name <> "
                                                 "'tenant_catalogs_category_insert' ORDER BY name)");

    runMigration(db, kInsertTrigger);
    EXPECT_NE(textOf(db, "SELECT sql FROM sqlite_master WHERE name = 'tenant_catalogs_category_insert'")
                  .find("NEW.recorded_category IS NOT"),
              std::string::npos);
    EXPECT_EQ(textOf(db, "SELECT group_concat(name || sql, '|') FROM (SELECT name, sql FROM sqlite_master WHERE "
                         "type = 'trigger' AND name <> 'tenant_catalogs_category_insert' ORDER BY name)"),
              otherTriggers);
    EXPECT_EQ(category(db, "tenant_catalogs", "stored"), "Fiction");
    EXPECT_EQ(category(db, "library_catalogs", "holding"), "Fiction");

    db.execute("CREATE TEMP TABLE rewrites (id TEXT)");
    db.execute("CREATE TEMP TRIGGER count_rewrites AFTER UPDATE OF recorded_category ON tenant_catalogs "
               "BEGIN INSERT INTO rewrites VALUES (NEW.id); END");
    // Inserted with its category (as the bulk import writes it): left alone; without it: written.
    db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json, recorded_category) "
               "VALUES ('given', 'org-1', ?1, " + collectionCategoryValue("?1") + ")",
               {fiction});
    db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json) VALUES ('plain', 'org-1', ?)", {fiction});
    EXPECT_EQ(category(db, "tenant_catalogs", "given"), "Fiction");
    EXPECT_EQ(category(db, "tenant_catalogs", "plain"), "Fiction");
    EXPECT_EQ(textOf(db, "SELECT group_concat(id) FROM rewrites"), "plain");

    // Run again, or on a store without the catalogue tables: nothing changes, nothing fails.
    EXPECT_NO_THROW(runMigration(db, kInsertTrigger));
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tenant_catalogs_category_insert'"), "1");
    auto fresh = baseline();
    EXPECT_NO_THROW(runMigration(fresh, kInsertTrigger));
    EXPECT_FALSE(exists(fresh, "trigger", "tenant_catalogs_category_insert"));
}

TEST(CatalogueSettingsMigrations, LibraryRowsInheritCategoryOnlyFromTheirOwnOrganizationAndDepartmentAlways) {
    auto db = olderCatalogueDatabase();
    const auto metadata = [](const char* category, const char* department) {
        return std::string(R"({"dataFields":{"category":{"category":")") + category +
               R"("},"basic":{"department":")" + department + R"("}}})";
    };
    db.execute("INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json) VALUES ('tc-1', 'org-1', ?)",
               {metadata("Fiction", " Arts ")});
    // Stored before the migrations: own metadata, inherited metadata, and a link into another
    // organization's row.
    db.execute(R"sql(
        INSERT INTO library_catalogs (id, tenant_id, library_id, tenant_catalog_id, local_metadata_json) VALUES
            ('own', 'org-1', 'lib-1', 'tc-1', '{"dataFields":{"category":"Poetry","basic":{"department":"Lit"}}}'),
            ('inherits', 'org-1', 'lib-1', 'tc-1', NULL),
            ('foreign', 'org-2', 'lib-9', 'tc-1', NULL),
            ('bare', 'org-1', 'lib-1', NULL, '{"dataFields":{}}');
    )sql");
    runMigration(db, kDepartment);
    runMigration(db, kCategory);

    const auto expectRows = [&](const char* when, std::vector<std::vector<std::string>> expected) {
        for (const auto& row : expected) {
            EXPECT_EQ(category(db, "library_catalogs", row[0]), row[1]) << when << ": " << row[0];
            EXPECT_EQ(department(db, row[0]), row[2]) << when << ": " << row[0];
        }
    };
    expectRows("filled", {{"own", "Poetry", "Lit"},
                          {"inherits", "Fiction", "Arts"},
                          {"foreign", "", "Arts"},
                          {"bare", "", ""}});

    // A change of the organization row reaches its own organization's holdings through their
    // record index; a holding of another organization linked to it keeps what it had.
    db.execute("UPDATE tenant_catalogs SET local_metadata_json = ? WHERE id = 'tc-1'", {metadata("History", "Social")});
    expectRows("organization row changed", {{"own", "Poetry", "Lit"},
                                            {"inherits", "History", "Social"},
                                            {"foreign", "", "Arts"}});

    db.execute(R"sql(
        INSERT INTO library_catalogs (id, tenant_id, library_id, tenant_catalog_id, local_metadata_json) VALUES
            ('new-inherits', 'org-1', 'lib-2', 'tc-1', NULL),
            ('new-foreign', 'org-3', 'lib-3', 'tc-1', NULL);
    )sql");
    expectRows("inserted", {{"new-inherits", "History", "Social"}, {"new-foreign", "", "Social"}});

    // Own metadata given up and taken again; the link moved to the row's own organization.
    db.execute("UPDATE library_catalogs SET local_metadata_json = NULL WHERE id = 'own'");
    db.execute("UPDATE library_catalogs SET tenant_id = 'org-1' WHERE id = 'new-foreign'");
    db.execute("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'inherits'", {metadata("Maps", "Geo")});
    expectRows("library rows changed", {{"own", "History", "Social"},
                                        {"new-foreign", "History", "Social"},
                                        {"inherits", "Maps", "Geo"}});
}

TEST(CatalogueSettingsMigrations, RunningTheStepsAgainChangesNeitherSchemaNorData) {
    auto db = olderCatalogueDatabase();
    db.execute(R"sql(
        INSERT INTO tenant_catalogs (id, tenant_id, local_metadata_json)
            VALUES ('tc-1', 'org-1', '{"dataFields":{"category":"Fiction","basic":{"department":"Arts"}}}');
        INSERT INTO library_catalogs (id, tenant_id, library_id, tenant_catalog_id) VALUES ('lc-1', 'org-1', 'lib-1', 'tc-1');
    )sql");
    runCatalogueSteps(db);
    ASSERT_EQ(category(db, "library_catalogs", "lc-1"), "Fiction");
    ASSERT_EQ(department(db, "lc-1"), "Arts");

    // Values the triggers do not watch: a second fill would overwrite them.
    db.execute("UPDATE tenant_catalogs SET recorded_category = 'kept'");
    db.execute("UPDATE library_catalogs SET recorded_category = 'kept', reporting_department = 'kept'");
    const auto before = schemaSnapshot(db);
    runCatalogueSteps(db);
    EXPECT_EQ(schemaSnapshot(db), before);
    EXPECT_EQ(category(db, "tenant_catalogs", "tc-1"), "kept");
    EXPECT_EQ(category(db, "library_catalogs", "lc-1"), "kept");
    EXPECT_EQ(department(db, "lc-1"), "kept");
}

TEST(CatalogueSettingsMigrations, MarcSourcesKeepOneSourcePerLibraryCatalogueRow) {
    auto db = olderCatalogueDatabase();
    db.execute("INSERT INTO tenants (id, name) VALUES ('org-1', 'Org')");
    db.execute("INSERT INTO library_catalogs (id, tenant_id, library_id) VALUES ('lc-1', 'org-1', 'lib-1')");
    runMigration(db, kMarcSources);
    marcCatalogSourcesStep(db);

    const std::string insert =
        "INSERT INTO collection_marc_sources (id, tenant_id, library_id, library_catalog_id, tenant_catalog_id, "
        "catalog_id, record_index, format, encoding, mapping_version, source_hash, raw_base64, record_json, "
        "created_at, updated_at) VALUES (?, 'org-1', 'lib-1', 'lc-1', 'tc-1', 'c-1', 0, 'marc21', 'utf-8', 1, "
        "'hash', 'AAAA', '{}', 't', 't')";
    db.execute(insert, {"m-1"});
    EXPECT_THROW(db.execute(insert, {"m-2"}), sqlite::SqliteError);
    EXPECT_FALSE(exists(db, "index", "collection_marc_sources_scope"));

    // The source goes with its catalogue row.
    db.execute("PRAGMA foreign_keys = ON");
    db.execute("DELETE FROM library_catalogs WHERE id = 'lc-1'");
    EXPECT_EQ(textOf(db, "SELECT COUNT(*) FROM collection_marc_sources"), "0");
}

TEST(CatalogueSettingsMigrations, AccessionModeIsAutoOnlyWhereStoredSettingsSaySo) {
    auto db = olderCatalogueDatabase();
    addMissingColumns(db, "users", {{"global_prefs", "TEXT"}});
    const std::vector<std::pair<const char*, const char*>> defaults = {
        {"org-mode", R"({"accessionSettings":{"mode":"auto"}})"},
        {"org-flag", R"({"numbering":[{"accessionSettings":{"autoGenerate":true}}]})"},
        {"org-text", R"({"accessionSettings":"{\"mode\":\"auto\"}"})"},
        {"org-top-level", R"({"mode":"auto","autoGenerate":true})"},
        {"org-flag-text", R"({"accessionSettings":{"mode":"manual","autoGenerate":"true"}})"},
        {"org-broken", "{not json"},
        {"org-many", R"({"accessionSettings":{"mode":"manual"}})"},
        {"org-many", R"({"accessionSettings":{"nested":{"mode":"auto"}}})"},
    };
    int n = 0;
    for (const auto& [tenant, json] : defaults) {
        db.execute("INSERT INTO library_catalogs (id, tenant_id, library_id, acquisition_defaults_json) "
                   "VALUES (?, ?, 'lib-1', ?)",
                   {"lc-" + std::to_string(++n), tenant, json});
    }
    db.execute("INSERT INTO library_catalogs (id, tenant_id, library_id) VALUES ('lc-null', 'org-none', 'lib-1')");
    db.execute(R"sql(
        INSERT INTO users (uuid, global_prefs) VALUES
            ('u-1', '{"collections.add_item.entry_preferences. org-7 ":{"accessionSettings":{"autoGenerate":true}},
                      "collections.add_item.entry_preferences.  ":{"accessionSettings":{"mode":"auto"}},
                      "collections.add_item.other.org-8":{"accessionSettings":{"mode":"auto"}},
                      "interface.theme":"dark"}'),
            ('u-2', 'not json'),
            ('u-3', '["collections.add_item.entry_preferences.org-9"]'),
            ('u-4', NULL);
    )sql");

    runMigration(db, kAccession);
    runMigration(db, kAccessionRevision);

    std::map<std::string, std::string> modes;
    for (const auto& row : db.query("SELECT id, tenant_id, mode, revision FROM collection_accession_settings")) {
        const std::string tenant = row["tenant_id"];
        modes[tenant] = row["mode"];
        EXPECT_EQ(row["id"], "collection-accession-settings-" + tenant);
        EXPECT_EQ(row["revision"], 1);
    }
    EXPECT_EQ(modes, (std::map<std::string, std::string>{{"local-organization", "manual"},
                                                         {"org-7", "auto"},
                                                         {"org-broken", "manual"},
                                                         {"org-flag", "auto"},
                                                         {"org-flag-text", "manual"},
                                                         {"org-many", "auto"},
                                                         {"org-mode", "auto"},
                                                         {"org-text", "auto"},
                                                         {"org-top-level", "manual"}}));
}

TEST(CatalogueSettingsMigrations, OlderSettingsTableKeepsItsRowsAndGainsRevisionOne) {
    auto db = olderCatalogueDatabase();
    db.execute(R"sql(
        CREATE TABLE collection_accession_settings (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL UNIQUE,
            mode TEXT NOT NULL DEFAULT 'manual', updated_by TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
        INSERT INTO collection_accession_settings VALUES
            ('s-1', 'local-organization', 'auto', 'staff-1', 'c', 'u'),
            ('s-2', 'org-2', 'manual', NULL, 'c', 'u');
        INSERT INTO library_catalogs (id, tenant_id, library_id, acquisition_defaults_json)
            VALUES ('lc-1', 'org-2', 'lib-1', '{"accessionSettings":{"mode":"auto"}}');
    )sql");
    runMigration(db, kAccession);
    runMigration(db, kAccessionRevision);

    std::vector<std::string> rows;
    for (const auto& row : db.query("SELECT id, tenant_id, mode, revision, updated_by FROM collection_accession_settings "
                                    "ORDER BY id")) {
        rows.push_back(row.dump());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        R"({"id":"s-1","tenant_id":"local-organization","mode":"auto","revision":1,"updated_by":"staff-1"})",
                        R"({"id":"s-2","tenant_id":"org-2","mode":"manual","revision":1,"updated_by":null})",
                    }));
    EXPECT_EQ(textOf(db, "SELECT \"notnull\" || ' ' || dflt_value FROM pragma_table_info('collection_accession_settings') "
                         "WHERE name = 'revision'"),
              "1 1");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations

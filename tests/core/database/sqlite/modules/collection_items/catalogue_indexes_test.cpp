#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/catalogue_list_pages.h"
#include "core/database/sqlite/modules/collection_items/category_options.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/copy_page_query.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_target_clearing.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "core/database/sqlite/modules/navigation_count_module.h"
#include "core/database/sqlite/modules/print_label_module.h"
#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/services/reporting_definition_catalog.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// A catalogue store as an installation has it: every trigger in place, the dashboard's tallies
// too, and no statistics, so the engine plans by the schema alone.
class CatalogueIndexesTest : public testing::ItemCreationStoreTest {
protected:
    CatalogueIndexesTest() {
        inTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
        exec("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
             "created_at, updated_at) VALUES (?, '[]', 1, 'x', 'x')",
             {kTenant});
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, created_at, "
             "updated_at) "
             "VALUES ('m-1', ?, 'user-m-1', 'type-1', '', 'Reader One', 'active', 'x', 'x')",
             {kTenant});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('m-1-L1', ?, 'm-1', 'L1')",
             {kTenant});
    }

    // A book with a classification of each of two schemes, its copies numbered and shelved.
    static Json book(const std::string& title, const std::vector<std::string>& libraries, const std::string& prefix,
                     int copies = 1) {
        Json made = payload(title, libraries, numberedCopies(copies, prefix));
        made["dataFields"]["classification"] = {{"ddcNumber", "813.54"}, {"callNumber", "813.54 HER"}};
        return made;
    }

    static Json numberedCopies(int count, const std::string& prefix) {
        Json rows = copyRows(count, prefix);
        for (auto& row : rows) {
            row["barcode"] = "B" + row["accessionNumber"].get<std::string>();
            row["shelfLocation"] = "Stack A";
        }
        return rows;
    }

    static std::string isbn13(int i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "978%010d", i);
        return digits;
    }

    void importRows(const Json& rows, const std::string& mode) {
        auto& jobs = collectionItems().importJobs();
        const std::string job = jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", mode)["job"]["id"];
        jobs.appendCollectionImportJobRows(kTenant, job, rows, std::nullopt);
        jobs.startCollectionImportJob(kTenant, job);
        Json answer;
        do {
            answer = jobs.processCollectionImportJob(kTenant, job, 50);
        } while (answer["hasMore"] == true);
    }

    void widenedWork() {
        // Record matching by ISBN, row by row and set-based, and a MARC row.
        for (const char* mode : {"create", "update", "upsert"}) {
            Json few = Json::array();
            Json many = Json::array();
            for (int i = 1; i <= 30; ++i) {
                Json row = book("Numbered " + std::to_string(i), {"L1"}, std::string("N-") + mode + std::to_string(i) + "-");
                row.erase("tenant_id");
                row["dataFields"]["basic"]["isbn13"] = isbn13(i);
                (i <= 3 ? few : many).push_back(row);
            }
            Json marc = book("Marc record", {"L1"}, std::string("MARC-") + mode + "-");
            marc.erase("tenant_id");
            marc["marcSource"] = marcSource();
            if (std::string(mode) == "create") few.push_back(marc);
            importRows(few, mode);
            importRows(many, mode);
        }
        // The shelf locations and a stock check of one.
        auto& locations = store().libraryLocations();
        locations.createLibraryLocationRow({{"tenant_id", kTenant}, {"library_id", "L1"}, {"code", "Stack B"}});
        locations.getLibraryLocationPage(kTenant, "L1", 1, 25, "");
        locations.getLibraryLocationPage(kTenant, "L1", 1, 25, "stack");
        const Json location = locations.getLibraryLocationRows(kTenant, "L1", "Stack A").at(0);
        const Json session = locations.createInventorySessionRow(
            {{"tenant_id", kTenant}, {"library_id", "L1"}, {"name", "Check"}, {"location_codes", {"Stack A"}}});
        const std::string sessionId = session["id"];
        locations.scanInventorySessionItem(kTenant, "L1", sessionId, "BHELD-1-1", "scan", "Stack A");
        locations.scanInventorySessionItem(kTenant, "L1", sessionId, "HELD-2-1", "manual", "Stack A");
        const Json detail = locations.getInventorySessionDetail(kTenant, "L1", sessionId, "", 1, 25, "all", "");
        locations.getInventorySessionDetail(kTenant, "L1", sessionId, "Stack A", 1, 25, "pending", "Held");
        for (const auto& item : detail["items"]) {
            if (item["result"] == "pending") {
                locations.resolveInventorySessionItem(kTenant, "L1", sessionId, item["id"], "mark_missing", "");
                break;
            }
        }
        locations.completeInventorySessionRow(kTenant, "L1", sessionId);
        locations.getInventorySessionPage(kTenant, "L1", 1, "all");
        locations.updateLibraryLocationRow(location["id"], {{"code", "Stack C"}, {"name", "C"}});
        // Labels of a few copies.
        auto& labels = store().printLabels();
        std::vector<std::string> copyIds;
        for (const auto& copy : rows("SELECT id FROM copies WHERE deleted_at IS NULL ORDER BY id LIMIT 4")) {
            copyIds.push_back(copy["id"].get<std::string>());
        }
        const std::string list =
            labels.createPrintLabelListRow({{"tenant_id", kTenant}, {"name", "Spines"}, {"copy_ids", copyIds}})["list"]["id"];
        labels.getPrintLabelListRows(kTenant);
        labels.getPrintLabelListDetailRow(list);
        labels.generatePrintLabelListRow(list, Json::object());
        labels.refreshPrintLabelPreviewSampleRows(kTenant);
        // The register by type and category, the navigation counts.
        collection::AccessionRegisterRequest register_;
        register_.tenantId = kTenant;
        register_.materialType = "book";
        register_.category = "\"General\"";
        collectionItems().accessionRegister().getAccessionRegisterRows(register_);
        register_.libraryId = "L1";
        collectionItems().accessionRegister().getAccessionRegisterRows(register_);
        // A copy by its exact accession number, in one library and in the whole organization.
        collection::AccessionRegisterRequest exact;
        exact.tenantId = kTenant;
        exact.search = "HELD-1-1";
        exact.searchField = "accession";
        exact.searchMatch = "exact";
        collectionItems().accessionRegister().getAccessionRegisterRows(exact);
        exact.libraryId = "L1";
        collectionItems().accessionRegister().getAccessionRegisterRows(exact);
        store().navigationCounts().getNavigationCounts(kTenant, std::string("L1"));
        store().navigationCounts().getNavigationCounts(kTenant, std::nullopt);
        for (const auto& library : {std::optional<std::string>(), std::optional<std::string>("L1")}) {
            for (const bool forReport : {false, true}) {
                collection::CategoryOptionsRequest options;
                options.tenantId = kTenant;
                options.materialType = "book";
                options.libraryId = library;
                options.forReport = forReport;
                collectionItems().categoryOptions().getCollectionCategoryOptions(options);
            }
        }
        // Every report, unfiltered and by department and category.
        exec("INSERT OR IGNORE INTO users (uuid, name, role, is_system_admin) VALUES ('report-owner', 'Owner', 'owner', 0)");
        for (const auto& module : ReportingDefinitionCatalog::modules()) {
            store().reporting().getLocalReportDefinitions(kTenant, "report-owner", module);
            for (const auto& definition : ReportingDefinitionCatalog::forModule(module)) {
                if (!ReportDatasets::find(definition.dataset.value_or(definition.module))) continue;
                for (const auto& filters : {Json::object(), Json{{"department", "Physics"}, {"category", "General"}},
                                            Json{{"library_id", "L1"}}}) {
                    Json request{{"report_key", definition.key}, {"date_preset", "all"}};
                    for (const auto& [k, v] : filters.items()) request["filters"][k] = v;
                    store().reporting().runLocalReport(kTenant, "report-owner", definition.module, request);
                }
            }
        }
    }

    // The other readers of the records' and copies' side tables: titles without an ISBN matched by
    // their title, a copy's history, the check whether a local catalogue has rows to move into the
    // configured organization, and a library cleared before its migration runs again (rolled back).
    void sideTableReaders() {
        Json untitled = Json::array();
        for (int i = 1; i <= 12; ++i) {
            Json row = payload((i % 2 ? "Held " : "Untitled ") + std::to_string(i), {"L1"},
                               numberedCopies(1, "T-" + std::to_string(i) + "-"));
            row.erase("tenant_id");
            untitled.push_back(row);
        }
        importRows(untitled, "create");
        const std::string copy =
            row("SELECT id FROM copies WHERE barcode = 'BHELD-1-1' AND library_id = 'L1'")->at("id").get<std::string>();
        collectionItems().accessionAnalysis().getAccessionRegisterTimeline(kTenant, copy);
        collectionItems().tenantNormalization().normalizeCollectionItemTenant(kTenant, "org-before-sign-in");
        store().withConnection([](sqlite::Connection& db) {
            const sqlite::Savepoint cleared(db, "cleared_library");
            legacy_store::clearLegacyTarget(db, kTenant, "L2", {}, {});
        });
    }

    // Every statement naming one of `tables` that a librarian's catalogue work runs:
    // an import in each mode, a book typed in, edited and deleted, the list's pages under each
    // sort, filter and smart list (with and without a library) with their counts, the item and
    // its copy page, the accession register, the desk's look-ups by barcode and title with an
    // issue and a return, the dashboard; and every trigger and tally recount statement naming one.
    std::vector<std::string> workStatements(const std::vector<std::string>& tables) {
        for (int i = 1; i <= 8; ++i) {
            Json held = book("Held " + std::to_string(i), {"L1", "L2"}, "HELD-" + std::to_string(i) + "-");
            creation().createCollectionItemRow(held);
        }
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            auto& jobs = collectionItems().importJobs();
            Json rows = Json::array();
            for (int i = 1; i <= 3; ++i) {
                Json row = book("Imported " + std::to_string(i), {"L1"}, "IMP-" + std::to_string(i) + "-");
                row.erase("tenant_id");
                rows.push_back(row);
            }
            for (const char* mode : {"create", "update", "upsert"}) {
                const std::string job = jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", mode)["job"]["id"];
                jobs.appendCollectionImportJobRows(kTenant, job, rows, std::nullopt);
                jobs.startCollectionImportJob(kTenant, job);
                jobs.processCollectionImportJob(kTenant, job, 10);
            }
            Json typed = book("By hand", {"L1"}, "HAND-", 2);
            const std::string byHand = creation().createCollectionItemRow(typed)["id"];
            collection::CatalogRecordUpdate(store()).updateCollectionItemCatalogRow(
                kTenant, byHand,
                {{"basic", {{"title", "By hand, edited"}, {"author", "Brian Herbert"}}},
                 {"classification", {{"ddcNumber", "813.6"}}}},
                "book", std::string("Book"));
            auto& list = collectionItems().itemList();
            std::vector<collection::CollectionListFilter> extra(3);
            extra[0].search = "HELD-1-1";
            extra[0].searchField = "accession_number";
            extra[1].materialType = "book";
            extra[2].materialType = "book";
            extra[2].category = "\"General\"";
            testing::readCatalogueListPages(list, kTenant, extra);
            list.getCollectionItemRowById(kTenant, byHand);
            collection::CopyPageRequest copyPage;
            copyPage.tenantId = kTenant;
            copyPage.libraryCatalogId = byHand;
            collectionItems().copyPages().getCollectionItemCopyRows(copyPage);
            copyPage.search = "HAND";
            copyPage.status = "available";
            collectionItems().copyPages().getCollectionItemCopyRows(copyPage);
            for (const auto& library : {std::string(), std::string("L1")}) {
                collection::AccessionRegisterRequest register_;
                register_.tenantId = kTenant;
                if (!library.empty()) register_.libraryId = library;
                collectionItems().accessionRegister().getAccessionRegisterRows(register_);
                register_.search = "HELD";
                register_.shelfLocation = "Stack";
                collectionItems().accessionRegister().getAccessionRegisterRows(register_);
            }
            auto& desk = collectionItems().circulation();
            desk.lookupCirculationCopies(kTenant, "BHELD-1-1", "issue", "L1", 5);
            desk.lookupCirculationCopies(kTenant, "HELD-2-1", "issue", "", 5);
            desk.lookupCirculationCopies(kTenant, "Held", "issue", "", 5);
            const std::string copy =
                row("SELECT id FROM copies WHERE barcode = 'BHELD-3-1' AND library_id = 'L1'")->at("id").get<std::string>();
            const Json loan = desk.issueCollectionCopy(kTenant, copy, std::nullopt, "", "m-1", Json::object());
            desk.lookupCirculationCopies(kTenant, "BHELD-3-1", "return", "L1", 5);
            desk.returnCollectionCopy(kTenant, loan["id"].get<std::string>(), Json::object());
            store().dashboard().getDashboardOverviewData(kTenant, "L1", "daily");
            widenedWork();
            sideTableReaders();
            collection::ItemBatchDeletion(store(), collectionItems().schema()).batchDeleteCollectionItemRows(kTenant, {byHand});
            statements = recorded.statements();
        }
        for (const auto& trigger : rows("SELECT sql FROM sqlite_master WHERE type = 'trigger'")) {
            for (const auto& statement : testing::triggerStatements(trigger["sql"].get<std::string>())) {
                statements.push_back(statement);
            }
        }
        for (const auto group :
             {dashboard::DashboardTallyGroup::copies, dashboard::DashboardTallyGroup::members, dashboard::DashboardTallyGroup::events}) {
            for (const auto& sql : dashboard::dashboardTallyRecountStatements(group)) statements.push_back(sql);
        }
        testing::keepStatementsNaming(statements, tables);
        return statements;
    }

    // Each statement's plan; a walk of a whole table through an index keeps no index name. The
    // clearing's statements read its list of cleared rows, a table of the connection's own.
    std::map<std::string, std::string> plansOf(const std::vector<std::string>& statements) {
        exec("CREATE TEMP TABLE IF NOT EXISTS legacy_cleared_records (kind TEXT NOT NULL, id TEXT NOT NULL, "
             "PRIMARY KEY (kind, id))");
        return testing::statementPlans(store(), statements, true);
    }

    // Whether `plan` is `before` but for steps that moved to one of the `former` indexes (put back
    // last, they win the planner's ties) matching the very terms the step matched before: the same
    // rows either way.
    static bool tiedOnAFormerIndex(const std::string& before, const std::string& plan,
                                   const std::vector<std::string>& former) {
        const auto using_ = [](const std::string& step) { return step.substr(0, step.find(" USING ")); };
        const auto terms = [](const std::string& step) { return step.substr(std::min(step.find(" ("), step.size())); };
        const auto sameTerms = [&](const std::string& was, const std::string& is) {
            return using_(was) == using_(is) && terms(was) == terms(is) &&
                   std::any_of(former.begin(), former.end(),
                               [&](const auto& index) { return is.find(" INDEX " + index + " ") != std::string::npos; });
        };
        std::istringstream wasSteps(before), isSteps(plan);
        std::string was, is;
        bool tie = true;
        while (std::getline(wasSteps, was) && std::getline(isSteps, is)) tie = tie && (was == is || sameTerms(was, is));
        return tie && !std::getline(wasSteps, was) && !std::getline(isSteps, is);
    }

    // The statements whose plan differs from `before` once `index` is dropped (the drop is rolled
    // back after: an index dropped and made again would move to the schema's end and win ties).
    std::vector<std::string> plansMovedWithout(const std::string& index, const std::vector<std::string>& statements,
                                               const std::map<std::string, std::string>& before) {
        exec("SAVEPOINT without_index");
        exec("DROP INDEX " + index);
        const auto without = plansOf(statements);
        exec("ROLLBACK TO without_index");
        exec("RELEASE without_index");
        std::vector<std::string> moved;
        for (const auto& [sql, plan] : without) {
            if (before.at(sql) != plan) moved.push_back(sql + "\nwith:\n" + before.at(sql) + "without:\n" + plan);
        }
        return moved;
    }
};

// A record's contributors and classifications are read by their record: every statement of the
// work naming them plans alike with the contributors' index by name and the classifications' by
// scheme and value put back, but for the checks whether a record already has a contributor of a
// name or a classification of a value, which then went through every contribution of that name
// or every record of that class instead of the record's own few rows.
TEST_F(CatalogueIndexesTest, ARecordsContributorsAndClassificationsAreReadByTheirRecordAlone) {
    const std::vector<std::pair<std::string, std::string>> former = {
        {"idx_catalog_contributors_name", "catalog_contributors (name)"},
        {"idx_catalog_classifications_scheme_value", "catalog_classifications (scheme, value)"},
    };
    for (const auto& [name, on] : former) {
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE name = '" + name + "'"), 0) << name;
    }
    const auto statements = workStatements({"catalog_contributors", "catalog_classifications"});
    EXPECT_GT(statements.size(), 20U);
    const auto now = plansOf(statements);
    for (const auto& [name, on] : former) exec("CREATE INDEX " + name + " ON " + on);
    // Each former read and the read by the record that serves it now.
    const std::pair<std::string, std::string> byRecord[] = {
        {"INDEX idx_catalog_contributors_name (name=?)", "INDEX idx_catalog_contributors_catalog_role_order (catalog_id=?)"},
        {"INDEX idx_catalog_classifications_scheme_value (scheme=? AND value=?)",
         "INDEX idx_catalog_classifications_catalog_scheme (catalog_id=? AND scheme=?)"},
    };
    std::map<std::string, std::size_t> swapped;
    for (auto [sql, plan] : plansOf(statements)) {
        EXPECT_EQ(plan.find("no such index"), std::string::npos) << plan << sql;
        for (const auto& [was, is] : byRecord) {
            for (auto at = plan.find(was); at != std::string::npos; at = plan.find(was, at + 1)) {
                plan.replace(at, was.size(), is);
                ++swapped[was];
            }
        }
        EXPECT_EQ(now.at(sql), plan) << sql;
    }
    // The work does run those checks.
    for (const auto& [was, is] : byRecord) EXPECT_GT(swapped[was], 0U) << was;
}

// The holdings keep no index by department and the copies none by organization and exact
// accession number: every statement of the work naming holdings or copies (now with record
// matching by ISBN and a MARC row in each import mode, the shelf locations and a stock check,
// labels, the register by category and by exact accession across the organization, the category
// options, the navigation counts and every report with and without a department and category)
// plans alike with both put back.
TEST_F(CatalogueIndexesTest, NoPlanReadsTheHoldingsByDepartmentOrTheCopiesByOrganizationAndExactAccession) {
    const std::vector<std::pair<std::string, std::string>> former = {
        {"collection_department_lookup", "library_catalogs(tenant_id, reporting_department, catalog_id)"},
        {"copies_register_accession_exact", "copies(tenant_id, accession_number) WHERE deleted_at IS NULL"},
    };
    for (const auto& [name, on] : former) {
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE name = '" + name + "'"), 0) << name;
    }
    const auto statements = workStatements({"library_catalogs", "copies"});
    // The work filters by department and searches an exact accession across the organization.
    for (const std::string read : {"lc.reporting_department = ", "probe.accession_number = ?"}) {
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(),
                                [&](const std::string& sql) { return sql.find(read) != std::string::npos; }))
            << read;
    }
    const auto now = plansOf(statements);
    std::vector<std::string> names;
    for (const auto& [name, on] : former) {
        exec("CREATE INDEX " + name + " ON " + on);
        names.push_back(name);
    }
    std::size_t tied = 0;
    for (const auto& [sql, plan] : plansOf(statements)) {
        EXPECT_EQ(plan.find("no such index"), std::string::npos) << plan << sql;
        const std::string& before = now.at(sql);
        if (before == plan) continue;
        EXPECT_TRUE(tiedOnAFormerIndex(before, plan, names)) << sql << "\nwithout:\n" << before << "with:\n" << plan;
        ++tied;
    }
    EXPECT_LT(tied, 10U);
}

// The organization records keep no index by category or type, the copy identifiers none by
// holding and value nor by copy uuid, and the MARC sources none by organization and library: every
// statement of the work naming those tables or the records, copy events and batches (now with
// titles matched by their title, a copy's history, the check for local rows to move into the
// organization, and a library cleared before its migration runs again) plans alike with the six
// put back. Each index those tables keep beside their keys serves a read of its own.
TEST_F(CatalogueIndexesTest, TheRecordsAndCopiesSideTablesKeepOnlyTheIndexesAReadTakes) {
    const std::vector<std::pair<std::string, std::string>> former = {
        {"tenant_catalogs_category_lookup", "tenant_catalogs(tenant_id, material_type_key, recorded_category, detached_at)"},
        {"tenant_catalogs_category_filter", "tenant_catalogs(tenant_id, recorded_category, detached_at)"},
        {"idx_tenant_catalogs_material_lookup", "tenant_catalogs(tenant_id, material_type_key)"},
        {"idx_copy_identifier_catalog_value_lookup",
         "copy_identifiers(tenant_id, library_catalog_id, identifier_type, normalized_value, is_current, removed_at)"},
        {"idx_copy_identifier_uuid_current_lookup", "copy_identifiers(copy_uuid, identifier_type, is_current)"},
        {"collection_marc_sources_scope", "collection_marc_sources(tenant_id, library_id)"},
    };
    for (const auto& [name, on] : former) {
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE name = '" + name + "'"), 0) << name;
    }
    const auto statements = workStatements(
        {"tenant_catalogs", "catalogs", "copy_events", "copy_identifiers", "copy_batches", "collection_marc_sources"});
    for (const std::string read : {"INSERT INTO collection_marc_sources", "FROM copy_batches WHERE tenant_id = ?1",
                                   "DELETE FROM \"copy_events\" WHERE tenant_id = ? AND library_id = ?",
                                   "FROM copy_events WHERE copy_uuid = ?3", "FROM tenant_catalogs tc WHERE tc.catalog_id",
                                   "FROM copy_identifiers WHERE library_catalog_id = ?"}) {
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(),
                                [&](const std::string& sql) { return sql.find(read) != std::string::npos; }))
            << read;
    }
    const auto now = plansOf(statements);

    // Kept: the organization records by record (whether any organization still adopts a record
    // cleared with a library), the events by library (a library's events cleared) and the batches
    // by organization (whether a local catalogue has rows to move).
    for (const char* kept : {"idx_tenant_catalogs_catalog_lookup", "idx_copy_events_library_timeline",
                             "idx_copy_batches_library_lookup"}) {
        EXPECT_FALSE(plansMovedWithout(kept, statements, now).empty()) << kept;
    }

    std::vector<std::string> names;
    for (const auto& [name, on] : former) {
        exec("CREATE INDEX " + name + " ON " + on);
        names.push_back(name);
    }
    for (const auto& [sql, plan] : plansOf(statements)) {
        EXPECT_EQ(plan.find("no such index"), std::string::npos) << plan << sql;
        const std::string& before = now.at(sql);
        if (before == plan) continue;
        EXPECT_TRUE(tiedOnAFormerIndex(before, plan, names)) << sql << "\nwithout:\n" << before << "with:\n" << plan;
    }
}

// A copy's history reads the copy, its own events and its loans, found by its id and uuid: no step
// walks the organization's copies, events or loans through an index by organization, testing each.
TEST_F(CatalogueIndexesTest, ACopysHistoryReadsItsOwnEventsAndLoansAlone) {
    auto statements = workStatements({"copy_events", "circulation_transactions", "copies"});
    std::erase_if(statements, [](const std::string& sql) { return sql.find("UNION SELECT rowid FROM") == std::string::npos; });
    ASSERT_EQ(statements.size(), 3U);
    const auto reads =
        testing::wholeOrganizationReads(store(), statements, {"copy_events", "circulation_transactions", "copies", "cp"});
    EXPECT_TRUE(reads.empty()) << reads.front();
    for (const auto& [sql, plan] : plansOf(statements)) {
        EXPECT_NE(plan.find("USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << sql << "\n" << plan;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

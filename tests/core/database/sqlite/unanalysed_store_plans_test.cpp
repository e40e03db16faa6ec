#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/catalogue_list_pages.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/copy_page_query.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// The tables of a library's size: a plan that walks one of them, or all its rows of an
// organization or library, costs the whole library per statement.
const std::set<std::string> kLargeTables = {"copies", "library_catalogs", "catalogs", "members", "member_libraries"};

// A store as real installations have it: every trigger in place, the dashboard's tallies too,
// and no statistics (no installation runs ANALYZE), so the engine plans by the schema alone.
class UnanalysedStorePlansTest : public testing::ItemCreationStoreTest {
protected:
    UnanalysedStorePlansTest() {
        inTransaction([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
        exec("DROP TABLE IF EXISTS sqlite_stat1");
        exec("DROP TABLE IF EXISTS sqlite_stat4");
    }

    // "<where>: <step>: <statement>" for every step of the statements' plans that walks a large
    // table or reads it by organization or library alone; a statement the engine cannot plan is a
    // finding too.
    std::vector<std::string> faultsOf(const std::string& where, const std::vector<std::string>& statements) {
        std::vector<std::string> faults;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& sql : statements) {
                std::string error;
                testing::planSteps(db, sql, error);
                if (!error.empty()) faults.push_back(where + ": not planned (" + error + "): " + sql);
            }
        });
        std::vector<std::string> found = testing::wholeTableScans(store(), statements, kLargeTables);
        for (auto& read : testing::wholeOrganizationReads(store(), statements, kLargeTables)) found.push_back(read);
        // Each finding with the statement's whole plan.
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& finding : found) {
                const std::string step = finding.substr(0, finding.find(": "));
                const std::string name = step.substr(step.find(' ') + 1, step.find(' ', step.find(' ') + 1) - step.find(' ') - 1);
                std::string plan;
                std::string error;
                bool subquery = false;
                for (const auto& planned : testing::planSteps(db, finding.substr(finding.find(": ") + 2), error)) {
                    plan += "\n    " + planned;
                    // A subquery the statement calls by the name of the table's alias.
                    subquery = subquery || planned == "CO-ROUTINE " + name || planned == "MATERIALIZE " + name;
                }
                if (!subquery) faults.push_back(where + ": " + finding + plan);
            }
        });
        return faults;
    }

    static std::string listed(const std::vector<std::string>& faults) {
        std::string text;
        for (const auto& fault : faults) text += fault + "\n";
        return text;
    }

    std::vector<std::pair<std::string, std::string>> triggers() {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& row : rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name")) {
            found.emplace_back(row["name"].get<std::string>(), row["sql"].get<std::string>());
        }
        return found;
    }

    // Every statement that names one of `tables` while an import, a book by hand, the list's pages
    // under each sort, filter and smart list (with and without a library) with their counts, an
    // item read, two desk lookups and a deletion run, and every trigger statement that names one.
    std::vector<std::string> catalogueWorkStatements(const std::vector<std::string>& tables) {
        for (int i = 1; i <= 8; ++i) {
            Json held = payload("Held " + std::to_string(i), {"L1", "L2"}, copyRows(1, "HELD-" + std::to_string(i) + "-"));
            creation().createCollectionItemRow(held);
        }
        std::vector<std::string> statements;
        {
            const testing::StatementTrace recorded(store());
            auto& jobs = collectionItems().importJobs();
            Json rows = Json::array();
            for (int i = 1; i <= 3; ++i) {
                Json row = payload("Imported " + std::to_string(i), {"L1"}, copyRows(1, "IMP-" + std::to_string(i) + "-"));
                row.erase("tenant_id");
                rows.push_back(row);
            }
            const std::string job = jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
            jobs.appendCollectionImportJobRows(kTenant, job, rows, std::nullopt);
            jobs.startCollectionImportJob(kTenant, job);
            jobs.processCollectionImportJob(kTenant, job, 10);
            Json book = payload("By hand", {"L1"}, copyRows(2, "HAND-"));
            const std::string byHand = creation().createCollectionItemRow(book)["id"];
            auto& list = collectionItems().itemList();
            testing::readCatalogueListPages(list, kTenant);
            list.getCollectionItemRowById(kTenant, byHand);
            collectionItems().circulation().lookupCirculationCopies(kTenant, "HELD-1-1", "issue", "L1", 5);
            collectionItems().circulation().lookupCirculationCopies(kTenant, "Held", "issue", "", 5);
            collection::ItemBatchDeletion(store(), collectionItems().schema()).batchDeleteCollectionItemRows(kTenant, {byHand});
            for (const auto& statement : recorded.statements()) statements.push_back(statement);
        }
        for (const auto& [name, sql] : triggers()) {
            for (const auto& statement : testing::triggerStatements(sql)) statements.push_back(statement);
        }
        testing::keepStatementsNaming(statements, tables);
        return statements;
    }

    std::map<std::string, std::string> plansOf(const std::vector<std::string>& statements) {
        return testing::statementPlans(store(), statements);
    }
};

TEST_F(UnanalysedStorePlansTest, EveryTriggerStatementReachesItsRowsThroughTheirKeys) {
    // The triggers that once read a whole library per row, with the plan step they took.
    const std::string prefix = dashboard::kDashboardTallyTriggerPrefix;
    const struct {
        std::string trigger;
        std::string forbidden;
    } known[] = {
        {prefix + "library_catalogs_insert", "idx_copies_tenant_library_active_lookup"},
        {prefix + "library_catalogs_update", "idx_copies_tenant_library_active_lookup"},
        {prefix + "library_catalogs_delete", "idx_copies_tenant_library_active_lookup"},
        {prefix + "members_insert", "idx_member_libraries_tenant_library_member"},
        {prefix + "members_update", "idx_member_libraries_tenant_library_member"},
        {prefix + "members_delete", "idx_member_libraries_tenant_library_member"},
        {"collection_department_tenant", "SCAN library_catalogs"},
        // The register's kept count reads no copy: each write adds to one tally row by its key.
        {"copy_register_count_v2_insert", "copies"},
        {"copy_register_count_v2_update", "copies"},
        {"copy_register_count_v2_delete", "copies"},
    };
    const auto all = triggers();
    std::vector<std::string> faults;
    for (const auto& [name, sql] : all) {
        const auto statements = testing::triggerStatements(sql);
        if (statements.empty()) faults.push_back(name + ": no statements read from " + sql);
        for (const auto& fault : faultsOf(name, statements)) faults.push_back(fault);
    }
    EXPECT_TRUE(faults.empty()) << listed(faults);

    for (const auto& [trigger, forbidden] : known) {
        SCOPED_TRACE(trigger);
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.first == trigger; });
        ASSERT_NE(found, all.end());
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& statement : testing::triggerStatements(found->second)) {
                std::string error;
                for (const auto& step : testing::planSteps(db, statement, error)) {
                    EXPECT_EQ(step.find(forbidden), std::string::npos) << step << ": " << statement;
                }
            }
        });
    }
}

TEST_F(UnanalysedStorePlansTest, TheTalliesRecountEachRowOnceJoinedByKey) {
    std::vector<std::string> faults;
    for (const auto group :
         {dashboard::DashboardTallyGroup::copies, dashboard::DashboardTallyGroup::members, dashboard::DashboardTallyGroup::events}) {
        const std::string driving = dashboard::dashboardTallyDrivingTable(group);
        for (const auto& sql : dashboard::dashboardTallyRecountStatements(group)) {
            for (const auto& fault : faultsOf(driving + " recount", {sql})) faults.push_back(fault);
            // The driving rows are read by their rowid range, every other table by a unique key (its
            // id; a holding also by its record in its library).
            store().withConnection([&](sqlite::Connection& db) {
                std::string error;
                for (const auto& step : testing::planSteps(db, sql, error)) {
                    const bool byRange = step.find("USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)") != std::string::npos;
                    const bool byKey = step.find(" (id=?") != std::string::npos ||
                                       step.find(" (tenant_id=? AND library_id=? AND catalog_id=?)") != std::string::npos;
                    if ((step.rfind("SCAN ", 0) == 0 || step.rfind("SEARCH ", 0) == 0) && !byRange && !byKey) {
                        faults.push_back(driving + " recount: " + step + ": " + sql);
                    }
                }
            });
        }
    }
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// The copies counted at once read two covering indexes in their order, bounded by their keys,
// and no copy or holding row (the holding by its id and by its record in its library).
TEST_F(UnanalysedStorePlansTest, TheCopiesCountedAtOnceReadTheirCoveringIndexesInKeyOrder) {
    const std::vector<std::string> statements = dashboard::copyTallySliceStatements();
    ASSERT_EQ(statements.size(), 3u);
    const std::vector<std::string> expected = {
        "SEARCH copies USING COVERING INDEX idx_copies_report_tally ((tenant_id,library_id,library_catalog_id)>(?,?,?) "
        "AND (tenant_id,library_id,library_catalog_id)<(?,?,?))",
        // Its one column beyond the index is the index's own condition, which the engine takes as
        // met and never reads (DashboardTalliesTest counts the pages).
        "SEARCH copies USING INDEX idx_copies_dashboard_created ((tenant_id,library_id,created_at)>(?,?,?) AND "
        "(tenant_id,library_id,created_at)<(?,?,?))"};
    store().withConnection([&](sqlite::Connection& db) {
        dashboard::ensureDashboardReadIndexes(db);
        for (std::size_t at = 0; at < statements.size(); ++at) {
            SCOPED_TRACE(statements[at]);
            std::string error;
            const auto steps = testing::planSteps(db, statements[at], error);
            ASSERT_FALSE(steps.empty()) << error;
            if (at < expected.size()) {
                EXPECT_EQ(steps, std::vector<std::string>{expected[at]});
                continue;
            }
            for (const auto& step : steps) {
                const bool byKey = step.find(" (id=?") != std::string::npos ||
                                   step.find(" (tenant_id=? AND library_id=? AND catalog_id=?)") != std::string::npos;
                EXPECT_TRUE(byKey && step.find("COVERING INDEX") != std::string::npos) << step;
            }
        }
    });
}

TEST_F(UnanalysedStorePlansTest, AnImportAndAHandEntryReachTheirRowsThroughTheirKeys) {
    auto& jobs = collectionItems().importJobs();
    Json rows = Json::array();
    for (int i = 1; i <= 4; ++i) {
        Json copy = copyRow("IMP-" + std::to_string(i));
        copy["shelfLocation"] = "Stack A";
        Json row = payload("Imported " + std::to_string(i), {"L1"}, Json::array({copy}));
        row.erase("tenant_id");
        rows.push_back(row);
    }
    // Records already held: the import's rows are a few among them, as in a library, not a whole
    // fill (which walks the tables in order on purpose).
    for (int i = 1; i <= 12; ++i) {
        Json held = payload("Held " + std::to_string(i), {"L1", "L2"}, copyRows(1, "HELD-" + std::to_string(i) + "-"));
        creation().createCollectionItemRow(held);
    }
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        const std::string id = jobs.createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
        jobs.appendCollectionImportJobRows(kTenant, id, rows, std::nullopt);
        jobs.startCollectionImportJob(kTenant, id);
        jobs.processCollectionImportJob(kTenant, id, 10);
        Json book = payload("By hand", {"L1"}, copyRows(1, "HAND-"));
        creation().createCollectionItemRow(book);
        // The statistics' own upkeep after the import is no statement of it.
        for (const auto& statement : recorded.statements()) {
            if (statement.find("sqlite_stat1") == std::string::npos) statements.push_back(statement);
        }
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE deleted_at IS NULL"), 12 * 2 + 5);
    const auto faults = faultsOf("import", statements);
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// A holding's copy page counts and reads that holding's copies through the holding's key, with or
// without a status and a search, not by walking every live copy of its library.
TEST_F(UnanalysedStorePlansTest, AHoldingsCopyPageReadsItsCopiesThroughTheHolding) {
    for (int i = 1; i <= 6; ++i) {
        Json held = payload("Held " + std::to_string(i), {"L1"}, copyRows(2, "HELD-" + std::to_string(i) + "-"));
        creation().createCollectionItemRow(held);
    }
    Json paged = payload("Paged", {"L1"}, copyRows(3, "PAGE-"));
    const std::string id = creation().createCollectionItemRow(paged)["id"];
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        collection::CopyPageRequest request;
        request.tenantId = kTenant;
        request.libraryCatalogId = id;
        EXPECT_EQ(collectionItems().copyPages().getCollectionItemCopyRows(request)["total"], 3);
        request.search = "PAGE-2";
        request.status = "available";
        EXPECT_EQ(collectionItems().copyPages().getCollectionItemCopyRows(request)["total"], 1);
        statements = recorded.statements();
    }
    const auto faults = faultsOf("copy page", statements);
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// A book deleted by hand reaches its holding and copies through their keys: no step of any of its
// statements searches a large table by organization or library alone, not even through a partial
// index of the live rows (which holds every live copy of the organization).
TEST_F(UnanalysedStorePlansTest, AHandDeletionReachesItsHoldingAndCopiesThroughTheirKeys) {
    for (int i = 1; i <= 6; ++i) {
        Json kept = payload("Kept " + std::to_string(i), {"L1"}, copyRows(2, "KEPT-" + std::to_string(i) + "-"));
        creation().createCollectionItemRow(kept);
    }
    Json deleted = payload("Deleted", {"L1"}, copyRows(2, "GONE-"));
    const std::string id = creation().createCollectionItemRow(deleted)["id"];
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        const Json answer = collection::ItemBatchDeletion(store(), collectionItems().schema())
                                .batchDeleteCollectionItemRows(kTenant, {id});
        ASSERT_EQ(answer["deleted"], 1);
        ASSERT_EQ(answer["copies_deleted"], 2);
        statements = recorded.statements();
    }
    std::vector<std::string> faults = faultsOf("deletion", statements);
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : statements) {
            std::string error;
            for (const auto& step : testing::planSteps(db, sql, error)) {
                const auto open = step.find(" (");
                if (step.rfind("SEARCH ", 0) != 0 || open == std::string::npos) continue;
                const std::string table = step.substr(7, step.find(' ', 7) - 7);
                if (!kLargeTables.contains(table)) continue;
                const std::string terms = step.substr(open + 2, step.rfind(')') - open - 2);
                bool narrows = false;
                for (std::size_t at = 0; at < terms.size();) {
                    const auto end = std::min(terms.find(" AND ", at), terms.size());
                    const std::string column = terms.substr(at, terms.find_first_of("=<>", at) - at);
                    narrows = narrows || (column != "tenant_id" && column != "library_id");
                    at = end + 5;
                }
                if (!narrows) faults.push_back(step + ": " + sql);
            }
        }
    });
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// The two derived rows of a holding (its copy summary and its search row) are read only by the
// holding's id: every statement that names them, from an import, a hand entry, the list's pages
// under each sort, filter and smart list that joins them, the desk's lookup and a deletion, and
// every trigger, plans the same with their ten former indexes put back, and no plan uses one.
TEST_F(UnanalysedStorePlansTest, TheHoldingsDerivedRowsAreReadByTheirKeyAlone) {
    const std::vector<std::pair<std::string, std::string>> former = {
        {"idx_library_catalog_summary_library_lookup", "library_catalog_copy_summary (tenant_id, library_id)"},
        {"idx_library_catalog_summary_status_lookup", "library_catalog_copy_summary (tenant_id, status_summary)"},
        {"idx_library_catalog_summary_library_status_lookup",
         "library_catalog_copy_summary (tenant_id, library_id, status_summary)"},
        {"idx_copy_search_index_library_lookup", "copy_search_index (tenant_id, library_id)"},
        {"idx_copy_search_index_catalog_lookup", "copy_search_index (tenant_id, catalog_id)"},
        {"idx_copy_search_index_material_lookup", "copy_search_index (tenant_id, material_type_key)"},
        {"idx_copy_search_index_library_material_lookup", "copy_search_index (tenant_id, library_id, material_type_key)"},
        {"idx_copy_search_index_library_refreshed_lookup", "copy_search_index (tenant_id, library_id, refreshed_at)"},
        {"idx_copy_search_index_title_lookup", "copy_search_index (tenant_id, title_text)"},
        {"idx_copy_search_index_library_title_lookup", "copy_search_index (tenant_id, library_id, title_text)"},
    };
    for (const auto& [name, on] : former) {
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE name = '" + name + "'"), 0) << name;
    }
    const auto statements = catalogueWorkStatements({"library_catalog_copy_summary", "copy_search_index"});
    EXPECT_GT(statements.size(), 20U);
    const auto now = plansOf(statements);
    for (const auto& [name, on] : former) exec("CREATE INDEX " + name + " ON " + on);
    const auto before = plansOf(statements);
    for (const auto& [sql, plan] : before) {
        EXPECT_EQ(now.at(sql), plan) << sql;
        for (const auto& [name, on] : former) EXPECT_EQ(plan.find(name), std::string::npos) << plan << sql;
    }
}

// The records', organization records' and batches' second uuid indexes repeat the one their
// column's own constraint keeps, and no read looks the organization records up by their type (nor
// by their category, whose index went too): every statement naming those tables in the same work
// plans alike with the four put back, but for a plan naming a former uuid index where it names its
// twin now.
TEST_F(UnanalysedStorePlansTest, TheRecordsIndexesThatRepeatAnotherServeNoPlanOfTheirOwn) {
    const auto twinOf = [&](const std::string& table, const std::string& column) {
        const auto twin = row("SELECT l.name FROM pragma_index_list('" + table + "') AS l WHERE l.\"unique\" = 1 AND "
                              "(SELECT COUNT(*) FROM pragma_index_info(l.name)) = 1 AND "
                              "(SELECT name FROM pragma_index_info(l.name)) = '" + column + "'");
        return twin ? (*twin)["name"].get<std::string>() : std::string();
    };
    const struct {
        std::string name;
        std::string on;
        std::string twin;
    } former[] = {
        {"idx_catalogs_uuid", "UNIQUE INDEX idx_catalogs_uuid ON catalogs (catalog_uuid)", twinOf("catalogs", "catalog_uuid")},
        {"idx_tenant_catalogs_uuid", "UNIQUE INDEX idx_tenant_catalogs_uuid ON tenant_catalogs (tenant_catalog_uuid)",
         twinOf("tenant_catalogs", "tenant_catalog_uuid")},
        {"idx_copy_batches_uuid", "UNIQUE INDEX idx_copy_batches_uuid ON copy_batches (copy_batch_uuid)",
         twinOf("copy_batches", "copy_batch_uuid")},
        {"idx_tenant_catalogs_material_lookup",
         "INDEX idx_tenant_catalogs_material_lookup ON tenant_catalogs (tenant_id, material_type_key)", ""},
    };
    for (const auto& index : former) {
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE name = '" + index.name + "'"), 0) << index.name;
        if (index.twin.empty()) continue;
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '" + index.twin + "'"), 1)
            << index.name;
    }
    const auto statements = catalogueWorkStatements({"catalogs", "copy_batches"});
    EXPECT_GT(statements.size(), 50U);
    // A walk of a whole table goes through whichever index is narrowest: the same rows either way.
    const auto walksNamedAlike = [](std::string plan) {
        const std::string covering = " USING COVERING INDEX ";
        for (std::size_t line = 0; line < plan.size(); line = plan.find('\n', line) + 1) {
            const std::size_t end = plan.find('\n', line);
            const std::size_t at = plan.find(covering, line);
            if (plan.compare(line, 5, "SCAN ") == 0 && at < end) plan.erase(at + covering.size(), end - at - covering.size());
        }
        return plan;
    };
    std::map<std::string, std::string> now;
    for (const auto& [sql, plan] : plansOf(statements)) now[sql] = walksNamedAlike(plan);
    for (const auto& index : former) exec("CREATE " + index.on);
    std::size_t named = 0;
    for (auto [sql, plan] : plansOf(statements)) {
        for (const auto& index : former) {
            for (auto at = plan.find(index.name); at != std::string::npos; at = plan.find(index.name, at + 1)) {
                const char next = at + index.name.size() < plan.size() ? plan[at + index.name.size()] : '\n';
                if (next != ' ' && next != '\n') continue;
                plan.replace(at, index.name.size(), index.twin);
                ++named;
            }
        }
        EXPECT_EQ(now.at(sql), walksNamedAlike(plan)) << sql;
    }
    // The work does read by the former indexes' keys: their twins serve it now.
    EXPECT_GT(named, 0U);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "core/database/sqlite/modules/reporting/report_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <sqlite3.h>

#include "core/database/sqlite/modules/collection_items/holding_subjects.h"
#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/database/sqlite/scoped_catalog_sql.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::ReportRunnerTest;
using testing::tracedStatements;

const std::string kPass = "<no error>";

// The modules whose reports the local runner answers.
const std::vector<std::string> kLocalModules = {"collection", "circulation", "members", "accounts", "visitors",
                                                "reading_room", "acquisitions", "ill"};

// Every definition of these modules whose data the local runner reads.
std::vector<ReportDefinition> localDefinitions() {
    std::vector<ReportDefinition> list;
    for (const auto& module : kLocalModules) {
        for (auto& definition : ReportingDefinitionCatalog::forModule(module)) {
            if (ReportDatasets::find(definition.dataset.value_or(definition.module))) list.push_back(definition);
        }
    }
    return list;
}

TEST(ReportDatasetsTest, EveryNameTheCatalogueGivesTheseReportsExistsInTheirDataset) {
    const auto definitions = localDefinitions();
    // Every definition of these modules reads a dataset of the registry.
    std::size_t count = 0;
    for (const auto& module : kLocalModules) count += ReportingDefinitionCatalog::forModule(module).size();
    EXPECT_EQ(definitions.size(), count);
    for (const auto& definition : definitions) {
        SCOPED_TRACE(definition.key);
        const auto* dataset = ReportDatasets::find(definition.dataset.value_or(definition.module));
        for (const auto& lists : {definition.defaultColumns, definition.sortFields, definition.groupFields}) {
            for (const auto& key : lists) EXPECT_NE(dataset->column(key), nullptr) << key;
        }
        for (const auto& key : definition.filters) {
            if (key == "library_id" || key == "date_from" || key == "date_to") continue;
            EXPECT_NE(dataset->filter(key), nullptr) << key;
        }
        if (definition.scope) EXPECT_NE(dataset->scope(*definition.scope), nullptr) << *definition.scope;
        if (definition.chart && definition.chart->groupBy) EXPECT_NE(dataset->column(*definition.chart->groupBy), nullptr);
    }
}

class ReportRunTest : public ReportRunnerTest {
protected:
    ReportRunTest() {
        // Copies: four lost in the main library and three in the branch (7), others available,
        // damaged or missing; a deleted lost copy and another organization's lost copy never count.
        int n = 0;
        const auto copies = [&](int count, const char* libraryCatalog, const char* library, const char* status) {
            for (int i = 0; i < count; ++i) addCopy("cp-" + std::to_string(++n), libraryCatalog, library, status);
        };
        copies(4, "lc-a", "lib-main", "lost");
        copies(5, "lc-a", "lib-main", "Available");
        copies(2, "lc-b", "lib-main", "damaged");
        copies(1, "lc-b", "lib-main", "missing");
        copies(3, "lc-c", "lib-branch", "Lost");
        copies(2, "lc-c", "lib-branch", "Available");
        addCopy("cp-deleted", "lc-a", "lib-main", "lost");
        exec("UPDATE copies SET deleted_at = '2025-07-01T00:00:00Z' WHERE id = 'cp-deleted'");
        addCopy("cp-other", "lc-other", "lib-other", "lost", "2025-06-01T10:00:00.000Z", "t2");

        // Members: two whose membership ran out before the organization's 1 February.
        addMember("m-1", "Ada", "2026-01-15");
        addMember("m-2", "Ben", "2026-01-31");
        addMember("m-3", "Cora", "2026-02-01");
        addMember("m-4", "Dev", std::nullopt, "lib-branch");

        // Loans: three open ones past due, one open not yet due, one returned late.
        addLoan("ln-1", "cp-5", "m-1", "issue", "issued", "2026-01-05T09:00:00.000Z", "2026-01-20T18:00:00.000Z");
        addLoan("ln-2", "cp-6", "m-1", "issue", "issued", "2026-01-10T09:00:00.000Z", "2026-01-31T19:00:00.000Z");
        addLoan("ln-3", "cp-7", "m-2", "renewal", "renewed", "2026-01-12T09:00:00.000Z", "2026-01-25T18:00:00.000Z");
        addLoan("ln-4", "cp-8", "m-3", "issue", "issued", "2026-01-30T09:00:00.000Z", "2026-02-10T18:00:00.000Z");
        addLoan("ln-5", "cp-9", "m-3", "issue", "returned", "2026-01-02T09:00:00.000Z", "2026-01-09T18:00:00.000Z",
                "2026-01-11T10:00:00.000Z");
        addLoan("ln-other", "cp-other", "m-1", "issue", "issued", "2026-01-02T09:00:00.000Z",
                "2026-01-09T18:00:00.000Z", std::nullopt, "lib-other", "t2");
    }

    // The choices a report's filter offers the user, as the report list gives them.
    Json filterOptionsOf(const std::string& user, const std::string& module, const std::string& report,
                         const std::string& filter) {
        for (const auto& definition : reporting().getLocalReportDefinitions(kTenant, user, module)) {
            if (definition["key"] == report) return definition["filter_options"].value(filter, Json::array());
        }
        return Json::array();
    }

    // Choices whose value is the name shown.
    static Json namedOptions(std::initializer_list<const char*> names) {
        Json list = Json::array();
        for (const char* name : names) list.push_back({{"value", name}, {"label", name}});
        return list;
    }
};

TEST_F(ReportRunTest, EveryDefinitionRunsAndAnswersItsDefaultColumns) {
    for (const auto& definition : localDefinitions()) {
        SCOPED_TRACE(definition.key);
        const Json result = run(definition.module, {{"report_key", definition.key}});
        EXPECT_EQ(result["applied"]["columns"], Json(definition.defaultColumns));
        for (const auto& row : result["rows"]) {
            std::vector<std::string> keys;
            for (const auto& [key, value] : row.items()) keys.push_back(key);
            EXPECT_EQ(keys, definition.defaultColumns);
        }
        EXPECT_EQ(result["definition"]["key"], definition.key);
        EXPECT_EQ(result["context"]["organization_name"], "Rivertown Library Trust");
        EXPECT_EQ(result["context"]["library_names"], Json::array({"Branch Library", "Main Library"}));
        EXPECT_EQ(result["context"]["generated_by_name"], "Olivia Owner");
        EXPECT_EQ(result["generated"]["generated_at"], "2026-01-31T20:00:00.000Z");
        EXPECT_EQ(result["chart"].is_null(), definition.dataset == std::optional<std::string>("collection_categories"));
    }
}

TEST_F(ReportRunTest, CountsEqualTheStoreCountedDirectly) {
    const long long lost = scalar("SELECT COUNT(*) FROM copies WHERE tenant_id = 't1' AND deleted_at IS NULL AND "
                                  "lower(status) = 'lost'");
    const long long overdue = scalar(
        "SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = 't1' AND closed_at IS NULL AND "
        "transaction_type IN ('issue', 'renewal') AND due_at < '2026-01-31T20:00:00.000Z'");
    const long long expired =
        scalar("SELECT COUNT(*) FROM members WHERE tenant_id = 't1' AND membership_expiry_date < '2026-02-01'");
    ASSERT_EQ(lost, 7);
    ASSERT_EQ(overdue, 3);
    ASSERT_EQ(expired, 2);
    EXPECT_EQ(total(run("collection", {{"report_key", "collection.lost_copies"}})), lost);
    EXPECT_EQ(total(run("circulation", {{"report_key", "circulation.lost_books"}})), lost);
    // Overdue loans of any opening date: a preset word that applies no period.
    EXPECT_EQ(total(run("circulation", {{"report_key", "circulation.overdue_items"}, {"date_preset", "all"}})),
              overdue);
    EXPECT_EQ(total(run("members", {{"report_key", "members.expired"}, {"date_preset", "all"}})), expired);

    const Json summary = run("collection", {{"report_key", "collection.summary"}});
    EXPECT_EQ(total(summary), 17);
    std::map<std::string, Json> kpis;
    for (const auto& kpi : summary["kpis"]) kpis[kpi["key"]] = kpi;
    EXPECT_EQ(kpis["total"]["value"], 17);
    EXPECT_EQ(kpis["available"]["value"], 7);
    EXPECT_EQ(kpis["lost"]["value"], 7);
    EXPECT_EQ(kpis["damaged"]["value"], 2);
    EXPECT_EQ(kpis["acquisition_cost"]["value_minor"], 0);
    // Grouped by material type, largest first.
    ASSERT_EQ(summary["groups"].size(), 2u);
    EXPECT_EQ(summary["groups"][0]["key"], "book");
    EXPECT_EQ(summary["groups"][0]["count"], 14);
    EXPECT_EQ(summary["groups"][1]["count"], 3);
}

TEST_F(ReportRunTest, LoansEndedByTheirStatusAreNeitherCurrentNorOverdue) {
    // Converted history with no end date: a return whose date was lost, and a loan that never
    // became the copy's active one. Both are past due; their member holds nothing else.
    addLoan("ln-returned", "cp-16", "m-4", "issue", "returned", "2026-01-03T09:00:00.000Z", "2026-01-08T18:00:00.000Z",
            std::nullopt, "lib-branch");
    addLoan("ln-historical", "cp-17", "m-4", "renewal", "historical", "2026-01-04T09:00:00.000Z",
            "2026-01-09T18:00:00.000Z", std::nullopt, "lib-branch");
    const Json all = {{"date_preset", "all"}};
    const auto report = [&](const char* key) {
        Json request = all;
        request["report_key"] = key;
        return request;
    };

    EXPECT_EQ(total(run("circulation", report("circulation.current_loans"))), 4);
    EXPECT_EQ(total(run("circulation", report("circulation.overdue_items"))), 3);
    EXPECT_EQ(total(run("members", report("members.with_outstanding_items"))), 3) << "m-4 holds nothing";
    std::map<std::string, Json> kpis;
    const Json summary = run("circulation", report("circulation.summary"));
    for (const auto& kpi : summary["kpis"]) kpis[kpi["key"]] = kpi["value"];
    EXPECT_EQ(kpis["open_loans"], 4);
    EXPECT_EQ(kpis["overdue"], 3);
}

TEST_F(ReportRunTest, AggregateDatasetsCountTitlesAndCopies) {
    const Json categories = run("collection", {{"report_key", "collection.category_summary"},
                                               {"sort", Json::array({{{"field", "copies"}, {"direction", "desc"}}})}});
    ASSERT_EQ(categories["rows"].size(), 3u);
    EXPECT_EQ(categories["rows"][0], Json({{"material_type", "book"}, {"category", "Mathematics"}, {"titles", 1},
                                           {"copies", 9}}));
    EXPECT_EQ(categories["rows"][1]["copies"], 5);
    EXPECT_EQ(categories["rows"][2]["material_type"], "journal");

    const Json titles = run("collection", {{"report_key", "collection.title_register"}});
    ASSERT_EQ(total(titles), 3);
    for (const auto& title : titles["rows"]) {
        if (title["title"] == "Algebra") {
            EXPECT_EQ(title["total_copies"], 9);
            EXPECT_EQ(title["lost"], 4);
            EXPECT_EQ(title["available"], 5);
            EXPECT_EQ(title["total_issues"], 4);
            EXPECT_EQ(title["last_issue_date"], "2026-01-30");
        }
    }
    const Json active = run("circulation", {{"report_key", "circulation.most_active_member"},
                                            {"date_preset", "custom"}, {"date_from", "2026-01-01"},
                                            {"date_to", "2026-01-31"}});
    ASSERT_GE(active["rows"].size(), 2u);
    EXPECT_EQ(active["rows"][0]["name"], "Ada");
    EXPECT_EQ(active["rows"][0]["total_items_issued"], 2);
}

TEST_F(ReportRunTest, PeriodsFollowTheOrganizationsDayAtAMonthEnd) {
    // 17:59:59Z is still 31 January in Dhaka; 18:00:00Z is already 1 February there.
    addCopy("jan-last", "lc-a", "lib-main", "Available", "2026-01-31T17:59:59.000Z");
    addCopy("feb-first", "lc-a", "lib-main", "Available", "2026-01-31T18:00:00.000Z");
    addCopy("dec", "lc-a", "lib-main", "Available", "2025-12-31T18:00:00.000Z");
    const auto copiesIn = [&](const Json& period) {
        Json request = period;
        request["report_key"] = "collection.summary";
        request["columns"] = Json::array({"accession_number"});
        std::set<std::string> found;
        const Json result = run("collection", request);
        for (const auto& row : result["rows"]) found.insert(row["accession_number"]);
        return found;
    };
    EXPECT_EQ(copiesIn({{"date_preset", "today"}}), std::set<std::string>({"ACC-feb-first"}));
    EXPECT_EQ(copiesIn({{"date_preset", "this_month"}}), std::set<std::string>({"ACC-feb-first"}));
    EXPECT_EQ(copiesIn({{"date_preset", "this_year"}}),
              std::set<std::string>({"ACC-dec", "ACC-feb-first", "ACC-jan-last"}));
    EXPECT_EQ(copiesIn({{"date_preset", "custom"}, {"date_from", "2026-01-01"}, {"date_to", "2026-01-31"}}),
              std::set<std::string>({"ACC-dec", "ACC-jan-last"}));
    // Another preset word applies no period.
    EXPECT_EQ(copiesIn({{"date_preset", "all_time"}}).size(), 20u);

    const Json month = run("collection", {{"report_key", "collection.summary"}, {"date_preset", "this_month"},
                                          {"compare_previous", true}});
    EXPECT_EQ(month["applied"]["date_from"], "2026-02-01");
    EXPECT_EQ(month["applied"]["date_to"], "2026-02-28");
    EXPECT_EQ(month["comparison"]["date_from"], "2026-01-04");
    EXPECT_EQ(month["comparison"]["date_to"], "2026-01-31");
    EXPECT_EQ(month["kpis"][0]["value"], 1);
    EXPECT_EQ(month["comparison"]["kpis"][0]["value"], 1);  // jan-last; dec is 1 January in Dhaka
}

TEST_F(ReportRunTest, RefusalsCarryTheirSentences) {
    addStaff("viewer", {"collection_reports.view"}, {"lib-main"});
    addStaff("unassigned", {"collection_reports.view", "collection_reports.export"}, {});
    const Json summary = {{"report_key", "collection.summary"}};
    const auto with = [&](Json extra) {
        Json request = summary;
        for (const auto& [key, value] : extra.items()) request[key] = value;
        return request;
    };
    const struct {
        const char* module;
        Json request;
        const char* user;
        std::string expected;
    } cases[] = {
        {"collection", {{"report_key", "collection.nothing"}}, kOwner, "Report not found."},
        {"circulation", summary, kOwner, "Report not found."},
        {"collection", with({{"date_preset", "custom"}, {"date_from", "2026-01-01"}}), kOwner,
         "A start date and end date are required."},
        {"collection", with({{"library_ids", "lib-main"}}), kOwner, "Invalid report library scope."},
        {"collection", with({{"library_ids", Json::array({"lib-other"})}}), kOwner,
         "The requested report libraries are not permitted."},
        {"collection", with({{"library_ids", Json::array({"lib-main", "lib-main"})}}), kOwner,
         "The requested report libraries are not permitted."},
        {"collection", summary, "unassigned", "No permitted library is available."},
        {"collection", with({{"library_id", "lib-branch"}}), "viewer", "No permitted library is available."},
        {"collection", with({{"_action", "csv"}}), "viewer", "You do not have permission to use this report."},
        {"collection", with({{"_action", "preview"}}), "viewer", "You do not have permission to use this report."},
        {"collection", summary, "nobody", "You do not have permission to use this report."},
        {"collection", with({{"search", std::string(501, 'a')}}), kOwner, "Search text must be at most 500 characters."},
        {"collection", summary, "viewer", kPass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.dump() + " " + c.user);
        EXPECT_EQ(refusal(c.module, c.request, c.user), c.expected);
    }
    // Refused runs log nothing themselves.
    EXPECT_EQ(count("report_runs"), 1);
}

TEST_F(ReportRunTest, LibraryScopeKeepsEachPersonToTheirLibraries) {
    addStaff("main-only", {"collection_reports.view"}, {"lib-main", "lib-other"});
    const Json lost = {{"report_key", "collection.lost_copies"}};
    EXPECT_EQ(total(run("collection", lost, "main-only")), 4);
    Json branch = lost;
    branch["library_ids"] = Json::array({"lib-branch"});
    EXPECT_EQ(total(run("collection", branch)), 3);
    EXPECT_EQ(run("collection", branch)["applied"]["library_ids"], Json::array({"lib-branch"}));
    Json unnamed = lost;
    unnamed["library_ids"] = nullptr;
    EXPECT_EQ(total(run("collection", unnamed)), 7);
    Json named = lost;
    named["library_id"] = "lib-main";
    EXPECT_EQ(total(run("collection", named)), 4);
    Json filtered = lost;
    filtered["filters"] = {{"library_id", "lib-branch"}};
    EXPECT_EQ(total(run("collection", filtered)), 3);
}

TEST_F(ReportRunTest, PageSizesAreHeldInsideTheirRange) {
    addStaff("exporter", {"collection_reports.view", "collection_reports.export"}, {"lib-main"});
    const struct {
        const char* action;
        Json perPage;
        long long expected;
    } cases[] = {
        {nullptr, nullptr, 50},      {nullptr, 5, 10},        {nullptr, 1000, 100},     {nullptr, "30", 30},
        {"preview", nullptr, 100000}, {"preview", 3, 10},     {"preview", 200000, 100000}, {"csv", nullptr, 100000},
        {"view", 100000, 100},
    };
    for (const auto& c : cases) {
        Json request = {{"report_key", "collection.summary"}};
        if (c.action) request["_action"] = c.action;
        if (!c.perPage.is_null()) request["per_page"] = c.perPage;
        SCOPED_TRACE(request.dump());
        const Json result = run("collection", request, "exporter");
        EXPECT_EQ(result["pagination"]["per_page"], c.expected);
    }
    const Json second = run("collection", {{"report_key", "collection.summary"}, {"per_page", 10}, {"page", 2}});
    EXPECT_EQ(second["rows"].size(), 7u);
    EXPECT_EQ(second["pagination"]["last_page"], 2);
    const Json far = run("collection", {{"report_key", "collection.summary"}, {"page", "9223372036854775807"}});
    EXPECT_TRUE(far["rows"].empty());
    EXPECT_EQ(far["pagination"]["total"], 17);
}

TEST_F(ReportRunTest, AnExportOverOneHundredThousandRowsIsRefusedBeforeReadingThem) {
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
         "INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, status, created_at) "
         "SELECT 'bulk-' || i, 't1', 'lib-branch', 'lc-c', 'withdrawn', '2025-01-01T00:00:00Z' FROM n");
    Json request = {{"report_key", "collection.summary"},
                    {"filters", {{"copy_status", "withdrawn"}}},
                    {"columns", Json::array({"accession_number"})}};
    for (const char* format : {"csv", "excel", "pdf", "word"}) {
        request["_action"] = format;
        EXPECT_EQ(refusal("collection", request),
                  "This report has more than 100000 matching records. Narrow the filters before exporting.")
            << format;
    }
    // A preview of the same rows reads its page.
    request["_action"] = "preview";
    request["per_page"] = 10;
    EXPECT_EQ(total(run("collection", request)), 100001);
    // One fewer row is exported.
    exec("DELETE FROM copies WHERE id = 'bulk-1'");
    request["_action"] = "csv";
    request.erase("per_page");
    EXPECT_EQ(run("collection", request)["rows"].size(), 100000u);
}

TEST_F(ReportRunTest, RunsAreLoggedUnlessDeferred) {
    run("circulation", {{"report_key", "circulation.overdue_items"}, {"date_preset", "all"}});
    const auto logged = row("SELECT * FROM report_runs");
    ASSERT_TRUE(logged);
    EXPECT_EQ((*logged)["action"], "view");
    EXPECT_EQ((*logged)["outcome"], "succeeded");
    EXPECT_EQ((*logged)["row_count"], 3);
    EXPECT_EQ((*logged)["report_key"], "circulation.overdue_items");
    EXPECT_EQ((*logged)["user_id"], kOwner);
    run("circulation", {{"report_key", "circulation.overdue_items"}, {"_defer_audit", true}});
    EXPECT_EQ(count("report_runs"), 1);
    const auto use = row("SELECT usage_count, last_used_at FROM report_user_preferences WHERE report_key = ?",
                         {"circulation.overdue_items"});
    ASSERT_TRUE(use);
    EXPECT_EQ((*use)["usage_count"], 1);
    EXPECT_EQ((*use)["last_used_at"], "2026-01-31T20:00:00.000Z");
}

TEST_F(ReportRunTest, RequestTextNeverChangesTheQuery) {
    const auto rowsOf = [&](Json request) {
        request["report_key"] = "collection.summary";
        return total(run("collection", request));
    };
    EXPECT_EQ(rowsOf({{"filters", {{"copy_status", "lost' OR '1'='1"}}}}), 0);
    EXPECT_EQ(rowsOf({{"filters", {{"copy_status", Json::array({"lost", "damaged"})}}}}), 9);
    EXPECT_EQ(rowsOf({{"filters", {{"material_type", "journal"}, {"unknown; DROP TABLE copies", "x"}}}}), 3);
    EXPECT_EQ(rowsOf({{"search", "%"}}), 0);
    EXPECT_EQ(rowsOf({{"search", "ACC-cp-1"}}), 9);  // cp-1 and cp-10 ... cp-17
    EXPECT_EQ(rowsOf({{"search", "acc\\"}}), 0);
    EXPECT_EQ(rowsOf({{"filters", {{"copy_status", "all"}}}}), 17);
    // Sorting by a field the definition does not offer, or by injected text, keeps the id order.
    const Json sorted = run("collection", {{"report_key", "collection.summary"},
                                           {"columns", Json::array({"accession_number", "nonsense"})},
                                           {"sort", Json::array({{{"field", "accession_number; DROP TABLE copies"}},
                                                                 {{"field", "title"}, {"direction", "desc"}}})}});
    EXPECT_EQ(sorted["applied"]["columns"], Json::array({"accession_number"}));
    EXPECT_EQ(sorted["applied"]["sort"], Json::parse(R"([{"field":"title","direction":"desc"}])"));
    EXPECT_EQ(sorted["rows"][0]["accession_number"], "ACC-cp-13");  // Chemistry, then by id
}

TEST_F(ReportRunTest, TheChartKeepsTwelveCategoriesAndGathersTheRestAsOther) {
    for (int i = 0; i < 14; ++i) {
        for (int j = 0; j <= i; ++j) {
            addCopy("shelf-" + std::to_string(i) + "-" + std::to_string(j), "lc-b", "lib-main", "Available",
                    "2025-06-01T10:00:00.000Z", "t1", std::nullopt, "Shelf " + std::to_string(100 + i));
        }
    }
    const Json result = run("collection", {{"report_key", "collection.by_location"}});
    const Json& data = result["chart"]["series"][0]["data"];
    ASSERT_EQ(data.size(), 13u);
    EXPECT_EQ(data[0], Json({{"label", "-"}, {"value", 17}}));  // the copies without a location
    EXPECT_EQ(data[1], Json({{"label", "Shelf 113"}, {"value", 14}}));
    EXPECT_EQ(data[12], Json({{"label", "Other"}, {"value", 1 + 2 + 3}, {"is_other", true}}));
    EXPECT_EQ(result["chart"]["type"], "bar");
    EXPECT_EQ(result["chart"]["value_format"], "number");
}

TEST_F(ReportRunTest, AcquisitionCostIsReadAsMinorUnits) {
    exec("UPDATE library_info SET currency_code = 'bdt'");
    addCopy("priced", "lc-a", "lib-main", "Available", "2025-06-01T10:00:00.000Z", "t1",
            std::string(R"({"pricePerCopy":"250.50","vendor":"Book House"})"));
    const Json result = run("collection", {{"report_key", "collection.acquisition_cost_summary"},
                                           {"search", "ACC-priced"}});
    ASSERT_EQ(result["rows"].size(), 1u);
    EXPECT_EQ(result["rows"][0]["acquisition_cost"], 25050);
    EXPECT_EQ(result["rows"][0]["vendor"], "Book House");
    EXPECT_EQ(result["kpis"].back()["value_minor"], 25050);
    EXPECT_EQ(result["chart"]["series"][0]["data"][0]["value"], 25050);
    EXPECT_EQ(result["chart"]["value_format"], "currency_minor");
    // The sums are in the organization's currency, which the chart names for its axis.
    EXPECT_EQ(result["chart"]["currency_code"], "BDT");
}

TEST_F(ReportRunTest, EveryQueryFindsItsScopeThroughAnIndex) {
    const auto statements = tracedStatements(store(), [&] {
        run("collection", {{"report_key", "collection.summary"}, {"date_preset", "this_year"}, {"compare_previous", true}});
        run("collection", {{"report_key", "collection.title_register"}});
        run("circulation", {{"report_key", "circulation.overdue_items"}, {"date_preset", "all"}});
        run("circulation", {{"report_key", "circulation.daily"}});
        run("members", {{"report_key", "members.expired"}, {"date_preset", "all"}});
        run("members", {{"report_key", "members.renewed_memberships"}});
    });

    int checked = 0;
    for (const auto& sql : statements) {
        if (sql.find(" FROM copies cp") == std::string::npos && sql.find(" FROM circulation_transactions ct") == std::string::npos &&
            sql.find(" FROM members m") == std::string::npos && sql.find(" FROM member_membership_periods p") == std::string::npos) {
            continue;
        }
        ++checked;
        const auto plan = rows("EXPLAIN QUERY PLAN " + sql);
        for (const auto& step : plan) {
            const std::string detail = step.value("detail", std::string());
            for (const char* alias : {"cp", "lc", "c", "l", "ct", "m", "ml", "mt", "mp", "p"}) {
                const std::string scan = std::string("SCAN ") + alias;
                EXPECT_FALSE(detail == scan || detail.starts_with(scan + " ")) << detail << "\n" << sql;
            }
        }
    }
    // A report with groups reads its figures and groups in one statement.
    EXPECT_GE(checked, 18);
}

// A column's SQL with the organization's offset from UTC (Dhaka) in place of its placeholder.
std::string inDhaka(std::string sql) {
    for (auto at = sql.find("{utc_offset}"); at != std::string::npos; at = sql.find("{utc_offset}")) {
        sql.replace(at, 12, "'21600 seconds'");
    }
    return sql;
}

// The page the one slow query would give: every shown column of every row, sorted, then cut.
std::vector<Json> pageInOneQuery(const std::function<std::vector<sqlite::Row>(const std::string&)>& query,
                                 const ReportDatasets::Dataset& d, const std::string& scope,
                                 const std::vector<std::string>& columns, const std::string& sortKey, bool descending,
                                 int page, int perPage) {
    const auto withLibraries = [](std::string sql) {
        for (auto at = sql.find("{libraries}"); at != std::string::npos; at = sql.find("{libraries}")) {
            sql.replace(at, 11, "'lib-main', 'lib-branch'");
        }
        return sql;
    };
    std::string sql = "SELECT * FROM (SELECT ";
    for (const auto& key : columns) sql += inDhaka(d.column(key)->sql) + " AS \"" + key + "\", ";
    sql += d.idSql + " AS \"__id\" FROM " + d.from + " WHERE " + d.tenantCondition + " AND " +
           withLibraries(d.libraryCondition) + (d.baseCondition.empty() ? "" : " AND (" + d.baseCondition + ")") +
           (scope.empty() ? "" : " AND (" + scope + ")") +
           (d.groupBy.empty() ? "" : " GROUP BY " + d.groupBy) + ") ORDER BY \"" + sortKey + "\"" +
           (ReportDatasets::isTextKind(d.column(sortKey)->kind) ? " COLLATE NOCASE" : "") +
           (descending ? " DESC" : " ASC") + ", \"__id\" ASC LIMIT " + std::to_string(perPage) + " OFFSET " +
           std::to_string((page - 1) * perPage);
    std::vector<Json> page_;
    for (auto row : query(sql)) {
        Json shown = Json::object();
        for (const auto& key : columns) {
            const Json value = row[key];
            const auto kind = d.column(key)->kind;
            const bool text = kind == ReportDatasets::ValueKind::Text || kind == ReportDatasets::ValueKind::Instant;
            shown[key] = value.is_null() || !text || value.is_string() ? value : Json(value.dump());
        }
        page_.push_back(shown);
    }
    return page_;
}

TEST_F(ReportRunTest, APageOfASortedDatasetEqualsTheRowsOfOneSlowQuery) {
    addMember("m-5", "ada lovelace", "2026-03-01");
    addMember("m-6", "Ada", "2026-04-01");  // the same name as m-1: the id breaks the tie
    addLoan("ln-6", "cp-10", "m-5", "issue", "returned", "2026-01-03T09:00:00.000Z", "2026-01-10T18:00:00.000Z",
            "2026-01-04T10:00:00.000Z");
    exec("INSERT INTO member_membership_periods (id, tenant_id, member_id, membership_plan_id, start_date, "
         "expiry_date, source) VALUES ('p-1', 't1', 'm-1', 'mp-basic', '2026-01-02', '2027-01-01', 'renewal'), "
         "('p-2', 't1', 'm-2', 'mp-basic', '2025-12-02', '2026-12-01', 'Renewed at desk'), "
         "('p-3', 't1', 'm-4', 'mp-basic', '2026-01-02', '2027-01-01', 'signup')");

    struct Case {
        const char* module;
        const char* dataset;
    };
    const std::vector<Case> cases = {
        {"collection", "collection"},           {"collection", "collection_categories"},
        {"collection", "collection_departments"}, {"collection", "collection_titles"},
        {"collection", "collection_catalogs"},  {"circulation", "circulation"},
        {"circulation", "circulation_active_members"}, {"members", "members"},
        {"members", "member_renewals"},
    };
    const auto query = [&](const std::string& sql) { return rows(sql, {std::string(kTenant)}); };
    int compared = 0;
    for (const auto& [module, datasetName] : cases) {
        // The first definition of the dataset that reads all of it, else one whose scope reads no clock.
        const auto& d = *ReportDatasets::find(datasetName);
        std::optional<ReportDefinition> definition;
        std::string scope;
        for (const bool scoped : {false, true}) {
            for (const auto& candidate : ReportingDefinitionCatalog::forModule(module)) {
                if (definition || candidate.dataset.value_or(candidate.module) != datasetName) continue;
                if (!scoped && !candidate.scope) definition = candidate;
                if (scoped && candidate.scope && d.scope(*candidate.scope)->condition.find('{') == std::string::npos) {
                    definition = candidate;
                    scope = d.scope(*candidate.scope)->condition;
                }
            }
        }
        ASSERT_TRUE(definition) << datasetName;
        // Every column that reads no clock (the age group reads the run's day).
        std::vector<std::string> columns;
        for (const auto& column : d.columns) {
            if (column.sql.find("{today}") == std::string::npos && column.sql.find("{now}") == std::string::npos) {
                columns.push_back(column.key);
            }
        }
        for (const auto& sortKey : definition->sortFields) {
            for (const bool descending : {false, true}) {
                for (const int page : {1, 2}) {
                    SCOPED_TRACE(std::string(datasetName) + " by " + sortKey + (descending ? " desc" : " asc") +
                                 ", page " + std::to_string(page));
                    const Json result = run(module, {{"report_key", definition->key},
                                                     {"date_preset", "all"},
                                                     {"columns", columns},
                                                     {"sort", {{{"field", sortKey}, {"direction", descending ? "desc" : "asc"}}}},
                                                     {"page", page},
                                                     {"per_page", 10}});
                    const auto expected = pageInOneQuery(query, d, scope, columns, sortKey, descending, page, 10);
                    ASSERT_EQ(result["rows"].size(), expected.size());
                    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(result["rows"][i], expected[i]) << i;
                    compared += static_cast<int>(expected.size());
                }
            }
        }
    }
    EXPECT_GE(compared, 100);
}


// The figures and groups the run reports, each counted by its own slow query over every row:
// the figures over all rows, the groups by the group's column, largest first.
// A plan that reads the kept copy tally of the run's libraries and no copy or holding row.
void expectKeptTallyAlone(const std::string& plan) {
    EXPECT_NE(plan.find("USING INDEX idx_copy_report_tally_library"), std::string::npos) << plan;
    for (const char* table : {"idx_copies", "SCAN cp", "SCAN lc", "SEARCH lc USING COVERING INDEX"}) {
        EXPECT_EQ(plan.find(table), std::string::npos) << table << "\n" << plan;
    }
}

struct CountedApart {
    Json kpis = Json::object();
    Json groups = Json::array();
};

// `condition` narrows the rows further (an SQL text over the dataset's aliases); `libraries` are
// the quoted library ids.
CountedApart countApart(const std::function<std::vector<sqlite::Row>(const std::string&)>& query,
                        const ReportDatasets::Dataset& d, const std::string& groupBy,
                        const std::string& condition = {},
                        const std::string& libraryList = "'lib-main', 'lib-branch'") {
    std::string rowsSql = "SELECT ";
    for (const auto& column : d.columns) rowsSql += inDhaka(column.sql) + " AS \"" + column.key + "\", ";
    std::string libraries = d.libraryCondition;
    libraries.replace(libraries.find("{libraries}"), 11, libraryList);
    // One record a row.
    rowsSql += d.idSql + " AS \"__id\", 1 AS \"__weight\" FROM " + d.from + " WHERE " + d.tenantCondition + " AND " +
               libraries + (d.baseCondition.empty() ? "" : " AND (" + d.baseCondition + ")") +
               (condition.empty() ? "" : " AND (" + condition + ")") +
               (d.groupBy.empty() ? "" : " GROUP BY " + d.groupBy);
    CountedApart counted;
    std::string figures = "SELECT COUNT(*) AS \"total\"";
    for (const auto& figure : d.figures) figures += ", " + figure.sql + " AS \"" + figure.key + "\"";
    const auto totals = query(figures + " FROM (" + rowsSql + ")");
    for (const auto& [key, value] : totals.front().items()) counted.kpis[key] = value.is_null() ? Json(0) : value;
    const bool withAmount = !d.amountColumn.empty();
    for (auto group : query("SELECT \"" + groupBy + "\" AS \"key\", COUNT(*) AS \"count\"" +
                            (withAmount ? ", SUM(\"" + d.amountColumn + "\") AS \"amount\"" : std::string()) +
                            " FROM (" + rowsSql + ") GROUP BY \"key\" ORDER BY \"count\" DESC, \"key\"")) {
        counted.groups.push_back({{"key", group["key"]}, {"count", group["count"]},
                                  {"amount", withAmount ? group["amount"] : Json(nullptr)}});
    }
    return counted;
}

TEST_F(ReportRunTest, FiguresAndGroupsReadTogetherEqualThoseCountedApart) {
    // Costs on some copies, from their own metadata and from a holding's defaults.
    exec(R"(UPDATE copies SET copy_metadata_json = '{"price":"12.50"}' WHERE id IN ('cp-1', 'cp-12', 'cp-16'))");
    exec(R"(UPDATE library_catalogs SET acquisition_defaults_json = '{"copyFields":{"cost":"3"}}' WHERE id = 'lc-b')");
    exec("UPDATE copies SET shelf_location = 'Shelf ' || (rowid % 3) WHERE rowid % 2 = 0");
    struct Case {
        const char* report;
        const char* groupBy;
    };
    // Reports with groups, and reports of grouped rows without groups.
    const std::vector<Case> cases = {
        {"collection.summary", "material_type"}, {"collection.copies_by_status", "status"},
        {"collection.by_location", "location"},  {"collection.by_library", "library"},
        {"collection.title_register", nullptr},  {"collection.department_summary", nullptr},
    };
    const auto query = [&](const std::string& sql) { return rows(sql, {std::string(kTenant)}); };
    const auto definitions = ReportingDefinitionCatalog::forModule("collection");
    for (const auto& [report, groupBy] : cases) {
        SCOPED_TRACE(report);
        const auto definition = *std::find_if(definitions.begin(), definitions.end(),
                                              [&](const ReportDefinition& candidate) { return candidate.key == report; });
        const auto& d = *ReportDatasets::find(definition.dataset.value_or("collection"));
        const Json result = run("collection", {{"report_key", report}});
        const CountedApart expected = countApart(query, d, groupBy ? groupBy : "__id");
        ASSERT_EQ(result["kpis"].size(), d.figures.size() + 1);
        for (const auto& kpi : result["kpis"]) {
            const std::string key = kpi["key"];
            EXPECT_EQ(kpi.contains("value_minor") ? kpi["value_minor"] : kpi["value"], expected.kpis[key]) << key;
        }
        if (!groupBy) {
            EXPECT_EQ(result["groups"], Json::array());
            continue;
        }
        ASSERT_EQ(result["applied"]["group_by"], groupBy);
        ASSERT_EQ(result["groups"].size(), expected.groups.size());
        for (std::size_t i = 0; i < expected.groups.size(); ++i) {
            const Json& group = result["groups"][i];
            EXPECT_EQ(Json({{"key", group["key"]}, {"count", group["count"]}, {"amount", group["amount"]}}),
                      expected.groups[i]) << i;
        }
    }
    const Json summary = run("collection", {{"report_key", "collection.summary"}});
    EXPECT_EQ(summary["kpis"].back()["value_minor"], 3 * 1250 + 2 * 300);
}

TEST_F(ReportRunTest, FiguresAndGroupsReadFromTalliesEqualThoseOfEveryCopy) {
    exec(R"(UPDATE copies SET copy_metadata_json = '{"price":"12.50"}' WHERE id IN ('cp-1', 'cp-6', 'cp-13'))");
    exec(R"(UPDATE library_catalogs SET acquisition_defaults_json = '{"copyFields":{"cost":"3"}}' WHERE id = 'lc-b')");
    // Copies of one holding in both libraries, and a holding's copies of one status in two spellings.
    exec("UPDATE copies SET library_id = 'lib-branch' WHERE id IN ('cp-2', 'cp-3')");
    exec("UPDATE copies SET status = 'LOST' WHERE id = 'cp-4'");
    exec("UPDATE library_catalogs SET reporting_department = 'Science', recorded_category = 'Physics' WHERE id IN "
         "('lc-a', 'lc-c')");
    const std::string record = rows("SELECT catalog_id FROM library_catalogs WHERE id = 'lc-a'").front()["catalog_id"];
    // Where the figures and groups come from: the kept tally, the copies added up per holding (a
    // field of the record or a filter by it), or every copy.
    enum class Read { Kept, PerHolding, EveryCopy };
    struct Case {
        const char* report;
        Json request;
        std::string condition;  // what the request narrows, over the dataset's aliases
        Read read;
        std::string libraries = "'lib-main', 'lib-branch'";
    };
    const std::vector<Case> cases = {
        {"collection.summary", Json::object(), "", Read::Kept},
        {"collection.summary", {{"filters", {{"copy_status", "lost"}}}}, "lower(cp.status) = 'lost'", Read::Kept},
        {"collection.summary", {{"filters", {{"material_type", "book"}}}}, "lc.material_type_key = 'book'", Read::Kept},
        {"collection.summary", {{"library_id", "lib-branch"}}, "", Read::Kept, "'lib-branch'"},
        {"collection.summary", {{"filters", {{"department", "Science"}, {"category", "Physics"}}}},
         "lc.reporting_department = 'Science' AND lc.recorded_category = 'Physics'", Read::Kept},
        {"collection.copies_by_status", {{"filters", {{"copy_status", Json::array({"lost", "available"})}}}},
         "lower(cp.status) IN ('lost', 'available')", Read::Kept},
        {"collection.by_library", Json::object(), "", Read::Kept},
        {"collection.inventory_variance", Json::object(),
         "lower(IFNULL(cp.status, '')) IN ('lost', 'missing', 'damaged', 'repair', 'under_repair')", Read::Kept},
        {"collection.copies_by_title", Json::object(), "", Read::PerHolding},
        {"collection.summary", {{"filters", {{"catalog_id", record}}}}, "lc.catalog_id = '" + record + "'",
         Read::PerHolding},
        {"collection.by_location", Json::object(), "", Read::EveryCopy},
    };
    const auto query = [&](const std::string& sql) { return rows(sql, {std::string(kTenant)}); };
    const auto& d = *ReportDatasets::find("collection");
    for (const auto& [report, extra, condition, read, libraries] : cases) {
        SCOPED_TRACE(std::string(report) + " " + extra.dump());
        Json request = extra;
        request["report_key"] = report;
        Json result;
        const auto statements = tracedStatements(store(), [&] { result = run("collection", request); });
        const std::string groupBy = result["applied"]["group_by"];
        const CountedApart expected = countApart(query, d, groupBy, condition, libraries);
        for (const auto& kpi : result["kpis"]) {
            const std::string key = kpi["key"];
            EXPECT_EQ(kpi.contains("value_minor") ? kpi["value_minor"] : kpi["value"], expected.kpis[key]) << key;
        }
        ASSERT_EQ(result["groups"].size(), expected.groups.size());
        for (std::size_t i = 0; i < expected.groups.size(); ++i) {
            const Json& group = result["groups"][i];
            EXPECT_EQ(Json({{"key", group["key"]}, {"count", group["count"]}, {"amount", group["amount"]}}),
                      expected.groups[i]) << i;
        }
        int summaries = 0;
        for (const auto& sql : statements) {
            if (!sql.starts_with("SELECT \"key\", \"count\"")) continue;
            ++summaries;
            std::string plan;
            for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql)) plan += step.value("detail", std::string()) + "\n";
            const bool kept = sql.find("copy_report_tally") != std::string::npos;
            const bool perHolding = plan.find("USING COVERING INDEX idx_copies_report_tally") != std::string::npos;
            EXPECT_EQ(kept, read == Read::Kept) << plan;
            EXPECT_EQ(perHolding, read == Read::PerHolding) << plan;
            // The kept tally is read by its library index, never by copies or holdings.
            if (kept) expectKeptTallyAlone(plan);
        }
        EXPECT_EQ(summaries, 1);
    }
}

// An export over most of its table reads it in table order, in short reads of neighbouring rows,
// and puts the rows in report order itself: the rows and their order are those of one slow query,
// with sort keys that tie but for letter case, NULLs, a number among texts and an order unlike the
// table's. The holdings' and records' cells (from overrides, contributors, classifications and
// metadata) are read once per holding for copies spread over every read. An export of few rows of
// the table reads them by position instead.
TEST_F(ReportRunTest, AnExportReadInTableOrderKeepsTheRowsOfOneSlowQuery) {
    addTitle("cat-d", "Zoology", "lc-d", "lib-main", "book", "Science");
    addTitle("cat-e", "algebra", "lc-e", "lib-branch", "book", "Mathematics");
    // A title kept in the holding's overrides as a number, a subject and page count among them.
    exec(R"(UPDATE library_catalogs SET local_metadata_json = '{"dataFields":{"basic":{"title":42,"subject":"Fauna",)"
         R"("numberOfPages":" 312 "}}}' WHERE id = 'lc-d')");
    // The record's own authors (the first by order), classifications (the oldest), subjects,
    // publisher and page count; vendors from a holding's defaults and a copy's own metadata.
    exec("INSERT INTO catalog_contributors (id, catalog_id, name, role, display_order) VALUES ('cc-1', 'cat-e', "
         "'Zed Writer', 'author', 2), ('cc-2', 'cat-e', 'Amy Writer', 'author', 1), ('cc-3', 'cat-e', 'Ed Itor', "
         "'editor', 0)");
    exec("INSERT INTO catalog_classifications (id, catalog_id, scheme, value, created_at) VALUES ('k-1', 'cat-e', "
         "'ddc', '512', '2026-02-01'), ('k-2', 'cat-e', 'ddc', '510', '2026-01-01')");
    exec(R"(UPDATE catalogs SET subjects_json = '["Algebra","Maths"]', publisher_name = 'North Press', )"
         R"(metadata_json = '{"pageCount":96}' WHERE id = 'cat-e')");
    exec(R"(UPDATE library_catalogs SET acquisition_defaults_json = '{"copyFields":{"vendor":"Shelf Co"}}' )"
         R"(WHERE id = 'lc-e')");
    // Copies of a removed holding and of one that is not there, among the first the run reads:
    // no run shows them.
    addTitle("cat-f", "Gone", "lc-f", "lib-main", "book", "Science");
    for (const char* id : {"gone-1", "gone-2"}) addCopy(id, "lc-f", "lib-main", "available", "2025-01-01T00:00:00Z");
    addCopy("orphan-1", "lc-none", "lib-main", "available", "2025-01-01T00:00:00Z");
    exec("UPDATE library_catalogs SET deleted_at = '2025-08-01T00:00:00Z' WHERE id = 'lc-f'");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300) "
         "INSERT INTO copies (id, tenant_id, library_id, library_catalog_id, status, shelf_location, "
         "accession_number, created_at) SELECT 'bulk-' || ((i * 7919) % 1300), 't1', CASE WHEN i % 5 IN (0, 4) THEN "
         "'lib-branch' ELSE 'lib-main' END, CASE i % 5 WHEN 0 THEN 'lc-c' WHEN 1 THEN 'lc-a' WHEN 2 THEN 'lc-b' "
         "WHEN 3 THEN 'lc-d' ELSE 'lc-e' END, CASE WHEN i % 100 = 0 THEN 'damaged' ELSE 'available' END, "
         "CASE i % 7 WHEN 0 THEN NULL WHEN 1 THEN 'shelf ' || (i % 5) WHEN 2 THEN 'SHELF ' || (i % 5) ELSE "
         "'Shelf ' || (i % 17) END, 'B' || i, '2025-01-01T00:00:00Z' FROM n");
    // Rows the run never reads, between those it does.
    exec("UPDATE copies SET deleted_at = '2025-07-01T00:00:00Z' WHERE id IN ('bulk-5', 'bulk-600')");
    exec("UPDATE copies SET tenant_id = 't2', library_id = 'lib-other' WHERE id = 'bulk-700'");
    exec(R"(UPDATE copies SET copy_metadata_json = '{"vendor":"Own Vendor"}' WHERE id IN ('bulk-4', 'bulk-9'))");
    // A copy's own supplier comes after its holding's default vendor, and stands where there is none.
    exec(R"(UPDATE copies SET copy_metadata_json = '{"supplier":"Own Supplier"}' WHERE accession_number IN )"
         R"(('B11', 'B14', 'B19'))");
    const auto& d = *ReportDatasets::find("collection");
    std::vector<std::string> columns;
    for (const auto& column : d.columns) columns.push_back(column.key);
    const auto query = [&](const std::string& sql) { return rows(sql, {std::string(kTenant)}); };
    // The reads of the rows' cells: by table position in ranges, or by listed positions.
    const auto reads = [](const std::vector<std::string>& statements, const char* shape) {
        std::vector<std::string> found;
        for (const auto& sql : statements) {
            if (sql.find(shape) != std::string::npos) found.push_back(sql);
        }
        return found;
    };
    struct Case {
        std::string sortKey;
        bool descending;
        int page;
        int perPage;
    };
    const long long cacheSize = scalar("PRAGMA cache_size");
    // Whether a run raised the page cache above the usual size (it sets it back after).
    const auto raisesCache = [&](const std::vector<std::string>& statements) {
        bool raised = false;
        for (const auto& sql : reads(statements, "PRAGMA cache_size = -")) {
            raised = raised || std::stoll(sql.substr(sql.find('-') + 1)) > -cacheSize;
        }
        return raised;
    };
    for (const auto& [sortKey, descending, page, perPage] :
         std::vector<Case>{{"location", true, 1, 100000}, {"title", false, 1, 100000}, {"location", false, 2, 600},
                           {"library", true, 1, 100000}, {"subject", true, 1, 100000}, {"publisher", false, 1, 100000}}) {
        SCOPED_TRACE(sortKey + (descending ? " desc" : " asc") + ", page " + std::to_string(page));
        Json result;
        const auto statements = tracedStatements(store(), [&] {
            result = run("collection", {{"report_key", "collection.summary"},
                                        {"columns", columns},
                                        {"sort", {{{"field", sortKey}, {"direction", descending ? "desc" : "asc"}}}},
                                        {"page", page},
                                        {"per_page", perPage},
                                        {"_action", "csv"},
                                        {"_defer_audit", true}});
        });
        const auto expected = pageInOneQuery(query, d, "", columns, sortKey, descending, page, perPage);
        ASSERT_EQ(expected.size(), page == 1 ? 1314u : 600u);
        ASSERT_EQ(result["rows"].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(result["rows"][i], expected[i]) << i;
        EXPECT_TRUE(reads(statements, "AND cp.rowid IN (").empty());
        // Three reads of at most 500 rows, each finding the copies of its range of table rows alone.
        const auto ranges = reads(statements, "AND cp.rowid BETWEEN ");
        EXPECT_EQ(ranges.size(), 3u);
        for (const auto& sql : ranges) {
            std::string copies;
            for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql)) {
                const std::string detail = step.value("detail", std::string());
                if (detail.starts_with("SEARCH cp ") || detail.starts_with("SCAN cp")) copies += detail;
            }
            EXPECT_NE(copies.find("rowid>? AND rowid<?"), std::string::npos) << copies;
        }
        // Every holding's cells in one read, the first: the later reads find their holdings read.
        EXPECT_EQ(reads(statements, "FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.id IN (")
                      .size(),
                  1u);
        // The page cache raised for the read is set back. A read apart from the holdings reads each
        // holding once and leaves the cache as it is, so the export's memory stays that of its rows.
        EXPECT_EQ(scalar("PRAGMA cache_size"), cacheSize);
        EXPECT_FALSE(reads(statements, "FROM copies cp LEFT JOIN libraries l ON l.id = cp.library_id WHERE").empty());
        EXPECT_FALSE(raisesCache(statements));
    }

    // An export filtered by one value and sorted by location holds the rows of one slow query over
    // `scope`; answers the statements it ran.
    const auto filteredExport = [&](const char* filter, const char* value, const std::string& scope,
                                    std::size_t rowCount) {
        Json result;
        const auto statements = tracedStatements(store(), [&] {
            result = run("collection", {{"report_key", "collection.summary"},
                                        {"filters", {{filter, value}}},
                                        {"columns", columns},
                                        {"sort", {{{"field", "location"}, {"direction", "asc"}}}},
                                        {"_action", "csv"},
                                        {"_defer_audit", true}});
        });
        const auto expected = pageInOneQuery(query, d, scope, columns, "location", false, 1, 100000);
        EXPECT_EQ(expected.size(), rowCount);
        EXPECT_EQ(result["rows"].size(), expected.size());
        for (std::size_t i = 0; i < expected.size() && i < result["rows"].size(); ++i) {
            EXPECT_EQ(result["rows"][i], expected[i]) << i;
        }
        return statements;
    };

    // A filter on the holding reads every row joined: the cache is raised for the holdings that
    // each pass reads again.
    {
        const auto statements = filteredExport("material_type", "book", "lc.material_type_key = 'book'", 1051);
        EXPECT_FALSE(reads(statements, "AND cp.rowid BETWEEN ").empty());
        EXPECT_TRUE(reads(statements, "FROM copies cp LEFT JOIN libraries l ON l.id = cp.library_id WHERE").empty());
        EXPECT_TRUE(raisesCache(statements));
        EXPECT_EQ(scalar("PRAGMA cache_size"), cacheSize);
    }

    // A period holding most of the table (the bulk copies, not the others): read in table order too.
    {
        Json result;
        const auto statements = tracedStatements(store(), [&] {
            result = run("collection", {{"report_key", "collection.summary"},
                                        {"date_preset", "custom"},
                                        {"date_from", "2024-12-01"},
                                        {"date_to", "2025-01-31"},
                                        {"columns", columns},
                                        {"sort", {{{"field", "title"}, {"direction", "desc"}}}},
                                        {"_action", "csv"},
                                        {"_defer_audit", true}});
        });
        const auto expected = pageInOneQuery(query, d, "cp.created_at >= '2024-12-01' AND cp.created_at < '2025-02-01'",
                                             columns, "title", true, 1, 100000);
        ASSERT_EQ(expected.size(), 1297u);
        ASSERT_EQ(result["rows"].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(result["rows"][i], expected[i]) << i;
        std::map<std::string, Json> vendors;
        for (const auto& row : result["rows"]) vendors[row.value("accession_number", std::string())] = row["vendor"];
        EXPECT_EQ(vendors["B14"], "Shelf Co");
        EXPECT_EQ(vendors["B11"], "Own Supplier");
        EXPECT_EQ(vendors["B4"], "Shelf Co");
        EXPECT_TRUE(reads(statements, "AND cp.rowid IN (").empty());
        EXPECT_EQ(reads(statements, "AND cp.rowid BETWEEN ").size(), 3u);
    }

    // Filtered by status, in any case it is stored in: each range finds its copies of the status
    // through the index of statuses alone, reading no other copy.
    exec("UPDATE copies SET status = 'AVAILABLE' WHERE accession_number IN ('B12', 'B13', 'B701')");
    {
        const auto statements = filteredExport("copy_status", "Available", "lower(cp.status) = 'available'", 1293);
        const auto ranges = reads(statements, "AND cp.rowid BETWEEN ");
        ASSERT_FALSE(ranges.empty());
        for (const auto& sql : ranges) {
            std::string copies;
            for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql)) {
                const std::string detail = step.value("detail", std::string());
                if (detail.starts_with("SEARCH cp ") || detail.starts_with("SCAN cp")) copies += detail;
            }
            EXPECT_NE(copies.find("idx_copies_report_status (tenant_id=? AND library_id=? AND <expr>=? AND rowid>? AND "
                                  "rowid<?)"),
                      std::string::npos)
                << copies;
        }
    }

    // Few of the table's rows: read by their positions, in the ids' order.
    const std::string damaged = "lower(IFNULL(cp.status, '')) IN ('damaged', 'repair', 'under_repair')";
    const auto definitions = ReportingDefinitionCatalog::forModule("collection");
    const auto damagedReport = std::find_if(definitions.begin(), definitions.end(), [](const ReportDefinition& r) {
        return r.scope == std::optional<std::string>("copies_damaged");
    });
    ASSERT_NE(damagedReport, definitions.end());
    Json result;
    const auto statements = tracedStatements(store(), [&] {
        result = run("collection", {{"report_key", damagedReport->key},
                                    {"date_preset", "all"},
                                    {"columns", columns},
                                    {"sort", {{{"field", "location"}, {"direction", "asc"}}}},
                                    {"_action", "csv"},
                                    {"_defer_audit", true}});
    });
    const auto expected = pageInOneQuery(query, d, damaged, columns, "location", false, 1, 100000);
    ASSERT_EQ(expected.size(), 13u);
    ASSERT_EQ(result["rows"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(result["rows"][i], expected[i]) << i;
    EXPECT_EQ(reads(statements, "AND cp.rowid IN (").size(), 1u);
    EXPECT_TRUE(reads(statements, "AND cp.rowid BETWEEN ").empty());
}

TEST_F(ReportRunTest, AnotherPageOfARunReadsItsRowsAlone) {
    const Json base = {{"report_key", "collection.summary"}, {"per_page", 10}, {"page", 2}};
    const Json full = run("collection", base);
    const long long logged = count("report_runs");
    Json request = base;
    request["rows_only"] = true;
    const auto statements = tracedStatements(store(), [&] {
        const Json page = run("collection", request);
        EXPECT_EQ(page["rows"], full["rows"]);
        EXPECT_EQ(page["pagination"], Json({{"page", 2}, {"per_page", 10}}));
        EXPECT_EQ(page["applied"], full["applied"]);
        for (const char* kept : {"kpis", "groups", "chart", "comparison"}) EXPECT_FALSE(page.contains(kept)) << kept;
    });
    for (const auto& sql : statements) {
        EXPECT_FALSE(sql.starts_with("SELECT COUNT(*) AS \"__count\"") || sql.starts_with("SELECT \"key\", \"count\""))
            << sql;
    }
    // A page is no new run.
    EXPECT_EQ(count("report_runs"), logged);
    // An export reads and counts every row whatever it asks.
    request["_action"] = "csv";
    request["_defer_audit"] = true;
    const Json exported = run("collection", request);
    EXPECT_EQ(exported["pagination"]["total"], 17);
    EXPECT_TRUE(exported.contains("kpis"));
}

TEST_F(ReportRunTest, TheCollectionSummaryReadsALibrarysCopiesFromItsIndexesAlone) {
    const auto statements = tracedStatements(store(), [&] {
        run("collection", {{"report_key", "collection.summary"}, {"date_preset", "all"}, {"library_id", "lib-main"}});
    });
    int read = 0;
    for (const auto& sql : statements) {
        if (!sql.starts_with("SELECT \"__id\"") && !sql.starts_with("SELECT \"key\", \"count\"")) continue;
        ++read;
        std::string plan;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql)) plan += step.value("detail", std::string()) + "\n";
        if (sql.starts_with("SELECT \"__id\"")) {
            EXPECT_NE(plan.find("SEARCH lc USING COVERING INDEX"), std::string::npos) << plan << sql;
            EXPECT_NE(plan.find("SEARCH cp USING COVERING INDEX idx_copies_report_scan"), std::string::npos) << plan << sql;
            // The page's ids come in the index's order: no sort of every copy for one page.
            EXPECT_EQ(plan.find("ORDER BY"), std::string::npos) << plan << sql;
        } else {
            // The figures and groups read the library's kept tally rows, no copy or holding.
            expectKeptTallyAlone(plan);
        }
    }
    EXPECT_EQ(read, 2);
}

TEST_F(ReportRunTest, ThePageIdsAndTheTotalOfEveryDatasetAreFoundThroughIndexes) {
    // The first definition of each dataset.
    std::vector<std::pair<std::string, std::string>> reports;
    std::set<std::string> seen;
    for (const auto& definition : localDefinitions()) {
        if (seen.insert(definition.dataset.value_or(definition.module)).second) {
            reports.emplace_back(definition.module, definition.key);
        }
    }
    ASSERT_EQ(reports.size(), ReportDatasets::all().size());
    std::set<std::string> datasets;
    for (const auto& [module, key] : reports) {
        SCOPED_TRACE(key);
        const auto statements = tracedStatements(store(), [&] {
            const Json result = run(module, {{"report_key", key}, {"date_preset", "all"}});
            datasets.insert(result["definition"]["dataset"].get<std::string>());
        });
        int pageIds = 0;
        int totals = 0;
        for (const auto& sql : statements) {
            const bool isPageIds = sql.starts_with("SELECT \"__id\"");
            // The figures of a report without groups, else its figures and groups in one read.
            const bool isTotal = sql.starts_with("SELECT COUNT(*) AS \"__count\"") ||
                                 sql.starts_with("SELECT \"key\", \"count\"");
            if (!isPageIds && !isTotal) continue;
            pageIds += isPageIds;
            totals += isTotal;
            // The subqueries read as tables (a tally under the copies' alias).
            std::set<std::string> subqueries;
            const auto plan = rows("EXPLAIN QUERY PLAN " + sql);
            for (const auto& step : plan) {
                const std::string detail = step.value("detail", std::string());
                for (const std::string kind : {"CO-ROUTINE ", "MATERIALIZE "}) {
                    if (detail.starts_with(kind)) subqueries.insert(detail.substr(kind.size()));
                }
            }
            for (const auto& step : plan) {
                const std::string detail = step.value("detail", std::string());
                // A table read whole; reading a subquery's result or an index in order is fine.
                const bool tableScan = detail.starts_with("SCAN ") && !detail.starts_with("SCAN (") &&
                                       !subqueries.contains(detail.substr(5)) &&
                                       detail.find(" INDEX ") == std::string::npos;
                EXPECT_FALSE(tableScan) << detail << "\n" << sql;
            }
        }
        EXPECT_EQ(pageIds, 1);
        EXPECT_EQ(totals, 1);
    }
    EXPECT_EQ(datasets.size(), reports.size());
}

// At the size of a large library (a million copies and 250,000 holdings in four libraries), every
// report reads the holdings and copies through an index that narrows by organization, library,
// holding or status: none walks either table or a whole index of it.
TEST_F(ReportRunTest, AtLibraryScaleEveryReportReadsHoldingsAndCopiesThroughAnIndex) {
    testing::planAsAtScale(
        store(), {{"copies", 1'000'000,
                   {{"tenant_id", 1'000'000}, {"library_id", 250'000}, {"status", 500'000}, {"library_catalog_id", 3},
                    {"deleted_at", 1'000'000}}},
                  {"library_catalogs", 250'000,
                   {{"tenant_id", 250'000}, {"library_id", 62'500}, {"deleted_at", 250'000}, {"material_type_key", 125'000}}},
                  {"catalogs", 250'000, {}}});
    std::vector<std::string> statements;
    for (const auto& definition : localDefinitions()) {
        const auto traced = tracedStatements(store(), [&] {
            run(definition.module, {{"report_key", definition.key}, {"date_preset", "all"}});
        });
        statements.insert(statements.end(), traced.begin(), traced.end());
    }
    // A scan of a subquery's rows (the copies' tally under the copies' alias) reads no table.
    std::vector<std::string> scans;
    testing::forEachPlanStep(store(), statements, {"copies", "library_catalogs"}, "SCAN ",
                             [&](sqlite::Connection& db, const std::string& step, const std::string& sql) {
                                 const std::string alias = step.substr(5, step.find(' ', 5) - 5);
                                 bool subquery = false;
                                 sqlite3_stmt* plan = nullptr;
                                 sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr);
                                 while (plan && sqlite3_step(plan) == SQLITE_ROW) {
                                     const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                                     subquery = subquery || detail == "CO-ROUTINE " + alias || detail == "MATERIALIZE " + alias;
                                 }
                                 sqlite3_finalize(plan);
                                 if (!subquery) scans.push_back(step + ": " + sql);
                             });
    std::string listed;
    for (const auto& scan : scans) listed += scan + "\n";
    EXPECT_TRUE(scans.empty()) << listed;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Vendors and interlibrary partners are matched by id, so their filters offer them by name: the
// permitted libraries' own, never another organization's.
TEST_F(ReportRunTest, VendorAndPartnerFiltersOfferTheLibrariesOwnByName) {
    const auto vendor = [&](const char* id, const char* tenant, const char* library, const char* name) {
        exec("INSERT INTO acquisition_vendors (id, tenant_id, library_id, name, created_by, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, 'u', 'x', 'x')",
             {id, tenant, library, name});
    };
    vendor("v-1", "t1", "lib-main", "Book House");
    vendor("v-2", "t1", "lib-branch", "Atlas Supplies");
    vendor("v-3", "t2", "lib-main", "Elsewhere Books");
    exec("INSERT INTO ill_partners (id, tenant_id, library_id, name, code, created_by, updated_by, created_at, "
         "updated_at) VALUES ('p-1', 't1', 'lib-main', 'City University', 'CU', 'u', 'u', 'x', 'x')");
    const auto optionsOf = [&](const std::string& module, const std::string& key, const std::string& filter) {
        for (const auto& definition : reporting().getLocalReportDefinitions(kTenant, kOwner, module)) {
            if (definition["key"] == key) return definition["filter_options"].value(filter, Json::array());
        }
        return Json::array();
    };
    EXPECT_EQ(optionsOf("acquisitions", "acquisitions.vendor_orders", "vendor_id"),
              Json::parse(R"([{"value":"v-2","label":"Atlas Supplies"},{"value":"v-1","label":"Book House"}])"));
    EXPECT_EQ(optionsOf("ill", "ill.borrowing", "partner_id"),
              Json::parse(R"([{"value":"p-1","label":"City University"}])"));
}

// The collection reports' department and category filters offer the names the permitted
// libraries' copies carry: each once, in order, none blank, none from a holding without copies,
// another library or another organization; an accounts report's category is not a copy's.
TEST_F(ReportRunTest, DepartmentAndCategoryFiltersOfferThePermittedCopiesNames) {
    const auto withDepartment = [&](const char* holding, const char* category, const char* department) {
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = ?",
             {Json({{"dataFields", {{"category", category}, {"basic", {{"department", department}}}}}}).dump(), holding});
    };
    withDepartment("lc-a", "Mathematics", "Physics");
    withDepartment("lc-c", "Science", "Chemistry");
    addTitle("cat-d", "Dune", "lc-d", "lib-main", "book", "Fiction");  // no copies
    exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'lc-other'",
         {Json({{"dataFields", {{"category", "Elsewhere"}, {"basic", {{"department", "Elsewhere"}}}}}}).dump()});
    addCopy("a1", "lc-a", "lib-main", "available");
    addCopy("a2", "lc-a", "lib-main", "lost");
    addCopy("b1", "lc-b", "lib-main", "available");
    addCopy("c1", "lc-c", "lib-branch", "available");
    addCopy("o1", "lc-other", "lib-other", "available", "2025-06-01T10:00:00.000Z", "t2");
    addStaff("main-viewer", {"collection_reports.view"}, {"lib-main"});
    const auto optionsOf = [&](const std::string& user, const std::string& module, const std::string& key,
                               const std::string& filter) { return filterOptionsOf(user, module, key, filter); };
    const auto named = namedOptions;
    const struct {
        const char* user;
        const char* report;
        const char* filter;
        Json expected;
    } cases[] = {
        {kOwner, "collection.department_summary", "department", named({"Chemistry", "Physics"})},
        {kOwner, "collection.category_summary", "category", named({"Mathematics", "Science"})},
        {"main-viewer", "collection.department_summary", "department", named({"Physics"})},
        {"main-viewer", "collection.category_summary", "category", named({"Mathematics", "Science"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.filter);
        EXPECT_EQ(optionsOf(c.user, "collection", c.report, c.filter), c.expected);
    }
    // The accounts module's category is an expense category, not a copy's.
    for (const auto& option : optionsOf(kOwner, "accounts", "accounts.expense_category_summary", "category")) {
        EXPECT_NE(option["value"], "Mathematics");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The expense reports' category filter offers the names the permitted libraries' expenses were
// booked under: each once, in order, none blank, none of another library or organization, and
// none of a donation; the names are found by index seeks, never by reading the expenses.
TEST_F(ReportRunTest, ExpenseCategoryFilterOffersThePermittedLibrariesBookedNames) {
    const auto expense = [&](const char* id, const char* tenant, const char* library, const char* category) {
        exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
             "party_name, description, amount_minor, currency_code, method, status, created_by, updated_by, "
             "created_at, updated_at) VALUES (?, ?, ?, '2026-01-20', ?, 'Book House', 'Bill', 100, 'BDT', 'cash', "
             "'recorded', 'u', 'u', 'x', 'x')",
             {id, tenant, library, category});
    };
    expense("e-1", "t1", "lib-main", "Utilities");
    expense("e-2", "t1", "lib-main", "Books");
    expense("e-3", "t1", "lib-main", "Utilities");
    expense("e-4", "t1", "lib-main", "  ");
    expense("e-5", "t1", "lib-main", "");
    expense("e-6", "t1", "lib-branch", "Repairs");
    expense("e-7", "t1", "lib-branch", "Books");
    expense("e-8", "t2", "lib-other", "Elsewhere");
    exec("INSERT INTO account_donations (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
         "party_name, description, amount_minor, currency_code, donation_kind, method, status, created_by, "
         "updated_by, created_at, updated_at) VALUES ('d-1', 't1', 'lib-main', '2026-01-20', 'Gifts', 'Friends', "
         "'Gift', 250, 'BDT', 'monetary', 'cash', 'recorded', 'u', 'u', 'x', 'x')");
    addStaff("main-treasurer", {"accounts_reports.view", "accounts.view"}, {"lib-main"});
    const auto optionsOf = [&](const std::string& user, const std::string& key) {
        return filterOptionsOf(user, "accounts", key, "category");
    };
    const auto named = namedOptions;
    const struct {
        const char* user;
        const char* report;
        Json expected;
    } cases[] = {
        {kOwner, "accounts.expense_category_summary", named({"Books", "Repairs", "Utilities"})},
        {kOwner, "accounts.expense_ledger", named({"Books", "Repairs", "Utilities"})},
        {"main-treasurer", "accounts.expense_category_summary", named({"Books", "Utilities"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.report);
        EXPECT_EQ(optionsOf(c.user, c.report), c.expected);
    }
    // A picked name narrows the report to the expenses booked under it.
    const Json picked = run("accounts", {{"report_key", "accounts.expense_ledger"},
                                         {"filters", {{"category", "Books"}}},
                                         {"date_from", "2026-01-01"},
                                         {"date_to", "2026-01-31"}});
    EXPECT_EQ(total(picked), 2);

    // On a store without statistics the walk seeks the category index; it reads no expense rows.
    std::vector<std::string> walks;
    for (const auto& statement : tracedStatements(store(), [&] { optionsOf(kOwner, "accounts.expense_ledger"); })) {
        if (statement.find("WITH RECURSIVE names") != std::string::npos) walks.push_back(statement);
    }
    ASSERT_EQ(walks.size(), 2u) << "one walk per permitted library";
    for (const auto& detail : rows("EXPLAIN QUERY PLAN " + walks.front())) {
        const std::string step = detail.at("detail").get<std::string>();
        EXPECT_EQ(step.find("SCAN account_expenses"), std::string::npos) << step;
        if (step.find("account_expenses") != std::string::npos) {
            EXPECT_NE(step.find("account_expenses_scope_category"), std::string::npos) << step;
        }
    }
}

// The material type filter offers the organization's types by name, then the types the permitted
// libraries' copies carry that it has not named, labelled as the cells show them; the cells read
// the type as a code, not as its key.
TEST_F(ReportRunTest, MaterialTypeFilterOffersTheTypesAsTheCellsShowThem) {
    addStaff("branch-viewer", {"collection_reports.view"}, {"lib-branch"});
    exec("UPDATE library_catalogs SET material_type_key = 'rare_book' WHERE id = 'lc-other'");  // another organization
    const auto optionsOf = [&](const std::string& user) {
        return filterOptionsOf(user, "collection", "collection.summary", "material_type");
    };
    const auto typed = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
        Json list = Json::array();
        for (const auto& [value, label] : entries) list.push_back({{"value", value}, {"label", label}});
        return list;
    };
    // A library that set up no material types: the built-in keys its copies carry.
    EXPECT_EQ(optionsOf(kOwner), typed({{"book", "Book"}, {"journal", "Journal"}}));
    EXPECT_EQ(optionsOf("branch-viewer"), typed({{"book", "Book"}}));
    exec("CREATE TABLE IF NOT EXISTS collection_material_types (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
         "material_key TEXT NOT NULL, name TEXT NOT NULL, display_order INTEGER DEFAULT 0)");
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, display_order) VALUES "
         "('mt-j', 't1', 'journal', 'Scholarly journal', 1), ('mt-m', 't1', 'map', 'Maps', 2), "
         "('mt-x', 't2', 'book', 'Elsewhere', 1)");
    EXPECT_EQ(optionsOf(kOwner), typed({{"journal", "Scholarly journal"}, {"map", "Maps"}, {"book", "Book"}}));

    const Json result = run("collection", {{"report_key", "collection.copies_by_title"},
                                           {"filters", {{"material_type", "journal"}}}});
    EXPECT_EQ(result["column_formats"].value("material_type", ""), "code");
    EXPECT_EQ(total(result), 3);  // lc-b's copies
}

// The collection reports' subject filter offers the subjects the permitted libraries' live
// holdings are listed under (the holding's own, else its record's first), kept in step with every
// write to a holding or record, and found by index seeks, never by reading the holdings.
TEST_F(ReportRunTest, SubjectFilterOffersThePermittedHoldingsSubjectsKeptByEveryWrite) {
    const auto subjects = [&](const char* record, const char* list) {
        exec("UPDATE catalogs SET subjects_json = ? WHERE id = ?", {std::string(list), std::string(record)});
    };
    const auto ownSubject = [&](const char* holding, const Json& subject) {
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = ?",
             {Json({{"dataFields", {{"basic", {{"subject", subject}}}}}}).dump(), std::string(holding)});
    };
    // The subjects as the reports read them from every holding, against the kept list.
    const auto expectKeptAsRead = [&] {
        Json read = Json::array();
        for (const auto& r : rows("SELECT id, tenant_id, library_id, subject FROM (SELECT lc.id, lc.tenant_id, "
                                  "lc.library_id, " + ScopedCatalogSql::subject() +
                                  " AS subject FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE "
                                  "lc.deleted_at IS NULL) WHERE typeof(subject) = 'text' AND TRIM(subject) <> '' "
                                  "ORDER BY id")) {
            read.push_back(r);
        }
        Json kept = Json::array();
        for (const auto& r : rows("SELECT library_catalog_id AS id, tenant_id, library_id, subject FROM "
                                  "holding_subjects ORDER BY library_catalog_id")) {
            kept.push_back(r);
        }
        EXPECT_EQ(kept, read);
    };
    addStaff("main-viewer", {"collection_reports.view"}, {"lib-main"});
    const auto optionsOf = [&](const std::string& user) {
        return filterOptionsOf(user, "collection", "collection.title_register", "subject");
    };
    const auto named = namedOptions;

    subjects("cat-a", R"(["Algebra", "Numbers"])");  // lc-a here and lc-other of another organization
    subjects("cat-b", R"(["Botany"])");
    subjects("cat-c", R"(["Chemistry"])");
    ownSubject("lc-c", "Organic chemistry");
    addTitle("cat-d", "Dune", "lc-d", "lib-main", "book", "Fiction");
    subjects("cat-d", R"(["  "])");
    addTitle("cat-e", "Erosion", "lc-e", "lib-main", "book", "Science");
    subjects("cat-e", R"(["Geology"])");
    exec("UPDATE library_catalogs SET deleted_at = '2026-01-01T00:00:00Z' WHERE id = 'lc-e'");
    expectKeptAsRead();
    EXPECT_EQ(optionsOf(kOwner), named({"Algebra", "Botany", "Organic chemistry"}));
    EXPECT_EQ(optionsOf("main-viewer"), named({"Algebra", "Botany"}));

    // Each write moves the list: a record's subjects, a holding's own subject taken away or not
    // text, a holding restored, moved to another record or removed, a record removed.
    const struct {
        const char* write;
        std::function<void()> step;
        Json owner;
    } writes[] = {
        {"record subjects", [&] { subjects("cat-b", R"(["Ecology", "Botany"])"); },
         named({"Algebra", "Ecology", "Organic chemistry"})},
        {"own subject gone", [&] { exec("UPDATE library_catalogs SET local_metadata_json = '{}' WHERE id = 'lc-c'"); },
         named({"Algebra", "Chemistry", "Ecology"})},
        {"own subject a number", [&] { ownSubject("lc-a", 7); }, named({"Chemistry", "Ecology"})},
        {"restored", [&] { exec("UPDATE library_catalogs SET deleted_at = NULL WHERE id = 'lc-e'"); },
         named({"Chemistry", "Ecology", "Geology"})},
        {"another record", [&] { exec("UPDATE library_catalogs SET catalog_id = 'cat-c' WHERE id = 'lc-e'"); },
         named({"Chemistry", "Ecology"})},
        {"record removed", [&] { exec("DELETE FROM catalogs WHERE id = 'cat-c'"); }, named({"Ecology"})},
        {"record back", [&] { exec("INSERT INTO catalogs (id, primary_title, subjects_json) VALUES ('cat-c', "
                                   "'Chemistry', '[\"Reactions\"]')"); },
         named({"Ecology", "Reactions"})},
        {"holding removed", [&] { exec("DELETE FROM library_catalogs WHERE id = 'lc-b'"); }, named({"Reactions"})},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write);
        w.step();
        expectKeptAsRead();
        EXPECT_EQ(optionsOf(kOwner), w.owner);
    }

    // A picked subject narrows the register to the titles listed under it.
    addCopy("e1", "lc-e", "lib-main", "available");
    const auto register_ = [&](const char* subject) {
        return total(run("collection",
                         {{"report_key", "collection.title_register"}, {"filters", {{"subject", subject}}}}));
    };
    EXPECT_EQ(register_("Reactions"), 2);  // lc-c and lc-e
    EXPECT_EQ(register_("Ecology"), 0);

    // On a store without statistics each walk seeks the subject index; it reads no holding.
    std::vector<std::string> walks;
    for (const auto& statement : tracedStatements(store(), [&] { optionsOf(kOwner); })) {
        if (statement.find("WITH RECURSIVE names") != std::string::npos) walks.push_back(statement);
    }
    ASSERT_EQ(walks.size(), 2u) << "one walk per permitted library";
    for (const auto& detail : rows("EXPLAIN QUERY PLAN " + walks.front())) {
        const std::string step = detail.at("detail").get<std::string>();
        EXPECT_EQ(step.find("library_catalogs"), std::string::npos) << step;
        EXPECT_EQ(step.find("SCAN holding_subjects"), std::string::npos) << step;
    }
    // What the triggers run for one holding and for one record's holdings reads by index too.
    for (const std::string holdings : {"('lc-a')", "(SELECT lc.id FROM library_catalogs lc WHERE lc.catalog_id IN "
                                                   "('cat-a'))"}) {
        const std::string sql = collection::holdingSubjectsRefreshSql(holdings);
        for (std::size_t from = 0, end = 0; from < sql.size(); from = end + 1) {
            end = std::min(sql.find("; ", from), sql.size());
            const std::string statement = sql.substr(from, end - from);
            if (statement.find_first_not_of(" ;") == std::string::npos) continue;
            for (const auto& detail : rows("EXPLAIN QUERY PLAN " + statement)) {
                const std::string step = detail.at("detail").get<std::string>();
                EXPECT_EQ(step.find("SCAN"), std::string::npos) << statement << "\n" << step;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

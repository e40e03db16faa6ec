#include "core/services/implementations/sqlite/sqlite_reporting_service.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"
#include "core/reports/report_export_progress.h"
#include "core/utils/atomic_file.h"
#include "core/utils/csv_records.h"
#include "core/utils/xlsx_reader.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class SqliteReportingServiceTest : public testing::ReportRunnerTest {
protected:
    SqliteReportingServiceTest() : service(store()) {
        addCopy("cp-1", "lc-a", "lib-main", "lost");
        addCopy("cp-2", "lc-a", "lib-main", "Available");
        addCopy("cp-3", "lc-c", "lib-branch", "lost");
        // The session's staff member, not anyone a request names.
        store().setCurrentActorContext(true, {}, std::string(kOwner), std::nullopt, std::string(kTenant));
    }

    std::vector<sqlite::Row> runs() { return rows("SELECT * FROM report_runs ORDER BY rowid"); }

    SqliteReportingService service;
};

TEST_F(SqliteReportingServiceTest, RunsPreviewsAndExportsAreLoggedWithTheirActionAndRows) {
    const Json lost = {{"report_key", "collection.lost_copies"}, {"_defer_audit", true}, {"_action", "csv"}};
    EXPECT_EQ(service.runReport(kTenant, "collection", lost)["pagination"]["total"], 2);
    const Json preview = service.previewExport(kTenant, "collection", {{"report_key", "collection.lost_copies"}});
    EXPECT_EQ(preview["row_count"], 2);
    EXPECT_EQ(preview["title"], "Lost Copies");
    EXPECT_EQ(preview["columns"][0], Json({{"key", "accession_number"}, {"label", "Accession Number"}}));
    service.exportReport(kTenant, "collection", {{"report_key", "collection.lost_copies"}, {"format", "csv"}});
    service.exportReport(kTenant, "collection", {{"report_key", "collection.lost_copies"}});

    const auto logged = runs();
    ASSERT_EQ(logged.size(), 4u);
    // A run's own switches in the request neither skip its log nor change its action.
    const char* actions[] = {"view", "preview", "csv", "excel"};
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i]["action"], actions[i]);
        EXPECT_EQ(logged[i]["outcome"], "succeeded");
        EXPECT_EQ(logged[i]["row_count"], 2);
        EXPECT_EQ(logged[i]["user_id"], kOwner);
    }
    EXPECT_EQ(row("SELECT usage_count FROM report_user_preferences")->at("usage_count"), 4);
}

TEST_F(SqliteReportingServiceTest, FailedRunsAreLoggedWithNoRows) {
    EXPECT_THROW(service.runReport(kTenant, "collection", {{"report_key", "collection.nothing"}}), StateError);
    EXPECT_THROW(service.exportReport(kTenant, "collection",
                                      {{"report_key", "collection.summary"}, {"date_preset", "custom"}, {"format", "pdf"}}),
                 StateError);
    // A run that succeeds after them is logged as it went.
    EXPECT_FALSE(
        service.exportReport(kTenant, "collection", {{"report_key", "collection.summary"}, {"format", "word"}}).empty());
    const auto logged = runs();
    ASSERT_EQ(logged.size(), 3u);
    const char* actions[] = {"view", "pdf", "word"};
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i]["action"], actions[i]);
        if (i == 2) {
            EXPECT_NE(logged[i]["outcome"], "failed");
            continue;
        }
        EXPECT_EQ(logged[i]["outcome"], "failed");
        EXPECT_EQ(logged[i]["row_count"], 0);
    }
    EXPECT_EQ(count("report_user_preferences"), 1) << "only the run that succeeded counts as a use";

    // Without a signed-in staff member nothing runs.
    store().setCurrentActorContext(false, {}, std::nullopt);
    EXPECT_EQ(testing::messageOf<StateError>([&] { service.getDefinitions(kTenant, "collection"); }),
              "You do not have permission to use this report.");
}

// A stop asked for on the screen ends the export before its next read: nothing is returned, the
// run is logged as cancelled (not as a failure) and the next export runs as usual.
TEST_F(SqliteReportingServiceTest, ACancelledExportIsLoggedAsCancelledAndTheNextOneRuns) {
    const Json request = {{"report_key", "collection.lost_copies"}, {"format", "csv"}};
    ReportExportProgress progress;
    progress.cancel();
    {
        const ReportExportProgressScope scope(progress);
        EXPECT_THROW(service.exportReport(kTenant, "collection", request), ReportExportCancelled);
    }
    EXPECT_EQ(progress.stage(), ReportExportProgress::Stage::reading) << "no row was written";
    ReportExportProgress next;
    {
        const ReportExportProgressScope scope(next);
        EXPECT_FALSE(service.exportReport(kTenant, "collection", request).empty());
    }
    EXPECT_EQ(next.rowsWritten(), 2);
    const auto logged = runs();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0]["outcome"], "cancelled");
    EXPECT_EQ(logged[0]["row_count"], 0);
    EXPECT_EQ(logged[1]["outcome"], "succeeded");
    EXPECT_EQ(count("report_user_preferences"), 1) << "only the finished export counts as a use";
}

TEST_F(SqliteReportingServiceTest, ExportedFilesReadBack) {
    const Json request = {{"report_key", "collection.lost_copies"}, {"columns", Json::array({"accession_number", "title", "library"})}};
    Json csvRequest = request;
    csvRequest["format"] = "csv";
    const std::string csv = service.exportReport(kTenant, "collection", csvRequest);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    const auto records = readCsvRecords(std::string_view(csv).substr(3), ",");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Accession Number", "Title", "Library"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"ACC-cp-1", "Algebra", "Main Library"}));
    EXPECT_EQ(records[2], (std::vector<std::string>{"ACC-cp-3", "Chemistry", "Branch Library"}));

    Json excelRequest = request;
    excelRequest["format"] = "excel";
    const std::string xlsx = service.exportReport(kTenant, "collection", excelRequest);
    XlsxReader reader(xlsx);
    // The workbook opens on its summary; the report's rows are on its last sheet.
    std::string detail;
    int last = 0;
    for (const auto& name : reader.fileEntryNames()) {
        int number = 0;
        if (std::sscanf(name.c_str(), "xl/worksheets/sheet%d.xml", &number) == 1 && number > last) {
            last = number;
            detail = name;
        }
    }
    ASSERT_GE(last, 2);
    const auto sheet = reader.sheetRows(detail);
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0], records[0]);
    EXPECT_EQ(sheet[2], records[2]);
}

// An export written to its file as the rows are read gives the file that the export's bytes give,
// is logged as one run of its format, and a stopped one leaves no file and is logged as cancelled.
TEST_F(SqliteReportingServiceTest, AnExportWrittenToItsFileMatchesTheExportsBytes) {
    for (const char* format : {"csv", "excel", "word"}) {
        SCOPED_TRACE(format);
        const Json request = {{"report_key", "collection.lost_copies"}, {"format", format}};
        testing::TemporaryDirectory folder;
        const std::string path = (folder.path() / "lost").string();
        service.exportReportToFile(kTenant, "collection", request, path);
        const std::string written = readWholeFile(path).value_or("");
        const std::string bytes = service.exportReport(kTenant, "collection", request);
        if (std::string(format) == "csv") {
            EXPECT_EQ(written, bytes);
        } else {
            XlsxReader file(written);
            XlsxReader answered(bytes);
            ASSERT_EQ(file.fileEntryNames(), answered.fileEntryNames());
            for (const auto& name : file.fileEntryNames()) {
                EXPECT_EQ(file.entryText(name), answered.entryText(name)) << name;
            }
        }
        ReportExportProgress progress;
        progress.cancel();
        const ReportExportProgressScope scope(progress);
        const std::string stopped = (folder.path() / "stopped").string();
        EXPECT_THROW(service.exportReportToFile(kTenant, "collection", request, stopped), ReportExportCancelled);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "only the first file";
    }
    const auto logged = runs();
    ASSERT_EQ(logged.size(), 9u);
    const char* actions[] = {"csv", "excel", "word"};
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i]["action"], actions[i / 3]);
        EXPECT_EQ(logged[i]["outcome"], i % 3 == 2 ? "cancelled" : "succeeded");
        EXPECT_EQ(logged[i]["row_count"], i % 3 == 2 ? 0 : 2);
    }
}

TEST_F(SqliteReportingServiceTest, AMembersExportNamesEachMembersPlan) {
    addMember("m-1", "Rahim Uddin", "2027-01-01");
    addMember("m-2", "Sara Khan", std::nullopt);
    exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('mp-gold', 't1', 'Gold', 'G')");
    exec("UPDATE members SET membership_plan_id = 'mp-gold' WHERE id = 'm-2'");
    const Json request = {{"report_key", "members.summary"},
                          {"columns", Json::array({"name", "membership_plan"})},
                          {"format", "csv"}};
    const std::string csv = service.exportReport(kTenant, "members", request);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
    const auto records = readCsvRecords(std::string_view(csv).substr(3), ",");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Name", "Membership Plan"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"Rahim Uddin", "Basic"}));
    EXPECT_EQ(records[2], (std::vector<std::string>{"Sara Khan", "Gold"}));
}

TEST_F(SqliteReportingServiceTest, SavedViewsAndPreferencesRoundTrip) {
    const Json view = {{"module", "collection"},
                       {"report_key", "collection.lost_copies"},
                       {"name", "  Branch losses "},
                       {"library_id", "lib-branch"},
                       {"configuration", {{"date_from", "2026-01-01"}, {"date_to", "2026-01-31"}}},
                       {"user_id", "someone-else"}};
    const Json saved = service.saveView(kTenant, view)["item"];
    EXPECT_EQ(saved["name"], "Branch losses");
    EXPECT_EQ(saved["user_id"], kOwner);
    EXPECT_EQ(saved["version"], 1);
    EXPECT_EQ(saved["configuration"]["date_to"], "2026-01-31");

    // The same name again replaces the view; a change by id must quote its version.
    Json again = view;
    again["configuration"] = {{"search", "ACC"}};
    EXPECT_EQ(service.saveView(kTenant, again)["item"]["version"], 2);
    Json stale = again;
    stale["id"] = saved["id"];
    stale["version"] = 1;
    EXPECT_EQ(testing::messageOf<StateError>([&] { service.saveView(kTenant, stale); }),
              "This saved view has changed. Refresh and try again.");
    stale["version"] = 2;
    stale["name"] = "Renamed";
    EXPECT_EQ(service.saveView(kTenant, stale)["item"]["version"], 3);

    const auto views = service.getSavedViews(kTenant, "collection");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]["name"], "Renamed");
    EXPECT_EQ(views[0]["configuration"], Json({{"search", "ACC"}}));
    EXPECT_TRUE(service.getSavedViews(kTenant, "members").empty());

    const struct {
        Json view;
        const char* expected;
    } refused[] = {
        {{{"module", "collection"}, {"report_key", "members.expired"}, {"name", "x"}}, "Report not found."},
        {{{"module", "collection"}, {"report_key", "collection.summary"}, {"name", " "}},
         "A saved view needs a name of at most 150 characters."},
        {{{"module", "collection"}, {"report_key", "collection.summary"}, {"name", "x"}, {"library_id", "lib-other"}},
         "The requested report libraries are not permitted."},
        {{{"module", "library"}, {"report_key", "collection.summary"}, {"name", "x"}}, "Report module not found."},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(testing::messageOf<StateError>([&] { service.saveView(kTenant, c.view); }), c.expected) << c.view.dump();
    }

    service.updatePreference(kTenant, "collection", "collection.summary", true, Json({{"per_page", 25}}));
    service.runReport(kTenant, "collection", {{"report_key", "collection.summary"}});
    const auto definitions = service.getDefinitions(kTenant, "collection");
    ASSERT_EQ(definitions.size(), 39u);
    const Json& summary = definitions.front();
    EXPECT_EQ(summary["key"], "collection.summary");
    EXPECT_EQ(summary["is_favorite"], true);
    EXPECT_EQ(summary["usage_count"], 1);
    EXPECT_EQ(summary["preferred_configuration"], Json({{"per_page", 25}}));
    EXPECT_EQ(summary["filter_options"]["library_id"].size(), 2u);
    EXPECT_TRUE(summary["filter_options"].contains("copy_status"));
    EXPECT_FALSE(summary["filter_options"].contains("member_type_id"));
    EXPECT_EQ(definitions[1]["usage_count"], 0);
    EXPECT_EQ(definitions[1]["preferred_configuration"], nullptr);

    // Options left out are stored as cleared; the use count stays.
    service.updatePreference(kTenant, "collection", "collection.summary");
    const Json cleared = service.getDefinitions(kTenant, "collection").front();
    EXPECT_EQ(cleared["is_favorite"], false);
    EXPECT_EQ(cleared["preferred_configuration"], nullptr);
    EXPECT_EQ(cleared["usage_count"], 1);
}

// A person deletes only their own view of the module, in one statement on the view's id.
TEST_F(SqliteReportingServiceTest, DeletingASavedViewRemovesOnlyThePersonsOwnView) {
    const auto save = [&](const char* name) {
        const Json view = {{"module", "collection"}, {"report_key", "collection.summary"}, {"name", name}};
        return service.saveView(kTenant, view)["item"]["id"].get<std::string>();
    };
    const std::string mine = save("Mine");
    const std::string kept = save("Kept");
    exec("INSERT INTO report_saved_views (id, tenant_id, user_id, module, report_key, name, configuration_json, "
         "created_at, updated_at) VALUES ('theirs', 't1', 'staff-b', 'collection', 'collection.summary', 'Theirs', "
         "'{}', 'x', 'x'), ('elsewhere', 't2', ?, 'collection', 'collection.summary', 'Other', '{}', 'x', 'x')",
         {kOwner});
    const auto changesBefore = store().changeCounter();

    const auto statements = testing::tracedStatements(store(), [&] { service.deleteView(kTenant, "collection", mine); });
    EXPECT_EQ(std::count_if(statements.begin(), statements.end(),
                            [](const std::string& sql) { return sql.rfind("DELETE", 0) == 0; }),
              1);
    EXPECT_GT(store().changeCounter(), changesBefore);
    const auto views = service.getSavedViews(kTenant, "collection");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]["id"], kept);

    const char* const gone = "This saved view no longer exists. Refresh and try again.";
    const struct {
        const char* module;
        std::string id;
        const char* expected;
    } refused[] = {
        {"collection", mine, gone},                        // already deleted
        {"collection", "theirs", gone},                    // another person's
        {"collection", "elsewhere", gone},                 // another organization's
        {"members", kept, gone},                           // named under another module
        {"collection", "  ", gone},
        {"collection", std::string(300, 'v'), gone},
        {"library", kept, "Report module not found."},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(testing::messageOf<StateError>([&] { service.deleteView(kTenant, c.module, c.id); }), c.expected)
            << c.module << " " << c.id.substr(0, 20);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM report_saved_views"), 3);

    // Without the module's save key nothing is deleted.
    addStaff("viewer", {"collection_reports.view"}, {"lib-main"});
    store().setCurrentActorContext(false, {}, std::string("viewer"), std::nullopt, std::string(kTenant));
    exec("UPDATE report_saved_views SET user_id = 'viewer' WHERE id = ?", {kept});
    EXPECT_EQ(testing::messageOf<StateError>([&] { service.deleteView(kTenant, "collection", kept); }),
              "You do not have permission to use this report.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM report_saved_views WHERE id = ?", {kept}), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "core/reports/report_export_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_progress.h"
#include "core/utils/atomic_file.h"
#include "core/utils/xlsx_reader.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A departments report of `count` rows as the runner answers it: money, a code column and a
// trailing total row that the export model adds after the rows.
Json departmentsResult(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"department", i % 5 == 0 ? "" : "Science " + std::to_string(i)},
                        {"subject", i % 3 == 0 ? "=SUM(A1)" : "Physics, \"applied\""},
                        {"titles", i},
                        {"volumes", 2 * i},
                        {"acquisition_cost", 1250 + i}});
    }
    return {{"definition", {{"key", "collection.departments"}, {"name", "Departments"}, {"dataset", "collection_departments"}}},
            {"applied", {{"columns", {"department", "subject", "titles", "volumes", "acquisition_cost"}}}},
            {"column_formats", {{"acquisition_cost", "currency_minor"}, {"titles", "count"}}},
            {"kpis", Json::array({{{"key", "total"}, {"label", "Records"}, {"value", count}},
                                  {{"key", "titles"}, {"label", "Titles"}, {"value", 99}},
                                  {{"key", "volumes"}, {"label", "Volumes"}, {"value", 198}},
                                  {{"key", "amount"}, {"label", "Amount"}, {"value_minor", 540000}}})},
            {"rows", std::move(rows)},
            {"pagination", {{"total", count}}},
            {"generated", {{"generated_at", "2026-12-30T08:00:00Z"}}},
            {"context", {{"organization_name", "City Library"}}}};
}

// Hands the result to a stream as the runner does: the result without rows, then pages of `page`.
void streamInPages(ReportExportStream& stream, Json result, std::size_t page) {
    Json rows = std::exchange(result["rows"], Json::array());
    stream.begin(result);
    for (std::size_t from = 0; from < rows.size(); from += page) {
        Json part = Json::array();
        for (std::size_t i = from; i < rows.size() && i < from + page; ++i) part.push_back(rows[i]);
        stream.page(std::move(part));
    }
}

std::vector<std::string> entriesOf(const std::string& archive) {
    XlsxReader reader(archive);
    std::vector<std::string> texts;
    for (const auto& name : reader.fileEntryNames()) texts.push_back(name + "\n" + reader.entryText(name).value_or("?"));
    return texts;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    return files;
}

// A file written page by page holds what the same rows give when written at once, in every
// format, the total row and guarded cells included, and the progress counts each pass to the whole.
TEST(ReportExportStreamTest, AFileWrittenPageByPageHoldsWhatTheWholeResultGives) {
    const Json result = departmentsResult(1234);
    const Json request = {{"locale", "en"}, {"include_table", true}};
    const struct {
        const char* format;
        const char* builderFormat;
        long long passes;
    } cases[] = {{"csv", "csv", 1}, {"excel", "xlsx", 3}, {"word", "word", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        testing::TemporaryDirectory folder;
        const auto target = folder.path() / "departments.out";
        ReportExportProgress progress;
        {
            const ReportExportProgressScope scope(progress);
            ReportExportStream stream(request, c.format, target);
            streamInPages(stream, result, 500);
            stream.finish();
        }
        const std::string written = readWholeFile(target).value_or("");
        const std::string whole =
            ReportExportBuilder::generate(ReportExportBuilder::previewModel(request, result, false), c.builderFormat);
        if (std::string(c.format) == "csv") {
            EXPECT_EQ(written, whole);
            EXPECT_NE(written.find("\"'=SUM(A1)\""), std::string::npos) << "a formula stays text";
            EXPECT_TRUE(written.ends_with("\"Total\",\"\xE2\x80\x94\",\"99\",\"198\",\"5400.00\""));
        } else {
            EXPECT_EQ(entriesOf(written), entriesOf(whole));
        }
        // The rows and the total row, once per pass.
        EXPECT_EQ(progress.rowsTotal(), 1235 * c.passes);
        EXPECT_EQ(progress.rowsWritten(), progress.rowsTotal());
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::filesystem::path>{"departments.out"});
    }
}

// A stop asked for while the pages come in, or an export that ends without its last page (a
// failed read), leaves no file and no part of one, and the file that was there before stays.
TEST(ReportExportStreamTest, AStoppedOrUnfinishedExportLeavesNoFile) {
    const Json result = departmentsResult(3000);
    for (const char* format : {"csv", "excel", "pdf"}) {
        SCOPED_TRACE(format);
        testing::TemporaryDirectory folder;
        const auto target = folder.path() / "report.out";
        {
            ReportExportProgress progress;
            const ReportExportProgressScope scope(progress);
            ReportExportStream stream(Json::object(), format, target);
            Json head = result;
            head["rows"] = Json::array();
            stream.begin(head);
            Json page = Json::array();
            for (int i = 0; i < 1000; ++i) page.push_back(result["rows"][i]);
            stream.page(Json(page));
            progress.cancel();
            EXPECT_THROW(stream.page(std::move(page)), ReportExportCancelled);
        }
        EXPECT_TRUE(filesIn(folder.path()).empty());

        writeFileAtomically(target, "kept");
        {
            ReportExportStream stream(Json::object(), format, target);
            streamInPages(stream, result, 700);
        }
        EXPECT_EQ(readWholeFile(target), "kept");
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::filesystem::path>{"report.out"});
    }
}

// The spool gives back exactly what it was given, empty and long cells among them, and a writer's
// second pass from the first row reads the same rows again.
TEST(ReportExportStreamTest, TheRowSpoolGivesItsRowsBackOnEveryPass) {
    ReportExportRowSpool spool;
    const std::vector<std::vector<std::string>> rows = {
        {"", "a"}, {std::string(70000, 'x'), "\xE0\xA6\xB0\xE0\xA6\xB9\xE0\xA6\xBF\xE0\xA6\xAE"}, {}, {"last", ""}};
    for (const auto& row : rows) spool.append(row);
    ASSERT_EQ(spool.size(), rows.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(spool.row(i), rows[i]) << pass << ":" << i;
    }
    EXPECT_EQ(spool.row(3), rows[3]) << "the same row twice";
    EXPECT_EQ(spool.row(1), rows[1]) << "an earlier row";
    EXPECT_THROW(spool.row(4), std::out_of_range);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "core/reports/report_export_progress.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_builder.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json progressPayload(int rowCount) {
    Json rows = Json::array();
    for (int i = 0; i < rowCount; ++i) rows.push_back({{"accession_number", "ACC-" + std::to_string(i)}, {"title", "Algebra"}});
    return {{"title", "Lost Copies"},
            {"columns", Json::array({{{"key", "accession_number"}, {"label", "Accession Number"}},
                                     {{"key", "title"}, {"label", "Title"}}})},
            {"rows", rows},
            {"row_count", rowCount},
            {"options", {{"include_table", true}}}};
}

// Each writer goes over the rows once (CSV) or twice (the archives count their sizes first), and
// the progress comes to the whole at the end, so the screen never reads past 100 % or stops short.
TEST(ReportExportProgressTest, EachWriterCountsItsRowsToTheWhole) {
    const Json payload = progressPayload(1000);
    const struct {
        const char* format;
        long long total;
    } cases[] = {{"csv", 1000}, {"excel", 2000}, {"word", 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ReportExportProgress progress;
        EXPECT_EQ(progress.stage(), ReportExportProgress::Stage::reading);
        {
            const ReportExportProgressScope scope(progress);
            EXPECT_FALSE(ReportExportBuilder::generate(payload, c.format).empty());
        }
        EXPECT_EQ(progress.stage(), ReportExportProgress::Stage::writing);
        EXPECT_EQ(progress.rowsTotal(), c.total);
        EXPECT_EQ(progress.rowsWritten(), c.total);
    }
}

TEST(ReportExportProgressTest, AStopAskedForEndsEveryWriterAndOnlyInItsOwnScope) {
    const Json payload = progressPayload(600);
    for (const char* format : {"csv", "excel", "word"}) {
        SCOPED_TRACE(format);
        ReportExportProgress progress;
        progress.cancel();
        {
            const ReportExportProgressScope scope(progress);
            EXPECT_THROW(ReportExportBuilder::generate(payload, format), ReportExportCancelled);
        }
        // Outside the scope the same thread writes as before.
        EXPECT_FALSE(ReportExportBuilder::generate(payload, format).empty());
    }
    // An inner export's scope ends back at the outer one.
    ReportExportProgress outer;
    ReportExportProgress inner;
    const ReportExportProgressScope outerScope(outer);
    { const ReportExportProgressScope innerScope(inner); }
    outer.cancel();
    EXPECT_THROW(report_export_progress::checkpoint(), ReportExportCancelled);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include "core/reports/report_export_builder.h"
#include "core/utils/sha256_stream.h"
#include "features/scheduled_reporting/data/scheduled_runner_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// Local mode end to end: a schedule saved in the store, one tick of the runner writing the real
// workbook through the reporting engine, and the download center's bytes.
class ScheduledReportRoad : public testing::ScheduledRunnerTest {};

TEST_F(ScheduledReportRoad, AScheduledWorkbookIsWrittenOnceAndDownloadsWithItsDigest) {
    const std::string runId = queueRun({"admin-uuid"}, "download");
    ForegroundScheduledReportRunnerOptions options;
    options.clock = clock;
    options.exportFile = [](const Json& payload, std::string_view format) {
        return ReportExportBuilder::generate(payload, format);
    };
    ForegroundScheduledReportRunner(repository(), std::move(options)).tick();

    EXPECT_EQ(runRow(runId)["status"], "completed");
    const Json listed = call("listDownloads", {{"perPage", 25}});
    ASSERT_EQ(listed["items"].size(), 1u);
    const std::string deliveryId = listed["items"][0]["id"].get<std::string>();
    const std::string bytes = repository().download(deliveryId);
    EXPECT_EQ(bytes.substr(0, 2), "PK");  // a workbook is a zip archive
    Sha256Stream digest;
    digest.update(bytes);
    EXPECT_EQ(digest.hexDigest(), deliveryOf("admin-uuid")["sha256"]);
    EXPECT_EQ(deliveryOf("admin-uuid")["size_bytes"], static_cast<long long>(bytes.size()));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

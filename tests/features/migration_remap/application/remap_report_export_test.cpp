#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "core/utils/atomic_file.h"
#include "core/utils/csv_records.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/scripted_remap_repository.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = MigrationRemapCoordinator::Json;
namespace fs = std::filesystem;

const std::vector<std::string> kHeaders = {"Record", "Field", "Value"};

std::vector<std::string> rowOf(const Json& item) {
    return {item.value("record", ""), item.value("field", ""), item.value("value", "")};
}

// A report of `total` items served 100 a page; `pages` limits how many pages hold items.
class RemapReportExportTest : public ::testing::Test {
protected:
    RemapReportExportTest()
        : repository(std::make_shared<testing::ScriptedRemapRepository>([this](const std::string& action, const Json& p) {
              return answer(action, p);
          })),
          coordinator(std::make_shared<MigrationRemapCoordinator>(repository, nullptr)) {}

    Json answer(const std::string& action, const Json& payload) {
        if (action == "findings") return Json{{"items", Json::array()}, {"total", 0}};
        if (action != "report") return Json::object();
        if (onPage) onPage(payload["page"].get<long long>());
        const long long page = payload["page"].get<long long>();
        Json items = Json::array();
        for (long long i = (page - 1) * 100; i < std::min(total, page * 100) && page <= pages; ++i) {
            items.push_back(item(i));
        }
        return Json{{"items", items}, {"total", total}, {"page", page}};
    }
    Json item(long long i) const {
        if (i == 0) return Json{{"record", "=1+1"}, {"field", " @SUM(A1)"}, {"value", "a \"quoted\", split\nline"}};
        return Json{{"record", "r" + std::to_string(i)}, {"field", "-f"}, {"value", "+v"}};
    }
    void selectRun() { coordinator->selectRun({{"id", "run-1"}, {"status", "completed"}}); }
    std::string exportTo(const fs::path& path, const std::string& format = "csv") {
        coordinator->exportReport(path.string(), format, kHeaders, rowOf, "Remap review");
        return coordinator->state().error.value_or("(none)");
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
        return names;
    }

    testing::TemporaryDirectory dir;
    long long total = 250;
    long long pages = 1000;
    std::function<void(long long)> onPage;
    std::shared_ptr<testing::ScriptedRemapRepository> repository;
    std::shared_ptr<MigrationRemapCoordinator> coordinator;
};

TEST_F(RemapReportExportTest, ACsvReportReadsBackCellForCellWithFormulasKeptAsText) {
    selectRun();
    const fs::path path = dir.path() / "review.csv";
    ASSERT_EQ(exportTo(path), "(none)");
    EXPECT_EQ(repository->callsOf("report").size(), 3u);
    EXPECT_EQ(repository->callsOf("report")[2]["per_page"], 100);
    EXPECT_EQ(coordinator->state().processed, 250);
    const std::string bytes = readWholeFile(path).value();
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(3, bytes.find('\n') - 3), "\"Record\",\"Field\",\"Value\"");
    const auto records = readCsvRecords(std::string_view(bytes).substr(3), ",");
    ASSERT_EQ(records.size(), 251u);
    EXPECT_EQ(records[1], (std::vector<std::string>{"'=1+1", "' @SUM(A1)", "a \"quoted\", split\nline"}));
    EXPECT_EQ(records[2], (std::vector<std::string>{"r1", "'-f", "'+v"}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(leftovers(), std::vector<std::string>{"review.csv"});

    EXPECT_EQ(MigrationRemapCoordinator::csvRow({"\t\r\n =x", "plain", ""}), "\"'\t\r\n =x\",\"plain\",\"\"");
}

TEST_F(RemapReportExportTest, AnEmptyReportHoldsTheHeaderRowOnly) {
    total = 0;
    selectRun();
    const fs::path path = dir.path() / "empty.csv";
    ASSERT_EQ(exportTo(path), "(none)");
    EXPECT_EQ(readWholeFile(path).value(), "\xEF\xBB\xBF\"Record\",\"Field\",\"Value\"\n");
}

TEST_F(RemapReportExportTest, RefusalsAndFailuresNeverLeaveAFileBehind) {
    EXPECT_EQ(exportTo(dir.path() / "no-run.csv"), "destination_exists");
    selectRun();
    for (const char* format : {"word", "docx", "CSV"}) {
        EXPECT_EQ(exportTo(dir.path() / "r.docx", format), "destination_exists") << format;
    }
    coordinator->exportReport((dir.path() / "r.csv").string(), "csv", {}, rowOf, "t");
    EXPECT_EQ(coordinator->state().error.value_or(""), "destination_exists");

    const fs::path existing = dir.path() / "existing.csv";
    std::ofstream(existing) << "keep";
    EXPECT_EQ(exportTo(existing), "destination_exists");

    pages = 2;  // the third page comes back empty before the total is reached
    EXPECT_EQ(exportTo(dir.path() / "short.csv"), "analysis_incomplete");
    pages = 1000;

    // Another program creates the destination while the export runs.
    const fs::path racing = dir.path() / "racing.csv";
    onPage = [&](long long page) {
        if (page == 2) std::ofstream(racing) << "theirs";
    };
    EXPECT_EQ(exportTo(racing), "destination_exists");
    EXPECT_EQ(readWholeFile(racing).value(), "theirs");
    onPage = nullptr;

    coordinator->exportReport((dir.path() / "cells.csv").string(), "csv", kHeaders,
                              [](const Json&) { return std::vector<std::string>{"one"}; }, "t");
    EXPECT_EQ(coordinator->state().error.value_or(""), "analysis_incomplete");

    std::vector<std::string> expected{"existing.csv", "racing.csv"};
    auto found = leftovers();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(readWholeFile(existing).value(), "keep");
}

TEST_F(RemapReportExportTest, AWorkbookIsBuiltFromAllPages) {
    selectRun();
    const fs::path path = dir.path() / "review.xlsx";
    ASSERT_EQ(exportTo(path, "xlsx"), "(none)");
    EXPECT_EQ(readWholeFile(path).value().substr(0, 2), "PK");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"review.xlsx"});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

// A report of 100,000 rows of 14 columns (the most an export may hold) through the export model
// and the CSV, XLSX and DOCX writers. Goals: the model within 1 s, the CSV within 1.5 s, the XLSX
// within 6 s, the DOCX within 8 s, and while a file is written, memory beyond the payload at most three times the
// file's size ("peak_over_file").
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_builder.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kRows = 100000;

const Json& benchResult() {
    static const Json result = [] {
        const char* keys[] = {"accession_number", "title",
                              "author",           "isbn",
                              "department",       "subject",
                              "acquisition_cost", "issue_date",
                              "due_date",         "returned_at",
                              "member_name",      "barcode",
                              "status",           "shelf_location_code"};
        Json columns = Json::array();
        Json applied = Json::array();
        for (const char* key : keys) {
            columns.push_back(Json{{"key", key}, {"label", ReportExportBuilder::_label(key)}});
            applied.push_back(key);
        }
        // Loans over 300 days, each returned at a moment of its own.
        const auto day = [](int offset) {
            const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} +
                                                   std::chrono::days{offset}};
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
            return std::string(text);
        };
        Json rows = Json::array();
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            char returned[32];
            std::snprintf(returned, sizeof returned, "%sT%02d:%02d:%02dZ", day(i % 300 + 13).c_str(), i / 3600 % 24,
                          i / 60 % 60, i % 60);
            rows.push_back(Json{{"accession_number", "ACC-" + n},
                                {"title", "The collected works, volume " + n + " & <notes>"},
                                {"author", "Rahman, Ayesha"},
                                {"isbn", "97801234" + std::to_string(10000 + i % 90000)},
                                {"department", i % 7 == 0 ? "" : "Science"},
                                {"subject", "Physics"},
                                {"acquisition_cost", 1250 + i},
                                {"issue_date", day(i % 300)},
                                {"due_date", day(i % 300 + 14)},
                                {"returned_at", returned},
                                {"member_name", "Member " + n},
                                {"barcode", "B" + n},
                                {"status", "returned"},
                                {"shelf_location_code", "SC-" + std::to_string(i % 400)}});
        }
        return Json{
            {"definition", Json{{"name", "Loans"}, {"dataset", "circulation_loans"}, {"columns", columns}}},
            {"applied", Json{{"columns", applied}}},
            {"rows", std::move(rows)},
            {"kpis", Json::array({Json{{"key", "loans"}, {"label", "Loans"}, {"value", kRows}}})},
            {"chart",
             Json{{"type", "bar"},
                  {"series", Json::array({Json{{"data", Json::array({Json{{"label", "Science"}, {"value", 9}}})}}})}}},
            {"pagination", Json{{"total", kRows}}},
            {"generated", Json{{"generated_at", "2026-03-20T08:00:00Z"}}},
            {"context", Json{{"organization_name", "City Library"}}}};
    }();
    return result;
}

const Json& benchPayload() {
    static const Json payload =
        ReportExportBuilder::previewModel(Json{{"timezone", "Asia/Dhaka"}}, benchResult(), false);
    return payload;
}

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// The file's bytes, with how far writing it raised the resident size over what was there before
// (the payload included), in KiB.
std::string writeMeasured(std::string_view format, long& raisedKiB) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the current size
    const long before = statusKiB("VmRSS:");
    std::string bytes = ReportExportBuilder::generate(benchPayload(), format);
    raisedKiB = statusKiB("VmHWM:") - before;
    return bytes;
}

// The service hands over the result it no longer needs; the copy is made outside the timing.
void BM_ReportExportModel100kRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Json result = benchResult();
        state.ResumeTiming();
        Json payload = ReportExportBuilder::previewModel(Json::object(), std::move(result), false);
        benchmark::DoNotOptimize(payload);
        state.PauseTiming();  // freeing the rows is the worker's business after the file is written
        payload = Json();
        state.ResumeTiming();
    }
}

// A caller that keeps the result: every row is copied.
void BM_ReportExportModelCopying100kRows(benchmark::State& state) {
    const Json& result = benchResult();
    for (auto _ : state) {
        Json payload = ReportExportBuilder::previewModel(Json::object(), result, false);
        benchmark::DoNotOptimize(payload);
        state.PauseTiming();
        payload = Json();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportExportModelCopying100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportExportModel100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void exportBench(benchmark::State& state, std::string_view format) {
    benchPayload();
    double fileMiB = 0;
    double raisedMiB = 0;
    for (auto _ : state) {
        long raised = 0;
        const std::string bytes = writeMeasured(format, raised);
        fileMiB = static_cast<double>(bytes.size()) / (1 << 20);
        raisedMiB = static_cast<double>(raised) / 1024;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_MiB"] = raisedMiB;
    state.counters["peak_over_file"] = fileMiB > 0 ? raisedMiB / fileMiB : 0;
}

void BM_ReportExportCsv100kRows(benchmark::State& state) { exportBench(state, "csv"); }
BENCHMARK(BM_ReportExportCsv100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportExportXlsx100kRows(benchmark::State& state) { exportBench(state, "xlsx"); }
BENCHMARK(BM_ReportExportXlsx100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportExportDocx100kRows(benchmark::State& state) { exportBench(state, "word"); }
BENCHMARK(BM_ReportExportDocx100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace shelvora

// Report exports as PDF: 5,000 rows of 8 columns within 15 s, and 100,000 rows of 8 columns
// written page group by page group with the process's peak resident size at most 500 MB
// ("peak_MiB", payload included).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/printing/report_export_pdf/report_export_pdf.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

Json pdfBenchPayload(int rowCount) {
    const char* keys[] = {"accession_number", "title", "author", "department", "acquisition_cost",
                          "issue_date", "member_name", "status"};
    Json columns = Json::array();
    for (const char* key : keys) columns.push_back(Json{{"key", key}, {"label", ReportExportBuilder::_label(key)}});
    Json rows = Json::array();
    for (int i = 0; i < rowCount; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back(Json{{"accession_number", "ACC-" + n},
                            {"title", "The collected works, volume " + n},
                            {"author", i % 3 == 0 ? "রহমান, আয়েশা" : "Rahman, Ayesha"},
                            {"department", i % 7 == 0 ? "" : "Science"},
                            {"acquisition_cost", 1250 + i},
                            {"issue_date", "2026-03-" + std::to_string(10 + i % 18)},
                            {"member_name", "Member " + n},
                            {"status", "returned"}});
    }
    return Json{{"title", "Loans"},
                {"organization_name", "City Library"},
                {"library_name", "Central"},
                {"generated_at", "2026-03-20T08:00:00Z"},
                {"columns", std::move(columns)},
                {"kpis", Json::array({Json{{"key", "loans"}, {"label", "Loans"}, {"value", rowCount}}})},
                {"rows", std::move(rows)},
                {"row_count", rowCount},
                {"options", Json{{"orientation", "landscape"}}}};
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void pdfBench(benchmark::State& state, int rowCount) {
    installReportExportPdfWriter();
    const Json payload = pdfBenchPayload(rowCount);
    double fileMiB = 0;
    for (auto _ : state) {
        const std::string bytes = ReportExportBuilder::generate(payload, "pdf");
        fileMiB = static_cast<double>(bytes.size()) / (1 << 20);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_MiB"] = static_cast<double>(peakKiB()) / 1024;
}

void BM_ReportExportPdf5kRows(benchmark::State& state) { pdfBench(state, 5000); }
BENCHMARK(BM_ReportExportPdf5kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReportExportPdf100kRows(benchmark::State& state) { pdfBench(state, 100000); }
BENCHMARK(BM_ReportExportPdf100kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace shelvora

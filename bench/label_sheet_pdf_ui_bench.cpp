// Label sheets as PDF: the starter barcode label (50 x 25 mm, a title, a Code 128 barcode and the
// accession number) on an A4 sheet of 3 x 8 labels, and a QR label of the same size whose titles
// are Bengali and Arabic (shaped, wrapped and fitted to their box). Goals: 1,000 labels (42 pages)
// within 3 s on one core and 150 MB; 10,000 labels within 30 s, memory flat per page. Run pinned to one core
// (`taskset -c 0 build/bench/shelvora_ui_bench --benchmark_filter=LabelSheet`); the counters give
// the pages, the file size and the growth of the process's peak memory during the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/printing/labels/label_sheet_pdf.h"
#include "core/services/barcode_encoder.h"
#include "core/services/implementations/sqlite/print_label_starter_templates.h"

namespace shelvora {
namespace {

using labels::Json;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

const Json& starterBarcodeLabel() {
    for (const auto& candidate : printLabelStarterTemplates()) {
        if (candidate.value("id", "") == "starter-barcode-label") return candidate;
    }
    static const Json none = Json::object();
    return none;
}

// A QR code of the barcode value, the title beside it in up to three lines, the accession number
// under it.
const Json& qrTitleLabel() {
    static const Json label = [] {
        Json elements = Json::array();
        elements.push_back(Json{{"id", "qr"}, {"type", "qr"}, {"binding", "barcodeValue"}, {"x", 2}, {"y", 2}, {"w", 20}, {"h", 20}});
        elements.push_back(Json{{"id", "title"}, {"type", "data_text"}, {"binding", "title"}, {"x", 24}, {"y", 2}, {"w", 24},
                                {"h", 14}, {"font_size", 7}});
        elements.push_back(Json{{"id", "accession"}, {"type", "data_text"}, {"binding", "accessionNumber"}, {"x", 24},
                                {"y", 18}, {"w", 24}, {"h", 5}, {"font_size", 6}});
        Json qr = starterBarcodeLabel();
        qr["id"] = "bench-qr-label";
        qr["design"]["elements"] = std::move(elements);
        return qr;
    }();
    return label;
}

// Bengali and Arabic titles in turn, long enough to wrap.
std::vector<Json> scriptTitleRows(int count) {
    const char* titles[] = {"বাংলা সাহিত্যের ইতিহাস: প্রাচীন ও মধ্যযুগের কবিতা, খণ্ড ",
                            "تاريخ الأدب العربي في العصر العباسي: الشعر والنثر، الجزء "};
    std::vector<Json> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char barcode[32];
        std::snprintf(barcode, sizeof barcode, "BC%07d", 100000 + i);
        rows.push_back(Json{{"title", titles[i % 2] + std::to_string(i % 40 + 1)},
                            {"barcode_value", barcode},
                            {"accession_number", "ACC-" + std::to_string(200000 + i)}});
    }
    return rows;
}

std::vector<Json> copyRows(int count) {
    std::vector<Json> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char barcode[32];
        std::snprintf(barcode, sizeof barcode, "BC%07d", 100000 + i);
        rows.push_back(Json{{"title", "A Title of the Collection, Volume " + std::to_string(i % 40 + 1)},
                            {"barcode_value", barcode},
                            {"accession_number", "ACC-" + std::to_string(200000 + i)}});
    }
    return rows;
}

// Arg 0: labels; arg 1: 0 the starter barcode label with Latin titles, 1 the QR label with Bengali
// and Arabic titles.
void BM_LabelSheetPdf(benchmark::State& state) {
    const Json layout{{"paper", "A4"}, {"columns", 3}, {"rows", 8}, {"margin_top", 10}, {"margin_left", 7},
                      {"margin_right", 7}, {"margin_bottom", 10}, {"column_gap", 3}, {"row_gap", 0}};
    const auto encoder = makeZintBarcodeEncoder();
    const bool qr = state.range(1) == 1;
    state.SetLabel(qr ? "qr, Bengali and Arabic titles" : "barcode, Latin titles");
    const Json& label = qr ? qrTitleLabel() : starterBarcodeLabel();
    const std::vector<Json> rows =
        qr ? scriptTitleRows(static_cast<int>(state.range(0))) : copyRows(static_cast<int>(state.range(0)));
    const double before = peakMegabytes();
    std::size_t pages = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto sheet = labels::buildLabelSheetPdf(label, layout, nullptr, rows, *encoder);
        pages = sheet.pages.size();
        bytes = static_cast<std::size_t>(sheet.bytes.size());
        benchmark::DoNotOptimize(sheet.bytes.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["file_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_growth_mb"] = peakMegabytes() - before;
}
BENCHMARK(BM_LabelSheetPdf)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

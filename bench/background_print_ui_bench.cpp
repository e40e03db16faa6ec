// Printing without holding the window: 10,000 starter labels, then 200 two-sided Horizontal ID
// cards, painted on a worker onto a PDF-backed printer while a 10 ms timer runs on the UI thread.
// Goals: the longest gap between two ticks of the timer at most 50 ms; the print's time within 1.2x
// of the same run written as a PDF. Run pinned to two cores
// (`taskset -c 0,1 build-bench/bench/shelvora_ui_bench --benchmark_filter=InBackground`).
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/printing/background_print.h"
#include "core/printing/labels/label_sheet_pdf.h"
#include "core/printing/library_card/card_batch_output.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/services/barcode_encoder.h"
#include "core/services/implementations/sqlite/print_label_starter_templates.h"
#include "core/theme/app_fonts.h"
#include "features/library_cards/domain/card_starters.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

// A printer that writes what it is given into a PDF in memory.
class PdfBackedSession final : public PrinterSession {
public:
    explicit PdfBackedSession(const pdf::PageFormat& format) : _format(format), _buffer(format, QStringLiteral("Bench")) {}
    QPagedPaintDevice& device() override { return _buffer.device(); }
    pdf::PageFormat format() const override { return _format; }
    void abort() override {}
    void finish() override { benchmark::DoNotOptimize(_buffer.finish({}).size()); }

private:
    pdf::PageFormat _format;
    pdf::PdfBuffer _buffer;
};

struct BackgroundRun {
    double seconds = 0;
    double longestGapMs = 0;
};

// Prints the job in the background and turns the event loop until it ends, measuring the longest
// gap between two ticks of a 10 ms timer.
BackgroundRun printWhileTicking(const pdf::PageFormat& format, BackgroundPrintJob job) {
    QObject owner;
    bench::UiTickGaps gaps;
    bool ended = false;
    printInBackground(&owner, std::make_unique<PdfBackedSession>(format), std::move(job), std::stop_token(),
                      {{}, [&](PrintOutcome) { ended = true; }, [&](std::exception_ptr) { ended = true; }});
    bench::waitUntil([&] { return ended; }, 600000);
    gaps.stop();
    BackgroundRun run;
    run.seconds = static_cast<double>(gaps.clock().elapsed()) / 1000.0;
    run.longestGapMs = static_cast<double>(gaps.longestMs());
    return run;
}

void reportPrint(benchmark::State& state, const BackgroundRun& printed, double pdfSeconds) {
    state.counters["print_s"] = printed.seconds;
    state.counters["pdf_s"] = pdfSeconds;
    state.counters["print_to_pdf"] = pdfSeconds > 0 ? printed.seconds / pdfSeconds : 0;
    state.counters["longest_gap_ms"] = printed.longestGapMs;
}

const labels::Json& starterBarcodeLabel() {
    for (const auto& candidate : printLabelStarterTemplates()) {
        if (candidate.value("id", "") == "starter-barcode-label") return candidate;
    }
    static const labels::Json none = labels::Json::object();
    return none;
}

void BM_PrintLabelsInBackground(benchmark::State& state) {
    AppFonts::ensureRegistered();
    const labels::Json layout{{"paper", "A4"},       {"columns", 3},     {"rows", 8},         {"margin_top", 10},
                              {"margin_left", 7},    {"margin_right", 7}, {"margin_bottom", 10}, {"column_gap", 3},
                              {"row_gap", 0}};
    const auto encoder = makeZintBarcodeEncoder();
    std::vector<labels::Json> rows;
    for (int i = 0; i < state.range(0); ++i) {
        const std::string code = "BC" + std::to_string(1000000 + i);
        rows.push_back(labels::Json{{"title", "A Title of the Collection, Volume " + std::to_string(i % 40 + 1)},
                                    {"barcode_value", code}, {"accession_number", "ACC-" + std::to_string(200000 + i)}});
    }
    BackgroundRun printed;
    double pdfSeconds = 0;
    for (auto _ : state) {
        BackgroundPrintJob job;
        job.total = static_cast<int>(rows.size());
        job.paint = [&](QPagedPaintDevice& device, const pdf::PageFormat&, PrintSteps& steps) {
            labels::paintLabelSheet(device, starterBarcodeLabel(), layout, nullptr, rows, *encoder, nullptr, &steps);
            return !steps.aborted();
        };
        // The PDF first, so that neither run pays for the fonts' and glyphs' first use alone.
        QElapsedTimer pdf;
        pdf.start();
        benchmark::DoNotOptimize(labels::buildLabelSheetPdf(starterBarcodeLabel(), layout, nullptr, rows, *encoder).bytes.size());
        pdfSeconds = static_cast<double>(pdf.elapsed()) / 1000.0;
        printed = printWhileTicking(labels::labelSheetPageFormat(layout), std::move(job));
    }
    reportPrint(state, printed, pdfSeconds);
}
BENCHMARK(BM_PrintLabelsInBackground)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PrintCardsInBackground(benchmark::State& state) {
    AppFonts::ensureRegistered();
    const library_cards::CardTemplate& cardTemplate = library_cards::starterCardTemplates().front();
    const auto encoder = makeZintBarcodeEncoder();
    card_printing::CardGenerationGroup group{"Bench List", {}};
    for (int i = 0; i < state.range(0); ++i) {
        group.members.push_back(library_cards::Json{{"name", "Member Number " + std::to_string(i)},
                                                    {"library_card_number", "LIB-" + std::to_string(100000 + i)},
                                                    {"member_type", "Student"},
                                                    {"expiry_date", "2027-12-31"}});
    }
    library_cards::CardPrintSettings settings;
    const auto page = settings.media.pageFormat();
    pdf::PageFormat format;
    format.widthMm = page.widthPt / library_cards::kCardPointsPerMm;
    format.heightMm = page.heightPt / library_cards::kCardPointsPerMm;
    const auto cardRun = [&](card_printing::CardImageCache& pictures, const card_printing::CardSidePainter& painter) {
        card_printing::CardRun run;
        run.groups = {group};
        run.capture = [&](library_cards::PreviewSide side, const library_cards::PreviewSample& sample) {
            pictures.warm(cardTemplate, sample);
            return card_printing::rasteriseCardSide(painter, cardTemplate, side, sample);
        };
        return run;
    };
    QTemporaryDir folder;
    BackgroundRun printed;
    double pdfSeconds = 0;
    for (auto _ : state) {
        BackgroundPrintJob job;
        job.total = static_cast<int>(group.members.size()) * (cardTemplate.hasBack ? 2 : 1);
        job.paint = [&](QPagedPaintDevice& device, const pdf::PageFormat&, PrintSteps& steps) {
            card_printing::CardImageCache pictures({});
            const card_printing::CardSidePainter painter(*encoder, &pictures);
            return card_printing::printCardBatch(cardRun(pictures, painter), settings, cardTemplate, device, steps);
        };
        QElapsedTimer pdf;
        pdf.start();
        {
            card_printing::CardImageCache pictures({});
            const card_printing::CardSidePainter painter(*encoder, &pictures);
            card_printing::buildCardBatchPdf(cardRun(pictures, painter), settings, cardTemplate,
                                             std::filesystem::path(folder.path().toStdString()) / "cards.pdf");
        }
        pdfSeconds = static_cast<double>(pdf.elapsed()) / 1000.0;
        printed = printWhileTicking(format, std::move(job));
    }
    reportPrint(state, printed, pdfSeconds);
}
BENCHMARK(BM_PrintCardsInBackground)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace shelvora

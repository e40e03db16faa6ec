// Card printing: a CR80 side painted at preview size at most 5 ms; one side rasterised at 3 px per
// design unit at most 40 ms; a two-sided A4 PDF of 1,000 members (2,000 sides) at most 120 s on two
// cores with a peak memory of at most 400 MB. The PDF case prints its file size and the process's
// peak resident memory.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/printing/library_card/card_batch_output.h"
#include "core/printing/library_card/card_image_cache.h"
#include "core/printing/library_card/card_side_painter.h"
#include "core/printing/library_card/card_side_raster.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "features/library_cards/domain/card_starters.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

using namespace card_printing;
using library_cards::PreviewSample;
using library_cards::PreviewSide;

const library_cards::CardTemplate& benchTemplate() { return library_cards::starterCardTemplates().front(); }

Json benchMember(int i) {
    return Json{{"name", "Member Number " + std::to_string(i)},
                {"library_card_number", "LIB-" + std::to_string(100000 + i)},
                {"member_type", "Student"},
                {"expiry_date", "2027-12-31"}};
}

struct BenchPainter {
    std::shared_ptr<BarcodeEncoder> encoder = makeZintBarcodeEncoder();
    CardImageCache pictures{{}};
    CardSidePainter painter{*encoder, &pictures};
};

void BM_PaintSideAtPreviewSize(benchmark::State& state) {
    AppFonts::ensureRegistered();
    BenchPainter bench;
    const PreviewSample sample = PreviewSample::fromMember(benchMember(7), {});
    QImage target(360, 228, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        bench.painter.paintSide(painter, benchTemplate(), PreviewSide::Front, sample, 360.0 / 400);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintSideAtPreviewSize)->Unit(benchmark::kMillisecond);

void BM_RasteriseSide(benchmark::State& state) {
    AppFonts::ensureRegistered();
    BenchPainter bench;
    const PreviewSample sample = PreviewSample::fromMember(benchMember(7), {});
    for (auto _ : state) {
        const QImage image = rasteriseCardSide(bench.painter, benchTemplate(), PreviewSide::Front, sample);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RasteriseSide)->Unit(benchmark::kMillisecond);

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void BM_TwoSidedPdfOfThousandMembers(benchmark::State& state) {
    AppFonts::ensureRegistered();
    BenchPainter bench;
    QTemporaryDir dir;
    const auto target = std::filesystem::path(dir.path().toStdString()) / "cards.pdf";
    CardRun run;
    CardGenerationGroup group{"Bench List", {}};
    for (int i = 0; i < 1000; ++i) group.members.push_back(benchMember(i));
    run.groups = {group};
    run.capture = [&](PreviewSide side, const PreviewSample& sample) {
        return rasteriseCardSide(bench.painter, benchTemplate(), side, sample);
    };
    library_cards::CardPrintSettings settings;
    for (auto _ : state) buildCardBatchPdf(run, settings, benchTemplate(), target);
    const auto bytes = std::filesystem::file_size(target);
    state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peakResidentKb()) / 1024;
    std::printf("two-sided A4 PDF of 1,000 members: %.1f MB, peak memory %.0f MB\n",
                static_cast<double>(bytes) / (1 << 20), static_cast<double>(peakResidentKb()) / 1024);
}
BENCHMARK(BM_TwoSidedPdfOfThousandMembers)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace shelvora

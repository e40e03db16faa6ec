// The Print Labels page over a fake label service: the workspace of 500 lists, 200 templates and
// 50 printer profiles shown at most 400 ms after opening; 1,000 labels from "Generate" to the
// save dialog at most 5 s (the job's four batches with their 120 ms pauses, the items and the
// sheet built on a worker); one preview label redrawn at most 16 ms.
#include <QApplication>
#include <QPixmap>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/print_labels_state.h"
#include "features/collection_manager/presentation/print_labels/label_preview.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "support/fake_print_label_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace {

using print_labels::Json;

std::shared_ptr<testing::FakePrintLabelService> largeWorkspace() {
    auto labels = std::make_shared<testing::FakePrintLabelService>();
    Json lists = Json::array();
    for (int i = 0; i < 500; ++i) {
        lists.push_back(Json{{"id", "L" + std::to_string(i)}, {"name", "List " + std::to_string(i)},
                             {"items_count", i == 0 ? 1000 : 20}, {"source_type", "collections"}});
    }
    Json templates = Json::array();
    for (int i = 0; i < 200; ++i) {
        templates.push_back(Json{{"id", "T" + std::to_string(i)}, {"name", "Template " + std::to_string(i)},
                                 {"status", "active"}, {"canvas", {{"width_mm", 50}, {"height_mm", 25}}}});
    }
    Json profiles = Json::array();
    for (int i = 0; i < 50; ++i) profiles.push_back(Json{{"id", "P" + std::to_string(i)}, {"is_default", i == 0}});
    labels->workspace = Json{{"templates", templates}, {"label_lists", lists}, {"printer_calibration_profiles", profiles}};
    for (int i = 0; i < 1000; ++i) {
        const std::string accession = "GEN-" + std::to_string(100000 + i);
        labels->details["L0"].push_back(Json{{"title", "Title " + std::to_string(i)}, {"accession_number", accession},
                                             {"barcode_value", accession}});
    }
    labels->scopedProfiles = labels->workspace["printer_calibration_profiles"].get<std::vector<Json>>();
    return labels;
}

PrintLabelsPageServices servicesOver(std::shared_ptr<testing::FakePrintLabelService> labels, bool* saveAsked) {
    PrintLabelsPageServices services;
    services.labels = [labels] { return std::static_pointer_cast<PrintLabelService>(labels); };
    services.dialogs.savePath = [saveAsked](QWidget*, const QString&, const QString&) {
        *saveAsked = true;
        return std::optional<std::filesystem::path>();
    };
    return services;
}

void BM_WorkspaceLoadShown(benchmark::State& state) {
    auto labels = largeWorkspace();
    bool saveAsked = false;
    for (auto _ : state) {
        PrintLabelsPage page(servicesOver(labels, &saveAsked));
        page.resize(1440, 900);
        page.show();
        testing::processEventsUntil([&] { return page.hasLoaded() && !page.isLoading(); }, 10000);
        QCoreApplication::processEvents();
        state.PauseTiming();
        page.hide();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorkspaceLoadShown)->Unit(benchmark::kMillisecond);

void BM_ThousandLabelsToTheSaveDialog(benchmark::State& state) {
    auto labels = largeWorkspace();
    bool saveAsked = false;
    PrintLabelsPage page(servicesOver(labels, &saveAsked), std::string("L0"));
    page.resize(1440, 900);
    page.show();
    testing::processEventsUntil([&] { return page.hasLoaded() && page.state().listItems.size() == 1000; }, 10000);
    for (auto _ : state) {
        state.PauseTiming();
        saveAsked = false;
        labels->createdJob = Json{{"id", "job"}, {"status", "queued"}, {"total", 1000}, {"processed", 0}};
        labels->jobAnswers.clear();
        for (int done : {250, 500, 750}) {
            labels->jobAnswers.push_back(Json{{"id", "job"}, {"status", "processing"}, {"total", 1000}, {"processed", done}});
        }
        labels->jobAnswers.push_back(Json{{"id", "job"}, {"status", "completed"}, {"total", 1000}, {"processed", 1000}});
        state.ResumeTiming();
        page.generateLabels("pdf");
        testing::processEventsUntil([&] { return saveAsked; }, 30000);
        state.PauseTiming();
        testing::processEventsUntil([&] { return !page.isBusy(); }, 30000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThousandLabelsToTheSaveDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewLabelRedraw(benchmark::State& state) {
    LabelPreview label(print_labels::builtInPreviewSamples()["max"], print_labels::builtInBarcodeTemplate(), 5);
    QPixmap target(label.size());
    for (auto _ : state) {
        label.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_PreviewLabelRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

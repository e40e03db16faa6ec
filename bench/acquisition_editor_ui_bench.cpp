// The acquisition editor of a purchase request with 100 lines: opening it up to its first frame,
// the fingerprint of its value map (taken on every keystroke to tell a changed form), and the
// record picker showing a page of 100 records after its answer.
// Goals: the editor opens within 300 ms, the fingerprint takes at most 2 ms, the picker shows its
// page within 100 ms.
#include <QApplication>
#include <QListWidget>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <string>

#include "core/domain/acquisitions/acquisition_models.h"
#include "features/acquisition_manager/presentation/acquisition_editor.h"
#include "features/acquisition_manager/presentation/acquisition_record_picker.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

AcquisitionItem acquisitionBenchRequest() {
    Json lines = Json::array();
    for (int i = 0; i < 100; ++i) {
        lines.push_back(Json{{"id", "line-" + std::to_string(i)},
                             {"title", "Atlas of Bengal, volume " + std::to_string(i + 1)},
                             {"isbn", "97898400000" + std::to_string(10 + i % 90)},
                             {"material_type_key", i % 3 == 0 ? "ebook" : "book"},
                             {"quantity", 1 + i % 5},
                             {"unit_amount_minor", 1999 + i}});
    }
    return AcquisitionItem(Json{{"id", "q-1"}, {"title", "New atlases"}, {"document_date", "2026-03-05"},
                                {"currency_code", "BDT"}, {"status", "draft"}, {"version", 3}, {"lines", lines}});
}

AcquisitionEditorServices acquisitionBenchServices() {
    AcquisitionEditorServices services;
    services.currencyCode = "BDT";
    services.libraryId = "lib-1";
    services.can = [](const std::string&) { return true; };
    services.newKey = [] { return std::string("key"); };
    services.calls.catalogContext = [] {
        AcquisitionCatalogContext context;
        context.types = builtInCollectionMaterialTypes();
        return context;
    };
    return services;
}

void BM_OpenRequestWithHundredLines(benchmark::State& state) {
    const AcquisitionItem request = acquisitionBenchRequest();
    for (auto _ : state) {
        AcquisitionEditor editor(acquisitionBenchServices(), "requests", "update", request, [] { return true; });
        editor.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor.isDirty());
        state.PauseTiming();
        editor.hide();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRequestWithHundredLines)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FingerprintOfHundredLines(benchmark::State& state) {
    const Json values = acquisitionBenchRequest().values();
    for (auto _ : state) benchmark::DoNotOptimize(acquisitionFingerprint(values));
}
BENCHMARK(BM_FingerprintOfHundredLines)->Unit(benchmark::kMillisecond);

void BM_PickerShowsHundredRecords(benchmark::State& state) {
    AcquisitionPage page;
    for (int i = 0; i < 100; ++i) {
        page.items.emplace_back(Json{{"id", "v-" + std::to_string(i)}, {"name", "Vendor " + std::to_string(i)},
                                     {"number", "V-" + std::to_string(i)}, {"amount_minor", 1250 * i}});
    }
    page.total = 1000;
    for (auto _ : state) {
        AcquisitionRecordPicker picker([page](const std::string&, long long, long long, const std::string&) { return page; },
                                       "vendors");
        picker.show();
        while (picker.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(picker.list()->count());
        state.PauseTiming();
        picker.hide();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerShowsHundredRecords)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace shelvora

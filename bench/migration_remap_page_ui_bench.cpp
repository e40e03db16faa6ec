// The Migration Remap page while the source of the 100k-item migration (about 330k records) is
// prepared, staged and analysed, and while the approved corrections are applied: the longest time
// the UI thread's event loop went without turning. Goal: never more than 50 ms during staging and
// analysis. The repository answers from memory, so the figure is the page's own work on the UI
// thread (its redraws of the progress) while the coordinator works on a worker.
#include <QApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "core/config/app_config.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/presentation/migration_remap_page.h"
#include "migration_remap_source_fixture.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/ui_loop_gap_probe.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// An administrator's page in local mode over the memory repository and the legacy file.
struct RemapPageBench {
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<bench::remap::MemoryRemapRepository> repository;
    std::unique_ptr<MigrationRemapPage> page;

    RemapPageBench() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Local);
        config->setActiveLibraryId(std::string("lib-1"));
        config->setSessionUser({.userId = std::string("7"), .name = "Nasrin", .role = std::string("admin")});
        MigrationRemapPageOptions options;
        options.library = [this] { return library; };
        options.pickFile = [](QWidget*, const QString&, const QString&) {
            return std::optional<std::filesystem::path>(bench::remap::legacyFile());
        };
        options.makeCoordinator = [this](const MigrationRemapScope&) {
            repository = std::make_shared<bench::remap::MemoryRemapRepository>();
            return std::make_shared<MigrationRemapCoordinator>(repository,
                                                               std::make_shared<bench::remap::BenchSourceService>());
        };
        page = std::make_unique<MigrationRemapPage>(*config, std::move(options));
        page->resize(1280, 900);
        page->show();
        bench::waitUntil([&] { return page->state().eligibility.is_object() && !page->isBusy(); });
    }
    ~RemapPageBench() {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
};

void BM_RemapPageUiLoopWhileTheHundredThousandItemSourceIsAnalysed(benchmark::State& state) {
    // The legacy file is written before anything is measured.
    bench::remap::legacyFile();
    for (auto _ : state) {
        RemapPageBench bench;
        testing::UiLoopGapProbe probe;
        probe.start();
        bench.page->choose(true);
        bench::waitUntil([&] { return bench.page->state().sourceHeader.is_object() && !bench.page->isBusy(); });
        const double preparing = probe.longestMs();
        bench.page->analyze(false);
        const bool ready = bench::waitUntil(
            [&] {
                return !bench.page->isBusy() && bench.page->state().run.is_object() &&
                       bench.page->state().run.value("status", "") == "ready";
            },
            20 * 60 * 1000);
        probe.stop();
        if (!ready || bench.repository->staged != bench::remap::kRecords) {
            state.SkipWithError(bench.page->state().error.value_or("the analysis did not finish").c_str());
        }
        state.counters["records"] = static_cast<double>(bench.repository->staged.load());
        state.counters["longest_ui_gap_preparing_ms"] = preparing;
        state.counters["longest_ui_gap_ms"] = probe.longestMs();
        state.counters["longest_ui_work_ms"] = probe.longestBusyMs();
    }
}
BENCHMARK(BM_RemapPageUiLoopWhileTheHundredThousandItemSourceIsAnalysed)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace shelvora

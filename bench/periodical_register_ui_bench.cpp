// The periodical register page over the store of periodical_register_fixture.h (100k received
// periodical copies beside 300k copies of books), offscreen:
// - a page of 100 issue rows from the request to the shown table (goal 450 ms; the store's query
//   alone is BM_PeriodicalRegisterFirstPage, goal 400 ms);
// - an export of the 100 loaded rows to XLSX and to PDF, from the button to the written file
//   (goal 500 ms each; the page stays responsive: the file is built on a worker).
// Every figure is wall time: the page's work runs on worker threads.
#include <QApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "local_collection_backend.h"
#include "periodical_register_fixture.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/data/periodical_register_repository.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_page.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_table.h"

namespace shelvora {
namespace {

// The store copy and its repository live for the whole run; each benchmark opens its own page.
struct RegisterBenchStore {
    bench::BenchStoreCopy copy{bench::pristineRegisterStore()};
    std::shared_ptr<PeriodicalRegisterRepository> rows;

    RegisterBenchStore() {
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([this]() -> SqliteDatabase& { return *copy.store; }, bench::kRegisterTenant);
        rows = std::make_shared<PeriodicalRegisterRepository>(std::move(backend));
    }

    static RegisterBenchStore& instance() {
        static RegisterBenchStore store;
        return store;
    }
};

struct RegisterBenchPage {
    std::unique_ptr<PeriodicalRegisterPage> page;
    std::filesystem::path target = std::filesystem::temp_directory_path() / "shelvora-periodical-register-bench";

    RegisterBenchPage() {
        auto rows = RegisterBenchStore::instance().rows;
        PeriodicalRegisterServices services;
        services.listRegister = [rows](const PeriodicalRegisterQuery& query) { return rows->list(query); };
        services.hasPermission = [](std::string_view) { return true; };
        services.chooseSavePath = [this](QWidget*, const QString&, const std::string&,
                                         const std::string&) -> std::optional<std::string> { return target.string(); };
        page = std::make_unique<PeriodicalRegisterPage>(std::move(services));
        page->resize(1400, 900);
        page->show();
        settle();
        page->setPageSize(100);
        settle();
    }
    ~RegisterBenchPage() {
        std::error_code ignored;
        for (const char* extension : {".xlsx", ".pdf"}) std::filesystem::remove(target.string() + extension, ignored);
    }

    void settle() {
        while (page->loading() || page->exporting() || QThreadPool::globalInstance()->activeThreadCount() > 0) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
};

void BM_PeriodicalRegisterPageOfHundredShown(benchmark::State& state) {
    RegisterBenchPage bench;
    int page = 0;
    for (auto _ : state) {
        page = (page + 3) % 20;
        bench.page->goToPage(page);
        bench.settle();
        bench.page->table()->repaint();
    }
    state.counters["rows"] = static_cast<double>(bench.page->rows().size());
}
BENCHMARK(BM_PeriodicalRegisterPageOfHundredShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PeriodicalRegisterExportHundred(benchmark::State& state, const char* format) {
    installReportExportPdfWriter();
    RegisterBenchPage bench;
    for (auto _ : state) {
        bench.page->exportRows(format);
        bench.settle();
    }
    state.counters["rows"] = static_cast<double>(bench.page->rows().size());
}
BENCHMARK_CAPTURE(BM_PeriodicalRegisterExportHundred, xlsx, "xlsx")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_PeriodicalRegisterExportHundred, pdf, "pdf")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace shelvora

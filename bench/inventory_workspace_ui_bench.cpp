// Stock verification over one library of 1M copies: from Enter in the scan field to the tiles and
// counts updated within 150 ms ("scan_to_view_ms"); a burst of 20 scans typed 50 ms apart records
// all 20 ("recorded"); the report of a 10,000-item check fetched and built off the UI thread
// within 10 s; a 1,000-item shelf checklist within 2 s; the list of 200 checks (150 completed, 50
// open) from the load to its page drawn within 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "features/library_locations/domain/inventory_rules.h"
#include "features/library_locations/presentation/inventory/inventory_report_pdf.h"
#include "features/library_locations/presentation/inventory/inventory_workspace.h"
#include "library_locations_seed.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kTenant = "local-organization";
constexpr const char* kLibrary = "L1";

std::shared_ptr<LibraryLocationRepository> benchRepository(SqliteDatabase& store) {
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.localDatabase = [&store]() -> SqliteDatabase& { return store; };
    return std::make_shared<LibraryLocationRepository>(std::move(backend));
}

InventoryWorkspaceServices benchServices(SqliteDatabase& store) {
    InventoryWorkspaceServices services;
    services.repository = [&store] { return benchRepository(store); };
    services.organizationId = [] { return std::string(kTenant); };
    services.libraryId = [] { return std::string(kLibrary); };
    services.datePattern = [] { return std::string("d/m/Y"); };
    services.timezone = [] { return std::string("UTC"); };
    return services;
}

Json startCheck(SqliteDatabase& store, const Json& codes) {
    return store.libraryLocations().createInventorySessionRow(
        {{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", "Bench"}, {"location_codes", codes}});
}

bool waitIdle(InventoryWorkspace& workspace, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    while (workspace.isBusy() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !workspace.isBusy();
}

void typeScan(InventoryWorkspace& workspace, const std::string& code) {
    QTest::keyClicks(workspace.scanField(), QString::fromStdString(code));
    QTest::keyClick(workspace.scanField(), Qt::Key_Return);
}

std::string accession(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "ACC-%07d", i);
    return text;
}

void BM_ScanToViewOverOneMillionCopies(benchmark::State& state) {
    bench::BenchStoreCopy copy(bench::shelfLocationsStore());
    const Json session = startCheck(*copy.store, Json::array({"S-0", "S-1", "S-2", "S-3"}));
    InventoryWorkspace workspace(benchServices(*copy.store), {}, session);
    workspace.resize(1200, 900);
    workspace.show();
    waitIdle(workspace);
    int next = 50001;
    double worst = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        typeScan(workspace, accession(next++));
        waitIdle(workspace);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    // On a shared machine one slow scan says little: the middle and the ninth tenth say more.
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p90_ms"] = times[times.size() * 9 / 10];
    }
    state.counters["tiles"] = static_cast<double>(workspace.tiles().size());
    // The store's part of one scan and of the reload that follows it.
    auto repository = benchRepository(*copy.store);
    QElapsedTimer timer;
    timer.start();
    repository->scanInventory(accession(next++), kLibrary, "scan", "S-0", session["id"], kTenant);
    state.counters["store_scan_ms"] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    repository->inventoryDetail(kLibrary, "S-0", 1, "all", session["id"], kTenant);
    state.counters["store_detail_ms"] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_ScanToViewOverOneMillionCopies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BurstOfTwentyScansFiftyMillisecondsApart(benchmark::State& state) {
    bench::BenchStoreCopy copy(bench::shelfLocationsStore());
    const Json session = startCheck(*copy.store, Json::array({"S-5"}));
    InventoryWorkspace workspace(benchServices(*copy.store), {}, session);
    workspace.resize(1200, 900);
    workspace.show();
    waitIdle(workspace);
    int next = 75001;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            typeScan(workspace, accession(next++));
            QElapsedTimer gap;
            gap.start();
            while (gap.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        waitIdle(workspace);
    }
    const Json detail = copy.store->libraryLocations().getInventorySessionDetail(kTenant, kLibrary, session["id"], "",
                                                                                  1, 10, "all", "");
    state.counters["recorded"] = static_cast<double>(inventory::count(detail["summary"], "scannedCount"));
}
BENCHMARK(BM_BurstOfTwentyScansFiftyMillisecondsApart)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the print step does off the UI thread: fetch every item 100 a page, lay out the document.
void BM_ReportOfTenThousandItems(benchmark::State& state) {
    bench::BenchStoreCopy copy(bench::shelfLocationsStore());
    const Json session = startCheck(*copy.store, Json::array({"S-10", "S-11"}));
    auto repository = benchRepository(*copy.store);
    std::size_t items = 0;
    for (auto _ : state) {
        const auto fetched = inventory::collectItems([&](long long page) {
            return repository->inventoryDetail(kLibrary, "", page, "all", session["id"], kTenant, 100);
        });
        items = fetched.size();
        const auto report = inventory::printedReport(inventoryTexts(AppLanguage::English), session, fetched, false, "",
                                                     "19/12/2026");
        benchmark::DoNotOptimize(inventoryReportPrintJob(report, false).pdf.size());
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReportOfTenThousandItems)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ShelfChecklistOfOneThousandItems(benchmark::State& state) {
    bench::BenchStoreCopy copy(bench::shelfLocationsStore());
    const Json session = startCheck(*copy.store, Json::array({"S-12"}));
    auto repository = benchRepository(*copy.store);
    for (auto _ : state) {
        // The first 1,000 items of the shelf, as a checklist of a shelf of that size fetches them.
        std::vector<Json> items;
        for (long long page = 1; page <= 10; ++page) {
            for (auto& item : inventory::objectsIn(
                     repository->inventoryDetail(kLibrary, "S-12", page, "all", session["id"], kTenant, 100), "items")) {
                items.push_back(std::move(item));
            }
        }
        const auto report = inventory::printedReport(inventoryTexts(AppLanguage::English), session, items, true, "S-12",
                                                     "19/12/2026");
        benchmark::DoNotOptimize(inventoryReportPrintJob(report, false).pdf.size());
    }
}
BENCHMARK(BM_ShelfChecklistOfOneThousandItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListOfTwoHundredChecks(benchmark::State& state) {
    bench::BenchStoreCopy copy(bench::shelfLocationsStore());
    try {
        for (int i = 0; i < 200; ++i) {
            const Json session = startCheck(*copy.store, Json::array({"R-" + std::to_string(i)}));
            if (i < 150) copy.store->libraryLocations().completeInventorySessionRow(kTenant, kLibrary, session["id"]);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    InventoryWorkspace workspace(benchServices(*copy.store), {});
    workspace.resize(1200, 900);
    workspace.show();
    waitIdle(workspace);
    const std::string filters[] = {"all", "completed", "active"};
    int next = 0;
    for (auto _ : state) {
        workspace.setStatusFilter(filters[next++ % 3]);
        waitIdle(workspace);
        workspace.repaint();
        if (workspace.sessions().empty()) {
            state.SkipWithError("the list of checks is empty");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(workspace.sessions().size());
    auto repository = benchRepository(*copy.store);
    QElapsedTimer timer;
    timer.start();
    repository->inventorySessionPage(kTenant, kLibrary, 1, "all");
    state.counters["store_page_ms"] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_ListOfTwoHundredChecks)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
}  // namespace shelvora

// The acquisition manager page over the local store of 100,000 documents (built once and kept in
// the temporary folder; each run works on a copy), offscreen, with every acquisition key:
// - a page of 100 rows from the request to the drawn table, per tab (goal 200 ms);
// - a search typed within one pause loads once, and Enter loads at once (the run stops with an
//   error otherwise);
// - a tab switch never shows the previous tab's rows, from the switch to the new tab's rows drawn
//   (the run stops with an error when an old row is shown).
// Every figure is wall time: the page's loads run on worker threads.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>

#include "acquisition_bench_store.h"
#include "features/acquisition_manager/presentation/acquisition_page.h"

namespace shelvora {
namespace {

// The store copy and its repository live for the whole run; each benchmark opens its own page.
struct AcquisitionPageBenchStore {
    bench::AcquisitionRepositoryBench store;
    std::shared_ptr<AcquisitionRepository> repository = std::make_shared<AcquisitionRepository>(store.repository());
    std::atomic<int> lists{0};

    static AcquisitionPageBenchStore& instance() {
        static AcquisitionPageBenchStore kept;
        return kept;
    }
};

AcquisitionPageServices acquisitionBenchPageServices() {
    AcquisitionPageBenchStore& kept = AcquisitionPageBenchStore::instance();
    AcquisitionPageServices services;
    services.scopeKey = [&kept] { return AcquisitionRepository::configurationScope(kept.store.config); };
    services.can = [&kept](const std::string& key) { return kept.store.config.hasPermission(key); };
    services.libraryId = [] { return std::string("lib-1"); };
    services.datePattern = [] { return std::string("d/m/Y"); };
    services.timePattern = [] { return std::string("H:i"); };
    services.timezone = [] { return std::string("Asia/Dhaka"); };
    services.repository = [&kept] {
        AcquisitionPageCalls calls;
        calls.list = [&kept](const std::string& resource, long long page, long long perPage, const std::string& search) {
            ++kept.lists;
            return kept.repository->list(resource, page, perPage, search);
        };
        calls.get = [&kept](const std::string& resource, const std::string& id) { return kept.repository->get(resource, id); };
        calls.settings = [&kept] { return kept.repository->settings(); };
        return calls;
    };
    services.openEditor = [](QWidget*, const AcquisitionPageCalls&, const std::string&, const std::string&,
                             const std::optional<AcquisitionItem>&,
                             std::function<bool()>) -> std::optional<AcquisitionEditorOutcome> { return std::nullopt; };
    return services;
}

void waitForPage(AcquisitionManagerPage& page) {
    while (page.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.repaint();
}

std::unique_ptr<AcquisitionManagerPage> openBenchPage(const std::string& tab) {
    auto page = std::make_unique<AcquisitionManagerPage>(acquisitionBenchPageServices(), tab);
    page->resize(1280, 900);
    page->show();
    // The first load starts after the first frame.
    while (page->isLoading() || page->rows().empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page->setPageSize(100);
    waitForPage(*page);
    return page;
}

void closeBenchPage(std::unique_ptr<AcquisitionManagerPage>& page) {
    page.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

const char* const kBenchTabs[] = {"orders", "requests", "bills", "vendors"};

// Pages 2 to 20 in turn (the vendors fill 20), so no run repeats the page shown before it.
void BM_AcquisitionPageHundredRows(benchmark::State& state) {
    const std::string tab = kBenchTabs[state.range(0)];
    state.SetLabel(tab);
    auto page = openBenchPage(tab);
    int next = 1;
    for (auto _ : state) {
        page->goToPage(next);
        waitForPage(*page);
        if (page->rows().size() != 100 || page->page() != next + 1) {
            state.SkipWithError("the page does not show 100 rows of the page asked for");
            break;
        }
        next = next % 19 + 1;
    }
    closeBenchPage(page);
}
BENCHMARK(BM_AcquisitionPageHundredRows)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Six characters typed at once, then the pause: one load. Enter afterwards: one more, and the
// pause after it loads nothing.
void BM_AcquisitionSearchLoadsOncePerPause(benchmark::State& state) {
    auto page = openBenchPage("orders");
    std::atomic<int>& lists = AcquisitionPageBenchStore::instance().lists;
    for (auto _ : state) {
        page->searchField()->clear();
        const int before = lists.load();
        QTest::keyClicks(page->searchField(), QStringLiteral("PO-202"));
        QTest::qWait(450);
        waitForPage(*page);
        const int afterPause = lists.load() - before;
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        waitForPage(*page);
        QTest::qWait(400);
        const int afterEnter = lists.load() - before;
        state.counters["loads_after_pause"] = afterPause;
        state.counters["loads_after_enter"] = afterEnter;
        if (afterPause != 1 || afterEnter != 2 || page->rows().size() != 100) {
            state.SkipWithError("typing within one pause did not load exactly once, or Enter did not load once");
            break;
        }
    }
    closeBenchPage(page);
}
BENCHMARK(BM_AcquisitionSearchLoadsOncePerPause)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// From the switch to the new tab's rows drawn; every frame shown in between holds no old row.
void BM_AcquisitionTabSwitch(benchmark::State& state) {
    auto page = openBenchPage("orders");
    bool toRequests = true;
    for (auto _ : state) {
        const char* tab = toRequests ? "requests" : "orders";
        const char prefix = toRequests ? 'r' : 'o';
        page->selectTab(QString::fromLatin1(tab));
        bool stale = !page->rows().empty();
        while (page->isLoading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            for (const AcquisitionItem& row : page->rows()) stale = stale || row.id().front() != prefix;
        }
        page->repaint();
        for (const AcquisitionItem& row : page->rows()) stale = stale || row.id().front() != prefix;
        if (stale || page->rows().empty()) {
            state.SkipWithError("a tab switch showed rows of the previous tab");
            break;
        }
        toRequests = !toRequests;
    }
    closeBenchPage(page);
}
BENCHMARK(BM_AcquisitionTabSwitch)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
}  // namespace shelvora

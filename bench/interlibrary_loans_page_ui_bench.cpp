// The interlibrary loans page over the local store of 100k requests and 500 partners (built once
// and kept in the temporary folder; each run works on a copy), offscreen, signed in as an
// administrator:
// - a page of 100 rows from the request to the drawn table, per section (goal 200 ms);
// - the partner filter's choice of 500 partners, from the press to its menu drawn (goal 100 ms);
// - a section switch never shows the previous section's rows, from the switch to the new
//   section's rows drawn (the run stops with an error when an old row is shown);
// - a refused save (a partner code already taken) answered in its dialog, from the save to the
//   refusal's sentence back on the UI thread (goal 200 ms).
// Every figure is wall time: the page's loads run on worker threads.
#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/app_config.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/in_place_save.h"
#include "features/interlibrary_loans/presentation/ill_page.h"
#include "ill_bench_store.h"
#include "support/app_config_fakes.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The store copy and the signed-in configuration live for the whole run; each benchmark opens
// its own page.
struct IllPageBenchStore {
    bench::BenchStoreCopy copy{bench::pristineIllStore()};
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};

    IllPageBenchStore() {
        config.initialize();
        config.setActiveLibraryId(std::string("L1"));
        SessionUserUpdate user;
        user.userId = "bench-admin";
        user.role = "admin";
        user.libraryIds = {"L1"};
        config.setSessionUser(user);
    }
    static IllPageBenchStore& instance() {
        static IllPageBenchStore kept;
        return kept;
    }
};

void waitForIllPage(InterlibraryLoansPage& page) {
    while (page.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.repaint();
}

std::unique_ptr<InterlibraryLoansPage> openIllBenchPage(const std::string& section,
                                                        InterlibraryLoansPageOptions options = {}) {
    IllPageBenchStore& kept = IllPageBenchStore::instance();
    options.makeHeader = [](QWidget* parent) { return new QWidget(parent); };
    options.backends.localDatabase = [&kept]() -> SqliteDatabase& { return *kept.copy.store; };
    auto page = std::make_unique<InterlibraryLoansPage>(kept.config, section, std::move(options));
    page->resize(1280, 900);
    page->show();
    // The first load starts once the page is shown; the page size changes only between loads.
    while (page->isLoading() || page->items().empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page->setPageSize(100);
    waitForIllPage(*page);
    return page;
}

void closeIllBenchPage(std::unique_ptr<InterlibraryLoansPage>& page) {
    page.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

const char* const kIllBenchSections[] = {"borrowing", "lending", "shipments", "renewals", "fees", "history"};

// Pages 2 to 20 in turn, so no run repeats the page shown before it.
void BM_IllPageHundredRows(benchmark::State& state) {
    const std::string section = kIllBenchSections[state.range(0)];
    state.SetLabel(section);
    auto page = openIllBenchPage(section);
    int next = 1;
    for (auto _ : state) {
        page->goToPage(next);
        waitForIllPage(*page);
        if (page->items().size() != 100 || page->page() != next + 1) {
            state.SkipWithError("the page does not show 100 rows of the page asked for");
            break;
        }
        next = next % 19 + 1;
    }
    closeIllBenchPage(page);
}
BENCHMARK(BM_IllPageHundredRows)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_IllPartnerChoiceOpens(benchmark::State& state) {
    auto page = openIllBenchPage("borrowing");
    page->loadPartners();
    while (page->partners().size() < 500) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        page->partnerField()->toggle();
        QCoreApplication::processEvents();
        if (!page->partnerField()->isMenuOpen()) {
            state.SkipWithError("the partner choice did not open");
            break;
        }
        page->partnerField()->menu()->repaint();
        state.PauseTiming();
        page->partnerField()->closeMenu();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["partners"] = static_cast<double>(page->partners().size());
    closeIllBenchPage(page);
}
BENCHMARK(BM_IllPartnerChoiceOpens)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// From the switch to the new section's rows drawn; every frame shown in between holds no old row.
void BM_IllSectionSwitch(benchmark::State& state) {
    auto page = openIllBenchPage("borrowing");
    bool toShipments = true;
    for (auto _ : state) {
        const char prefix = toShipments ? 's' : 'r';
        page->selectSection(toShipments ? "shipments" : "borrowing");
        bool stale = false;
        const auto check = [&] {
            for (const IllItem& item : page->items()) stale = stale || item.id().front() != prefix;
        };
        check();
        while (page->isLoading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            check();
        }
        page->repaint();
        check();
        if (stale || page->items().empty()) {
            state.SkipWithError("a section switch showed rows of the previous section");
            break;
        }
        toShipments = !toShipments;
    }
    closeIllBenchPage(page);
}
BENCHMARK(BM_IllSectionSwitch)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The create dialog's part is played here: it sends a partner whose code another partner holds
// through the page's save, and the dialog's reply carries the refusal it would show.
void BM_IllRefusedSaveAnsweredInTheDialog(benchmark::State& state) {
    std::optional<InPlaceSave::Answer> reply;
    double answeredSeconds = 0;
    InterlibraryLoansPageOptions options;
    options.askCreate = [&reply, &answeredSeconds](QWidget*, const std::string&, const std::vector<IllItem>&,
                                                   const std::vector<IllItem>&, const std::optional<Json>&,
                                                   IllSave save) -> std::optional<Json> {
        const Json taken{{"name", "Second Atlas"}, {"code", "P250"}, {"active", true}};
        QElapsedTimer timer;
        timer.start();
        save(taken, [&reply](InPlaceSave::Answer answer) { reply = std::move(answer); });
        while (!reply) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        answeredSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        return std::nullopt;
    };
    auto page = openIllBenchPage("partners", std::move(options));
    for (auto _ : state) {
        reply.reset();
        // The dialog opens once the page has gathered its choices on a worker.
        page->create();
        QElapsedTimer waited;
        waited.start();
        while ((!reply || page->isBusy()) && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
        }
        if (!reply || !reply->has_value() || (*reply)->empty()) {
            state.SkipWithError("the taken partner code was not refused in the dialog");
            break;
        }
        state.SetIterationTime(answeredSeconds);
    }
    if (reply && reply->has_value()) state.SetLabel(**reply);
    closeIllBenchPage(page);
}
BENCHMARK(BM_IllRefusedSaveAnsweredInTheDialog)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
}  // namespace shelvora

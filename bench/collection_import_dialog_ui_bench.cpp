// The collection import dialog, offscreen, over 100,000 validated rows (new titles, every 50th
// with a bad ISBN), each figure from the call to the redrawn dialog (what it put off carried out,
// then the whole of it painted):
// - a keystroke in the preview search, then a filter change (goal 50 ms);
// - a fix of one row on the shown page (goal 30 ms);
// - "Skip this column" over every row (goal 5 s), with the progress reports the bar received;
// - a local run of 10,000 and of 100,000 rows from "Import valid rows" to "Import completed"
//   through a runner as the collections page's into a store (goal 3 minutes for 100,000).
// "longestUiGapMs" is the longest the window went without handling events (a 10 ms probe);
// "longestTickerGapMs" the longest the run's elapsed time went without being brought up to date
// (its ticker is due every 250 ms). The run without the dialog is BM_ImportRunInLocalMode.
#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "collection_import_bench_store.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/presentation/collection_import/collection_import_job_calls.h"
#include "local_collection_backend.h"
#include "support/fake_import_files.h"
#include "ui_bench_teardown.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

constexpr int kDialogRows = 100'000;
constexpr int kLongWaitMs = 30 * 60 * 1000;

// Titles with one copy in the one library; with `badIsbns`, every 50th row has ISBN "12345".
std::string importCsv(int rows, bool badIsbns) {
    std::string csv = "Title,Author,ISBN,Shelf,Library\n";
    csv.reserve(static_cast<std::size_t>(rows) * 64);
    for (int i = 0; i < rows; ++i) {
        csv += "Imported title " + std::to_string(i) + ",Author " + std::to_string(i % 977) + ',' +
               (badIsbns && i % 50 == 7 ? "12345" : "") + ",S-" + std::to_string(i % 40) + ",Main Library\n";
    }
    return csv;
}

CollectionImportRequest importRequest() {
    CollectionImportRequest request;
    request.materialTypes = builtInCollectionMaterialTypes();
    request.libraries = {bench::collectionImportRunLibrary()};
    request.initialMaterialTypeKey = "book";
    request.globalAccessionMode = "auto";
    return request;
}

// Measures the longest stretch between two calls of `mark`.
struct GapProbe {
    QElapsedTimer clock;
    long long last = 0;
    long long longest = 0;

    void start() {
        clock.start();
        last = 0;
        longest = 0;
    }
    void mark() {
        if (!clock.isValid()) return;
        const long long now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
};

// The event loop's probe: a 10 ms timer marking the gap.
struct UiGapProbe {
    GapProbe gaps;
    QTimer tick;

    UiGapProbe() {
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [this] { gaps.mark(); });
    }
    void start() {
        gaps.start();
        tick.start();
    }
    long long stop() {
        tick.stop();
        gaps.mark();
        return gaps.longest;
    }
};

// A shown dialog that has read and validated `csv`; `environment` may carry a clock.
std::unique_ptr<CollectionImportDialog> validatedDialog(const std::string& csv, CollectionImportRequest request,
                                                        CollectionImportDialogEnvironment environment = {}) {
    auto files = std::make_shared<testing::FakeImportFiles>();
    CollectionImportPickedFile file;
    file.name = "collection.csv";
    file.size = static_cast<long long>(csv.size());
    file.bytes = csv;
    files->picks.push_back(file);
    environment.files = files;
    environment.today = [] { return std::string("2026-12-19"); };
    auto dialog = std::make_unique<CollectionImportDialog>(std::move(request), std::move(environment));
    dialog->show();
    dialog->pickSpreadsheet();
    bench::waitUntil([&] { return !dialog->busy(); }, kLongWaitMs);
    dialog->validate();
    bench::waitUntil([&] { return !dialog->busy(); }, kLongWaitMs);
    return dialog;
}

// One dialog with 100,000 validated rows, kept for the cases that only look at them or fix them.
struct HeldRowsDialog {
    std::unique_ptr<CollectionImportDialog> dialog;

    HeldRowsDialog() {
        dialog = validatedDialog(importCsv(kDialogRows, true), importRequest());
        bench::uiBenchTeardowns().push_back([this] { dialog.reset(); });
    }
    static CollectionImportDialog& instance() {
        static HeldRowsDialog kept;
        return *kept.dialog;
    }
};

// Lets the dialog carry out what it has put off (layouts, deleted widgets, the paint of what
// changed), then paints the whole of it.
void settle(CollectionImportDialog& dialog) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    dialog.repaint();
}

// Runs one fix through the dialog until its rebuilt row is back and the dialog redrawn.
void applyAndWait(CollectionImportDialog& dialog, const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                  std::function<void(const CollectionImportProgress&)> onProgress = {}) {
    bool finished = false;
    dialog.applyRowFix(row, fix, std::move(onProgress), [&](std::optional<CollectionImportPreviewRow>) { finished = true; });
    bench::waitUntil([&] { return finished; }, kLongWaitMs);
    settle(dialog);
}

void BM_ImportDialogSearchKeystroke(benchmark::State& state) {
    auto& dialog = HeldRowsDialog::instance();
    const char* queries[] = {"9", "99", "999", "title 999", ""};
    std::size_t next = 0;
    for (auto _ : state) {
        dialog.setSearchQuery(queries[next++ % 5]);
        settle(dialog);
    }
    dialog.setSearchQuery("");
    state.counters["rows"] = static_cast<double>(dialog.previewRows().size());
}
BENCHMARK(BM_ImportDialogSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ImportDialogFilterChange(benchmark::State& state) {
    auto& dialog = HeldRowsDialog::instance();
    const char* filters[] = {"errors", "ready", "warnings", "all"};
    std::size_t next = 0;
    for (auto _ : state) {
        dialog.setRowFilter(filters[next++ % 4]);
        settle(dialog);
    }
    dialog.setRowFilter("all");
}
BENCHMARK(BM_ImportDialogFilterChange)->Unit(benchmark::kMillisecond);

// Each run fixes the ISBN of another row that has a bad one.
void BM_ImportDialogFixOneRow(benchmark::State& state) {
    auto& dialog = HeldRowsDialog::instance();
    CollectionImportFix fix;
    fix.columnUpdates = CollectionImportDialog::Json{{"isbn", "978-0-14-143951-8"}};
    fix.key = "isbn";
    std::size_t position = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto& rows = dialog.previewRows();
        while (position < rows.size() && rows[position].errors.empty()) ++position;
        if (position >= rows.size()) {
            state.SkipWithError("no row with an error is left");
            break;
        }
        const CollectionImportPreviewRow row = rows[position];
        // The fix dialog opens from the row's status button: its page is the one shown.
        dialog.setPage(static_cast<int>(position) / kCollectionImportPageSize);
        settle(dialog);
        state.ResumeTiming();
        applyAndWait(dialog, row, fix);
    }
}
BENCHMARK(BM_ImportDialogFixOneRow)->Unit(benchmark::kMillisecond)->Iterations(20);

// Last of the held dialog's cases: it clears the ISBN column of every row.
void BM_ImportDialogSkipColumnOverEveryRow(benchmark::State& state) {
    auto& dialog = HeldRowsDialog::instance();
    CollectionImportFix fix;
    fix.columnUpdates = CollectionImportDialog::Json{{"isbn", ""}};
    fix.applyColumn = true;
    fix.key = "isbn";
    long long reports = 0;
    long long longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto& rows = dialog.previewRows();
        const auto found = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return !row.errors.empty(); });
        const CollectionImportPreviewRow row = found == rows.end() ? rows.front() : *found;
        UiGapProbe probe;
        reports = 0;
        state.ResumeTiming();
        probe.start();
        applyAndWait(dialog, row, fix, [&](const CollectionImportProgress&) { ++reports; });
        longestGap = probe.stop();
    }
    state.counters["reports"] = static_cast<double>(reports);
    state.counters["longestUiGapMs"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_ImportDialogSkipColumnOverEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worker's time in each kind of job call over one run, summed, and the whole run on the
// worker; what is left of the run is the runner's own work and its pauses.
struct JobCallTimes {
    struct Kind {
        const char* name;
        std::atomic<long long> microseconds{0};
        std::atomic<long long> calls{0};
    };
    Kind create{"create"}, fetch{"fetch"}, append{"append"}, start{"start"}, process{"process"}, rows{"fetchRows"};
    std::atomic<long long> runMicroseconds{0};
    std::atomic<long long> pauses{0};

    template <typename Call>
    static auto timed(Kind& kind, Call call) {
        return [&kind, call = std::move(call)](auto&&... arguments) {
            const auto started = std::chrono::steady_clock::now();
            auto answer = call(std::forward<decltype(arguments)>(arguments)...);
            kind.microseconds += std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count();
            ++kind.calls;
            return answer;
        };
    }
    CollectionImportJobCalls wrap(CollectionImportJobCalls calls) {
        calls.createJob = timed(create, std::move(calls.createJob));
        calls.fetchJob = timed(fetch, std::move(calls.fetchJob));
        calls.appendRows = timed(append, std::move(calls.appendRows));
        calls.startJob = timed(start, std::move(calls.startJob));
        calls.processJob = timed(process, std::move(calls.processJob));
        calls.fetchJobRows = timed(rows, std::move(calls.fetchJobRows));
        return calls;
    }
    // "<kind>Ms" and "<kind>Calls" for every kind called, "workerMs", "runnerOwnMs" and "pauses".
    void report(benchmark::State& state) const {
        long long inCalls = 0;
        for (const Kind* kind : {&create, &fetch, &append, &start, &process, &rows}) {
            inCalls += kind->microseconds;
            if (kind->calls == 0) continue;
            state.counters[std::string(kind->name) + "Ms"] = static_cast<double>(kind->microseconds) / 1000.0;
            state.counters[std::string(kind->name) + "Calls"] = static_cast<double>(kind->calls);
        }
        state.counters["workerMs"] = static_cast<double>(runMicroseconds) / 1000.0;
        state.counters["runnerOwnMs"] = static_cast<double>(runMicroseconds - inCalls) / 1000.0;
        state.counters["pauses"] = static_cast<double>(pauses);
    }
};

// A fresh copy of the run store and the dialog's runner over it, as the collections page runs
// the rows: on a worker, its reports passed to the UI thread. (The page also reloads its list
// after a run; over a new catalogue of 100,000 records that reload is slow in its own right, so
// it stays out of this figure.)
struct RunStore {
    bench::BenchStoreCopy copy{bench::collectionImportRunStore()};
    std::shared_ptr<CollectionItemRepository> items;
    std::shared_ptr<CollectionImportAttemptSlot> slot = std::make_shared<CollectionImportAttemptSlot>();
    std::shared_ptr<JobCallTimes> times = std::make_shared<JobCallTimes>();

    RunStore() {
        bench::readyCollectionImportRun(copy);
        SqliteDatabase* database = copy.store.get();
        items = std::make_shared<CollectionItemRepository>(
            bench::localCollectionBackend([database]() -> SqliteDatabase& { return *database; }, "local-organization"));
    }
    ~RunStore() { QThreadPool::globalInstance()->waitForDone(); }

    CollectionImportRunner runner(QObject* owner) {
        return [this, owner](CollectionImportRunRequest run) {
            auto onProgress = std::make_shared<std::function<void(const CollectionImportProgress&)>>(std::move(run.onProgress));
            auto done = std::make_shared<decltype(run.done)>(std::move(run.done));
            auto rows = std::make_shared<const CollectionImportRunRows>(std::move(run.rows));
            CollectionImportRunHooks hooks;
            hooks.onProgress = [onProgress](const CollectionImportProgress& progress) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [onProgress, progress] { (*onProgress)(progress); }, Qt::QueuedConnection);
            };
            hooks.sleep = [times = times](int milliseconds) {
                ++times->pauses;
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            };
            runInBackground(
                owner,
                [rows, calls = times->wrap(collectionImportJobCalls(items)), slot = slot, hooks, times = times] {
                    const auto started = std::chrono::steady_clock::now();
                    auto outcome = runCollectionImportRows(*rows, calls, *slot, hooks, LocalizationScope::current());
                    times->runMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - started)
                                                  .count();
                    return outcome;
                },
                [done](CollectionImportRunOutcome outcome) {
                    if (outcome.failureMessage) {
                        (*done)(std::nullopt, std::make_exception_ptr(std::runtime_error(*outcome.failureMessage)));
                    } else {
                        (*done)(outcome.summary, nullptr);
                    }
                },
                [done](std::exception_ptr failure) { (*done)(std::nullopt, failure); });
        };
    }
};

void BM_ImportDialogRunInLocalMode(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string csv = importCsv(count, false);
    for (auto _ : state) {
        state.PauseTiming();
        RunStore run;
        QObject owner;
        auto request = importRequest();
        request.onImportRows = run.runner(&owner);
        // The run reads the clock at every tick of its elapsed time and at every report.
        GapProbe ticker;
        CollectionImportDialogEnvironment environment;
        environment.nowMilliseconds = [&ticker] {
            ticker.mark();
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        auto dialog = validatedDialog(csv, std::move(request), std::move(environment));
        if (!dialog->allRowsReadyToImport()) {
            state.SkipWithError("the rows are not all ready");
            break;
        }
        UiGapProbe probe;
        state.ResumeTiming();
        probe.start();
        ticker.start();
        dialog->importValidRows();
        bench::waitUntil([&] { return !dialog->busy(); }, kLongWaitMs);
        dialog->repaint();
        const long long uiGap = probe.stop();
        state.PauseTiming();
        ticker.mark();
        state.counters["longestUiGapMs"] = static_cast<double>(uiGap);
        state.counters["longestTickerGapMs"] = static_cast<double>(ticker.longest);
        state.counters["imported"] = static_cast<double>(dialog->progress() ? dialog->progress()->imported : 0);
        run.times->report(state);
        const bool completed = dialog->completed();
        const std::string error = dialog->errorMessage().value_or("the run did not complete");
        dialog.reset();
        state.ResumeTiming();
        if (!completed) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_ImportDialogRunInLocalMode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace shelvora

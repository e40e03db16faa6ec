// The scheduled reporting page, its picker and the schedule editor over the local store of
// scheduled_reporting_seed.h (1,000 schedules, 100,000 runs, 1,000,000 deliveries), with 250 more
// schedules of the signed-in owner so that each view has pages of 100. Goals:
//   - a page of 100 rows shown <= 200 ms after its answer;
//   - a picker page <= 150 ms from the answer;
//   - the editor open on an existing schedule <= 300 ms, its "detail" read included.
// The time of each store answer is measured on its own ("answer_ms"); the reported time is from
// the click until the rows or the form are shown, the answer's time taken off for the first two.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_store.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"
#include "core/widgets/data_pagination.h"
#include "features/scheduled_reporting/presentation/scheduled_report_choice.h"
#include "features/scheduled_reporting/presentation/scheduled_report_editor.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"
#include "scheduled_reporting_seed.h"
#include "ui_bench_teardown.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

struct ScheduledReportingBench {
    bench::BenchStoreCopy scale{bench::scheduledPristineStore(), bench::kScheduledActor};
    std::unique_ptr<ScheduledReportingPage> page;
    // Set while the editor benchmark opens schedules: the time from the click to the shown form.
    QElapsedTimer* editClock = nullptr;
    double editSeconds = 0;

    ScheduledReportingBench() {
        scale.store->withConnection([](sqlite::Connection& db) {
            db.execute(
                "INSERT INTO scheduled_reports (id, tenant_id, owner_id, name, saved_view_id, saved_view_version, "
                "module, report_key, configuration_json, library_ids_json, recipient_ids_json, recurrence_json, "
                "period_policy_json, timezone, format, delivery, export_options_json, next_run_at, creation_key, "
                "created_at, updated_at) "
                "SELECT 'own-' || id, tenant_id, ?, 'Own ' || name, saved_view_id, saved_view_version, module, "
                "report_key, configuration_json, library_ids_json, recipient_ids_json, recurrence_json, "
                "period_policy_json, timezone, format, delivery, export_options_json, next_run_at, "
                "'own-' || creation_key, created_at, updated_at FROM scheduled_reports WHERE id LIKE 's-%' "
                "AND owner_id <> ? LIMIT 250",
                {bench::kScheduledActor, bench::kScheduledActor});
        });
        page = std::make_unique<ScheduledReportingPage>(services());
        page->resize(1280, 860);
        page->show();
        settle();
    }

    ScheduledReportingBackend backend() {
        ScheduledReportingBackend b;
        b.mode = [] { return AppMode::Local; };
        b.tenantId = [] { return std::optional<std::string>(); };
        b.currentUserKey = [] { return std::string(bench::kScheduledActor); };
        b.activeLibraryId = [] { return std::optional<std::string>("lib-1"); };
        b.hasPermission = [](std::string_view) { return true; };
        b.timezone = [] { return std::string("UTC"); };
        b.dateTimeFormat = [] { return std::string("d/m/Y"); };
        b.timeFormat = [] { return std::string("h:i A"); };
        b.establishmentName = [] { return std::optional<std::string>("City Library"); };
        b.localDatabase = [this]() -> SqliteDatabase& { return *scale.store; };
        b.applicationSupportDirectory = [this] { return scale.data.root(); };
        return b;
    }
    ScheduledReportingRepository repository() { return ScheduledReportingRepository(backend()); }

    ScheduledReportingPageServices services() {
        ScheduledReportingPageServices s;
        s.repository = [this] { return repository(); };
        s.runOnce = [](const ScheduledReportingRepository&) {};
        s.confirm = [](QWidget*, const QString&, const QString&, const QString&, const QString&) { return false; };
        s.chooseSavePath = [](QWidget*, const QString&, const QString&) { return std::optional<std::filesystem::path>(); };
        s.editSchedule = [this](QWidget* parent, const ScheduledReportingRepository& repository,
                                std::function<bool()> isCurrent, const std::optional<Json>& detail) {
            ScheduledReportEditor editor(repository, std::move(isCurrent), detail, {}, parent);
            editor.show();
            bench::waitUntil([&] { return !editor.capabilitiesPending(); });
            if (editClock) editSeconds = static_cast<double>(editClock->nsecsElapsed()) / 1e9;
            editor.hide();
            return false;
        };
        s.newIdempotencyKey = [] { return std::string("bench-key"); };
        return s;
    }

    void settle() { bench::waitUntil([&] { return !page->isLoading() && !page->isBusy(); }); }

    // The same answer the page asks for, read on this thread.
    double answerSeconds(const std::string& action, int pageNumber) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(repository().call(action, Json{{"page", pageNumber}, {"perPage", 100}}));
        return static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }

    static ScheduledReportingBench& shared() {
        static ScheduledReportingBench* bench = [] {
            auto* made = new ScheduledReportingBench;
            bench::uiBenchTeardowns().push_back([made] { delete made; });
            return made;
        }();
        return *bench;
    }
};

const char* const kViews[] = {"schedules", "runs", "downloads"};
const char* const kActions[] = {"listSchedules", "listRuns", "listDownloads"};

void BM_ScheduledReportingPageOfOneHundred(benchmark::State& state) {
    ScheduledReportingBench& bench = ScheduledReportingBench::shared();
    ScheduledReportingPage& page = *bench.page;
    const auto view = static_cast<std::size_t>(state.range(0));
    page.selectView(kViews[view]);
    bench.settle();
    if (page.pagination()->state().perPage != 100) {
        // As a user picks it: the menu opened, the last size (10, 25, 50, 100) and Enter.
        AppSelectField<int>* sizes = page.pagination()->pageSizeField();
        sizes->toggle();
        QListView* list = sizes->menu()->list();
        list->setCurrentIndex(list->model()->index(3, 0));
        QTest::keyClick(list, Qt::Key_Return);
        bench.settle();
    }
    double answers = 0;
    for (auto _ : state) {
        const int target = page.page() == 1 ? 2 : 1;
        const double answer = bench.answerSeconds(kActions[view], target);
        answers += answer;
        QElapsedTimer clock;
        clock.start();
        (target == 2 ? page.pagination()->nextButton() : page.pagination()->previousButton())->click();
        bench.settle();
        state.SetIterationTime(std::max(0.0, static_cast<double>(clock.nsecsElapsed()) / 1e9 - answer));
        if (page.items().size() != 100 || page.page() != target) state.SkipWithError("not a page of 100");
    }
    state.counters["answer_ms"] = answers * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScheduledReportingPageOfOneHundred)
    ->ArgName("view")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_ScheduledReportChoicePage(benchmark::State& state) {
    ScheduledReportingBench& bench = ScheduledReportingBench::shared();
    ScheduledReportingRepository repository = bench.repository();
    const Json filters = {{"libraryIds", Json::array({"lib-1"})}};
    ScheduledReportChoice choice(repository, "recipients", filters);
    choice.show();
    bench::waitUntil([&] { return !choice.isLoading(); });
    double answers = 0;
    for (auto _ : state) {
        const int target = choice.page() % 8 + 1;  // 200 recipients, 25 a page
        Json payload = {{"kind", "recipients"}, {"page", target}, {"perPage", ScheduledReportChoice::kPerPage},
                        {"search", ""}, {"libraryIds", filters["libraryIds"]}};
        QElapsedTimer answerClock;
        answerClock.start();
        benchmark::DoNotOptimize(repository.call("options", payload));
        const double answer = static_cast<double>(answerClock.nsecsElapsed()) / 1e9;
        answers += answer;
        QElapsedTimer clock;
        clock.start();
        choice.showPage(target);
        bench::waitUntil([&] { return !choice.isLoading(); });
        state.SetIterationTime(std::max(0.0, static_cast<double>(clock.nsecsElapsed()) / 1e9 - answer));
        if (choice.list()->count() != ScheduledReportChoice::kPerPage) state.SkipWithError("not a page of 25");
    }
    state.counters["answer_ms"] = answers * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScheduledReportChoicePage)->Iterations(16)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ScheduledReportEditorOnAnExistingSchedule(benchmark::State& state) {
    ScheduledReportingBench& bench = ScheduledReportingBench::shared();
    ScheduledReportingPage& page = *bench.page;
    page.selectView("schedules");
    bench.settle();
    std::size_t row = 0;
    for (auto _ : state) {
        const Json schedule = page.items()[row++ % page.items().size()];
        QElapsedTimer clock;
        clock.start();
        bench.editClock = &clock;
        bench.editSeconds = -1;
        page.edit(schedule);
        bench::waitUntil([&] { return bench.editSeconds >= 0; });
        bench.editClock = nullptr;
        bench.settle();
        state.SetIterationTime(bench.editSeconds);
    }
}
BENCHMARK(BM_ScheduledReportEditorOnAnExistingSchedule)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace shelvora

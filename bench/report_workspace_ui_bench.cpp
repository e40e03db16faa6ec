// The reports workspace over the local reporting service on the large library store of
// report_bench_store.h without its loans (1M copies of 250k titles, 200k members). Goals:
//   - opening a module's workspace, until its reports are listed: <= 300 ms;
//   - from "Run" to the figures, chart and first page of "collection.summary": <= 1 s;
//   - a page change: <= 100 ms;
//   - the window answers input while an export of 100,000 rows is written: the longest the event
//     loop went without serving a 10 ms timer is reported as "longest_gap_ms" (to be well under
//     100 ms, the delay at which a click is felt as late).
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench_store.h"
#include "core/config/app_config.h"
#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/report_export_dialog.h"
#include "features/reports/presentation/report_workspace.h"
#include "report_bench_store.h"
#include "support/app_config_fakes.h"
#include "ui_bench_teardown.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// A missed goal is still measured: runs over the whole store may take far longer than their goal.
constexpr int kLongWaitMs = 600000;

struct ReportWorkspaceBench {
    bench::BenchStoreCopy scale{bench::reportPristineStore(false), bench::kReportActor};
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};
    std::shared_ptr<ReportingService> reporting = std::make_shared<SqliteReportingService>(*scale.store);
    QTemporaryDir exports;
    std::unique_ptr<ModuleReportsPage> page;

    ReportWorkspaceBench() {
        config.initialize();
        config.setSessionUser({.userId = bench::kReportActor, .email = "admin@example.org", .role = "admin"});
        scale.store->setCurrentActorContext(true, {}, std::string(bench::kReportActor), std::nullopt,
                                            std::string(bench::kReportTenant));
        page = open();
    }

    ModuleReportsPageOptions options() {
        ModuleReportsPageOptions given;
        given.services.reporting = [this] { return reporting; };
        given.services.organizationId = [] { return std::string(bench::kReportTenant); };
        given.services.hasPermission = [](std::string_view) { return true; };
        given.services.datePattern = [] { return std::string("d/m/Y"); };
        given.services.timePattern = [] { return std::string("h:i A"); };
        given.services.timezone = [] { return std::string("UTC"); };
        given.services.today = [] { return std::string("2026-03-10"); };
        given.services.chooseSavePath = [this](QWidget*, const QString&, const std::string& suggested,
                                               const std::string&) -> std::optional<std::string> {
            return exports.filePath(QString::fromStdString(suggested)).toStdString();
        };
        return given;
    }

    // A new page, shown, with its reports listed.
    std::unique_ptr<ModuleReportsPage> open() {
        auto made = std::make_unique<ModuleReportsPage>(config, "collection", options());
        made->resize(1360, 900);
        made->show();
        bench::waitUntil([&] { return made->workspace()->definitionsLoaded(); });
        return made;
    }

    ReportWorkspace& workspace() { return *page->workspace(); }

    // Runs the chosen report and waits until its answer is shown.
    bool runAndWait() {
        workspace().run();
        return bench::waitUntil([&] { return !workspace().running(); }, kLongWaitMs) && !workspace().result().empty();
    }

    static ReportWorkspaceBench& shared() {
        static ReportWorkspaceBench* bench = [] {
            auto* made = new ReportWorkspaceBench;
            bench::uiBenchTeardowns().push_back([made] { delete made; });
            return made;
        }();
        return *bench;
    }
};

void BM_ReportWorkspaceOpen(benchmark::State& state) {
    ReportWorkspaceBench& bench = ReportWorkspaceBench::shared();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto page = bench.open();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (page->workspace()->definitions().empty()) state.SkipWithError("no reports listed");
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ReportWorkspaceOpen)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReportWorkspaceRunCollectionSummary(benchmark::State& state) {
    ReportWorkspaceBench& bench = ReportWorkspaceBench::shared();
    bench.workspace().chooseReport("collection.summary");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bench.workspace().runButton()->click();
        if (!bench::waitUntil([&] { return !bench.workspace().running(); }, kLongWaitMs) ||
            bench.workspace().result().empty()) {
            state.SkipWithError(("no result: " + bench.workspace().message().toStdString()).c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (bench.workspace().tableModel()->rowCount() != 50) state.SkipWithError("first page not 50 rows");
    }
}
BENCHMARK(BM_ReportWorkspaceRunCollectionSummary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReportWorkspacePageChange(benchmark::State& state) {
    ReportWorkspaceBench& bench = ReportWorkspaceBench::shared();
    bench.workspace().chooseReport("collection.summary");
    if (!bench.runAndWait()) {
        state.SkipWithError("the report did not run");
        return;
    }
    int target = 1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bench.workspace().goToPage(target);
        const long long wanted = target + 1;
        if (!bench::waitUntil([&] {
                return !bench.workspace().running() &&
                       bench.workspace().result()["pagination"].value("page", 0LL) == wanted;
            }, kLongWaitMs)) {
            state.SkipWithError("the page did not arrive");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        target = target % 3 + 1;
    }
}
BENCHMARK(BM_ReportWorkspacePageChange)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReportWorkspaceExportOneHundredThousandRows(benchmark::State& state) {
    ReportWorkspaceBench& bench = ReportWorkspaceBench::shared();
    ReportWorkspace& workspace = bench.workspace();
    workspace.chooseReport("collection.summary");
    // Exactly one copy in ten is withdrawn: 100,000 rows at full scale.
    workspace.setFilter("copy_status", "withdrawn");
    if (!bench.runAndWait()) {
        state.SkipWithError("the report did not run");
        return;
    }
    for (auto _ : state) {
        // The export dialog is modal: it is answered from the event loop once its preview is in.
        QTimer::singleShot(0, [&] {
            ReportExportDialog* dialog = workspace.exportDialog();
            if (!dialog) return;
            dialog->setFormat("excel");
            bench::waitUntil([&] { return !dialog->previewLoading(); });
            dialog->saveButton()->click();
        });
        workspace.openExport();
        if (!workspace.exporting()) {
            state.SkipWithError("the export did not start");
            break;
        }
        bench::UiTickGaps gaps;
        bench::waitUntil([&] { return !workspace.exporting(); }, kLongWaitMs);
        gaps.stop();
        state.SetIterationTime(static_cast<double>(gaps.clock().nsecsElapsed()) / 1e9);
        state.counters["longest_gap_ms"] = static_cast<double>(gaps.longestMs());
        if (workspace.lastExportPath().isEmpty()) state.SkipWithError("no file written");
    }
    workspace.setFilter("copy_status", "");
}
BENCHMARK(BM_ReportWorkspaceExportOneHundredThousandRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace shelvora

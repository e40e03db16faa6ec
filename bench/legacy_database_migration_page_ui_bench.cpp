// The "Database Version Migration" dialog as the Database page opens it. Goals: the dialog is
// drawn within 200 ms of being asked for, and while the 100k-item previous database (20k
// borrowers, 200k issues, 20k payments) is analysed, previewed and migrated into an empty local
// library, within 3 min and 1 GB resident at most, the UI thread's event loop never goes more
// than 100 ms without turning (50 ms on a quiet machine). The work runs on workers through the
// real service, copy tool, conversion and encrypted store; the figures are the page's own work on
// the UI thread (its progress redraws and its cards). The longest busy
// figure is the UI thread's own processor time in its longest gap, which tells its work apart
// from waiting for a processor on a loaded machine. SHELVORA_BENCH_MIGRATION_ITEMS sets the item
// count (default 100,000; the other counts follow it) and SHELVORA_BENCH_MIGRATION_ISSUES the
// issue count apart (default twice the items; a 1M-item branch with 200k issues sets both).
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/store_test_support.h"
#include "features/settings/presentation/legacy_database_migration_cards.h"
#include "features/settings/presentation/legacy_database_migration_dialog.h"
#include "legacy_library_fixture.h"
#include "peak_resident.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_loop_gap_probe.h"
#include "ui_bench_wait.h"
#include "support/legacy_copy_tool_path.h"

namespace shelvora {
namespace {

namespace fs = std::filesystem;
using legacy_migration::LegacyMigrationService;
using legacy_migration::LegacyMigrationServiceOptions;

long benchItems() {
    const char* configured = std::getenv("SHELVORA_BENCH_MIGRATION_ITEMS");
    const long items = configured ? std::strtol(configured, nullptr, 10) : 100000;
    return items > 0 ? items : 100000;
}

long benchIssues() {
    const char* configured = std::getenv("SHELVORA_BENCH_MIGRATION_ISSUES");
    const long issues = configured ? std::strtol(configured, nullptr, 10) : 0;
    return issues > 0 ? issues : benchItems() * 2;
}

// The previous database, written once for every case of the run.
const fs::path& previousDatabase() {
    static testing::TemporaryDirectory folder;
    static const fs::path file = [] {
        const fs::path path = folder.path() / "library.db";
        const long items = benchItems();
        bench::writeLegacyLibrary(path, {items, items / 5, benchIssues(), items / 5});
        // The analysis recognises the program's layout by the item table's image column.
        sqlite::Connection::open(path, sqlite::Connection::OpenMode::ReadWrite)
            .execute("ALTER TABLE itemDetails ADD COLUMN itemImage TEXT");
        return path;
    }();
    return file;
}

// An administrator in local mode over a new encrypted store with one empty library, and the
// dialog's window behind it.
struct MigrationDialogBench {
    testing::TemporaryDirectory folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<QWidget> window;
    LegacyDatabaseMigrationDialog* dialog = nullptr;
    std::atomic<int> conversions{0};

    MigrationDialogBench() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Local);
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin", .permissions = {}});
        config->setActiveLibraryId(std::string("L1"));
        config->setBackupLocation((folder.path() / "backups").string());
        store = std::make_unique<SqliteDatabase>(testing::storeOptions(
            folder.path() / "store" / "s.sqlite", std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string("local-admin"));
        store->collectionItems().schema().ensureTables();
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
        });
        window = std::make_unique<QWidget>();
        window->resize(1280, 900);
        window->show();
    }
    ~MigrationDialogBench() {
        delete dialog;
        QThreadPool::globalInstance()->waitForDone();
        window.reset();
        store.reset();
    }

    LegacyDatabaseMigrationPageOptions options() {
        LegacyDatabaseMigrationPageOptions options;
        options.pickFile = [](QWidget*, const QString&, const QString&) {
            return std::optional<fs::path>(previousDatabase());
        };
        options.makeService = [this] {
            LegacyMigrationServiceOptions service;
            service.workingRoot = [this] { return folder.path() / "work"; };
            service.gateway = legacy_migration::WindowsLegacyDecryptGateway(shelvora::testing::legacyCopyToolPath());
            service.database = store.get();
            // Counted: the migration publishes the preview's rows unless something they came from changed.
            service.transform = [this, pipeline = legacy_migration::canonicalLegacyTransform(
                                           legacy_migration::LegacyCanonicalTransformer())](
                                    const legacy_migration::LegacyMigrationSession& session,
                                    const legacy_migration::LegacyTargetLookup& target,
                                    const legacy_migration::LegacyTransformRequest& request) {
                ++conversions;
                return pipeline(session, target, request);
            };
            service.mediaRoot = [this] { return folder.path() / "media"; };
            service.reportRoot = [this] { return folder.path() / "reports"; };
            return LegacyMigrationService(std::move(service));
        };
        options.confirm = [](QWidget*, const QString&, const QString&, const QString&, const QString&) { return true; };
        return options;
    }
    // Builds and shows the dialog and runs the loop until what its showing posted is handled.
    void open() {
        dialog = new LegacyDatabaseMigrationDialog(*config, options(), window.get());
        dialog->show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    LegacyDatabaseMigrationPage& page() const { return *dialog->page(); }
    // The page's failure notice, shown once work that failed came back.
    bool failed() const {
        return !page().isBusy() && page().findChild<QWidget*>(QStringLiteral("legacyMigrationFailure")) != nullptr;
    }
    QString failure() const {
        auto* notice = page().findChild<LegacyMigrationNotice*>(QStringLiteral("legacyMigrationFailure"));
        return notice ? notice->message() : QString();
    }
    void press(const char* name) const {
        if (auto* button = page().findChild<QPushButton*>(QLatin1String(name)); button && button->isEnabled()) {
            button->click();
        }
    }
};

// Only the opening is timed: setting up the store and removing it afterwards are not.
void BM_LegacyMigrationDialogOpens(benchmark::State& state) {
    for (auto _ : state) {
        MigrationDialogBench bench;
        QElapsedTimer clock;
        clock.start();
        bench.open();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!bench.dialog->isVisible()) state.SkipWithError("the dialog was not shown");
    }
}
BENCHMARK(BM_LegacyMigrationDialogOpens)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_LegacyMigrationDialogUiLoopWhileTheHundredThousandItemLibraryMigrates(benchmark::State& state) {
    // The previous database is written before anything is measured.
    previousDatabase();
    for (auto _ : state) {
        MigrationDialogBench bench;
        bench.open();
        testing::UiLoopGapProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        bench.press("legacyMigrationSelectDatabase");
        const bool previewed = bench::waitUntil(
            [&] { return bench.failed() || (bench.page().session().has_value() && !bench.page().isBusy()); }, 20 * 60 * 1000);
        probe.stop();
        const double analysisSeconds = clock.elapsed() / 1000.0;
        state.counters["longest_ui_gap_analysis_ms"] = probe.longestMs();
        state.counters["longest_ui_work_analysis_ms"] = probe.longestBusyMs();
        if (!previewed || !bench.page().preview() || !bench.page().session()->canMigrate()) {
            QString why = bench.failure().isEmpty() ? QStringLiteral("the analysis did not finish") : bench.failure();
            if (bench.page().session()) {
                for (const auto& message : bench.page().session()->messages) {
                    if (message.severity == legacy_migration::LegacyMigrationSeverity::fatal) {
                        why += QStringLiteral(": ") + QString::fromStdString(message.message);
                    }
                }
            }
            state.SkipWithError(why.toStdString().c_str());
            continue;
        }
        clock.restart();
        probe.start();
        bench.press("legacyMigrationMigrate");
        const bool migrated = bench::waitUntil(
            [&] { return bench.failed() || (!bench.page().isBusy() && bench.page().result().has_value()); }, 60 * 60 * 1000);
        probe.stop();
        state.counters["analysis_s"] = analysisSeconds;
        state.counters["migration_s"] = clock.elapsed() / 1000.0;
        state.counters["longest_ui_gap_migration_ms"] = probe.longestMs();
        state.counters["longest_ui_work_migration_ms"] = probe.longestBusyMs();
        // The whole process's high-water mark: the previous database's writing and the dialog's
        // openings before are in it too.
        state.counters["peak_rss_mib"] = bench::peakResidentMiB();
        // 1 when the migration published the preview's converted rows.
        state.counters["conversions"] = bench.conversions.load();
        if (!migrated || !bench.page().result()) {
            const QString why = bench.failure().isEmpty() ? QStringLiteral("the migration did not finish") : bench.failure();
            state.SkipWithError(why.toStdString().c_str());
        }
    }
}
BENCHMARK(BM_LegacyMigrationDialogUiLoopWhileTheHundredThousandItemLibraryMigrates)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace shelvora

// The Mode Migration page while about 100,000 records of members and collection go from this
// installation to the fake transfer cloud on loopback, through the page's real client and
// coordinator over the process's local database: the longest time the UI thread's event loop
// went without turning (a 10 ms timer), from the press of "Start" to "Migration completed".
// Goal: never more than 50 ms.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "data_transfer_seed.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/security_service.h"
#include "features/settings/presentation/data_migration_page.h"
#include "features/settings/presentation/data_migration_run_holder.h"
#include "support/app_config_fakes.h"
#include "support/fake_data_transfer_cloud.h"
#include "support/test_environment.h"
#include "support/ui_loop_gap_probe.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Cloud = testing::FakeDataTransferCloud;

const bench::transfer::Organization kLocal{"local-organization", "City Library", {"L1", "Main"}, {"L2", "North"}};

// The process's local database, seeded once.
SqliteDatabase& localStore() {
    static testing::TemporaryDirectory folder;
    static SqliteDatabase* store = [] {
        SecurityService::configureKeys({[] { return std::string("bench-page-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        SqliteDatabase::configure(
            testing::storeOptions(folder.path() / "local.sqlite", std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string("local-admin"));
        // The tables of the stores that make theirs on first use, then the records.
        opened.dataMigration().getDataMigrationHistory(kLocal.id);
        opened.withConnection([](sqlite::Connection& db) { bench::transfer::seedOrganization(db, kLocal); });
        return &opened;
    }();
    return *store;
}

struct PageBench {
    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    Cloud cloud;
    std::unique_ptr<DataMigrationPage> page;

    PageBench() {
        localStore();
        cloud.server().keepRequestBodies(false);
        cloud.seedLibraries(Cloud::kTenantId, Json::parse(R"([{"id":"cloud-main","name":"Main"},{"id":"cloud-north","name":"North"}])"));
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Local);
        config->setSessionUser({.userId = std::string("local-admin"), .name = "Rahim", .role = std::string("admin")});
        auto services = DataMigrationPageServices::forAppConfig(*config, {});
        // The page opens on the fake's address, so nothing is ever sent elsewhere.
        services.apiEndpoint = cloud.baseUrl();
        services.backupBeforeImport = [] {};
        page = std::make_unique<DataMigrationPage>(*config, std::move(services));
        page->resize(1280, 900);
        page->show();
    }
    ~PageBench() {
        bench::waitUntil([] { return !DataMigrationRunHolder::instance().isRunning(); }, 5 * 60 * 1000);
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    template <typename T = QPushButton>
    T* find(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    bool press(const char* name) {
        QPushButton* button = nullptr;
        if (!bench::waitUntil([&] {
                button = find(name);
                return button && button->isVisible() && button->isEnabled();
            })) {
            return false;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    // Up to the review: the fake's address tested, its administrator signed in, both libraries
    // mapped by name. Answers the step that failed, else none.
    const char* review() {
        auto* address = find<QLineEdit>("migration-cloud-url");
        const auto shown = [&] { return address->isVisible() && address->text().toStdString() == cloud.baseUrl(); };
        if (!address || !bench::waitUntil(shown)) return "the address was not shown";
        if (!press("migration-test-connection")) return "no connection test";
        if (!bench::waitUntil([&] { return page->connectionVerified() && !page->isBusy(); })) return "the connection failed";
        find<QLineEdit>("migration-user-id")->setText(QString::fromLatin1(Cloud::kAdminUserId));
        find<QLineEdit>("migration-password")->setText(QString::fromLatin1(Cloud::kAdminPassword));
        if (!press("migration-verify-administrator")) return "no sign-in";
        if (!bench::waitUntil([&] { return page->wizardStep() == 1 && !page->isBusy() && page->ready(); })) {
            return "the choices were not ready";
        }
        if (!press("migration-review") || !bench::waitUntil([&] { return page->wizardStep() == 2; })) return "no review";
        return nullptr;
    }
};

void BM_DataMigrationPageUiLoopWhileAHundredThousandRecordsGoToTheCloud(benchmark::State& state) {
    for (auto _ : state) {
        PageBench bench;
        if (const char* failure = bench.review()) {
            state.SkipWithError(failure);
            return;
        }
        testing::UiLoopGapProbe probe(10);
        probe.start();
        bench.press("migration-start");
        QDialog* preview = nullptr;
        bench::waitUntil([&] { return (preview = bench.page->findChild<QDialog*>("migration-preview-dialog")) != nullptr; });
        const double opening = probe.longestMs();
        if (preview) QTest::mouseClick(preview->findChild<QPushButton*>("migration-preview-confirm"), Qt::LeftButton);
        const bool done = bench::waitUntil([&] { return bench.page->notice() == "Migration completed"; }, 10 * 60 * 1000);
        probe.stop();
        if (!done) state.SkipWithError(bench.page->notice().value_or("the transfer did not finish").c_str());
        state.counters["longest_ui_gap_until_preview_ms"] = opening;
        state.counters["longest_ui_gap_ms"] = probe.longestMs();
        state.counters["longest_ui_work_ms"] = probe.longestBusyMs();
    }
}
BENCHMARK(BM_DataMigrationPageUiLoopWhileAHundredThousandRecordsGoToTheCloud)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace shelvora

// The organization settings page in local mode: opening it until the form is filled (the zone
// options for every zone included), a keystroke in a tracked field (signature, readiness,
// previews), and a search keystroke in the time zone dialog.
// Goals: open <= 300 ms; keystroke <= 5 ms; zone search keystroke <= 20 ms.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "core/config/app_config.h"
#include "features/settings/domain/organization_selection_options.h"
#include "features/settings/presentation/organization/organization_selection.h"
#include "features/settings/presentation/organization/organization_settings_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

struct OrganizationBenchPage {
    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();

    OrganizationBenchPage() {
        config.initialize();
        config.setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        OrganizationSettings record;
        record.id = "local-organization";
        record.name = "Riverside Public Library";
        record.timezone = "Asia/Dhaka";
        library->organizationSettings = record;
    }
    std::unique_ptr<OrganizationSettingsPage> open() {
        OrganizationSettingsPageOptions options;
        options.library = [this] { return library; };
        auto page = std::make_unique<OrganizationSettingsPage>(config, std::move(options));
        page->resize(1280, 860);
        page->show();
        while (page->isLoading()) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        return page;
    }
};

void BM_OpenOrganizationSettings(benchmark::State& state) {
    OrganizationBenchPage bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.open());
}
BENCHMARK(BM_OpenOrganizationSettings)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInTheName(benchmark::State& state) {
    OrganizationBenchPage bench;
    auto page = bench.open();
    page->nameInput()->setFocus();
    for (auto _ : state) QTest::keyClick(page->nameInput(), Qt::Key_A);
}
BENCHMARK(BM_KeystrokeInTheName)->Unit(benchmark::kMillisecond);

void BM_ZoneSearchKeystroke(benchmark::State& state) {
    SystemClock clock;
    OrganizationSelectionDialog dialog(timezoneSelectionOptions(clock), {"Timezone", "Search", {}, "UTC", "Close"});
    dialog.show();
    const QString texts[] = {QStringLiteral("d"), QStringLiteral("dh"), QStringLiteral("dha"), QString()};
    std::size_t next = 0;
    for (auto _ : state) dialog.search()->setText(texts[next++ % 4]);
}
BENCHMARK(BM_ZoneSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

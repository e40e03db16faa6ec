// The notification management page over an overview of 23 events x 4 channels with the rules of
// the organization and of 20 libraries: the load until the rule grid is drawn, and a keystroke in
// a 2,000-character SMS template (counter and dirty rule). Then the centre opened over the local
// store at the desk's size with 1,000,000 earlier deliveries (reminders_scale_fixture.h): from the
// page made to its first section drawn, and from a click on History to the library's first page
// of the history drawn.
// Goals: load and draw <= 150 ms; keystroke <= 5 ms; the centre open to its first section drawn
// <= 100 ms; History's first page <= 100 ms.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "core/config/app_config.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "features/settings/presentation/notifications/fake_notification_management_service.h"
#include "features/settings/presentation/notifications/notification_history_view.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_rules_section.h"
#include "features/settings/presentation/notifications/notification_template_editor.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "reminders_scale_fixture.h"
#include "ui_bench_teardown.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

using Map = nlohmann::ordered_json;

Map benchOverview() {
    const char* channels[] = {"app", "email", "sms", "whatsapp"};
    Map events = Map::array();
    Map templates = Map::array();
    Map rules = Map::array();
    for (int e = 0; e < 23; ++e) {
        const std::string key = "event_" + std::to_string(e);
        events.push_back({{"key", key}, {"label", "Event " + std::to_string(e)},
                          {"variables", {"member_name", "item_title", "due_date", "library_name"}}});
        for (const char* channel : channels) {
            const std::string id = "org:" + key + ":" + channel;
            templates.push_back({{"id", id}, {"name", key + " - " + channel}, {"event_key", key}, {"channel", channel},
                                 {"status", "active"}, {"version", 1}, {"subject", "Subject"}, {"body", "Body"}});
            rules.push_back({{"library_id", nullptr}, {"event_key", key}, {"channel", channel}, {"enabled", 1},
                             {"template_id", id}});
            for (int l = 0; l < 20; ++l) {
                rules.push_back({{"library_id", "L" + std::to_string(l)}, {"event_key", key}, {"channel", channel},
                                 {"enabled", l % 2}, {"template_id", id}});
            }
        }
    }
    return Map{{"events", events}, {"templates", templates}, {"rules", rules}};
}

struct NotificationBenchPage {
    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<testing::FakeNotificationManagementService> service =
        std::make_shared<testing::FakeNotificationManagementService>();
    std::unique_ptr<NotificationManagementPage> page;

    NotificationBenchPage() {
        config.initialize();
        config.setMode(AppMode::Cloud);
        config.setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        config.setActiveLibraryId(std::string("L7"));
        library->tenants = {Tenant{"org-1", "Riverside", std::nullopt}};
        service->overviewAnswer = benchOverview();
        NotificationManagementPageOptions options;
        options.library = [this] { return library; };
        options.notifications = [this] { return service; };
        page = std::make_unique<NotificationManagementPage>(config, std::move(options));
        page->resize(1280, 860);
        page->show();
        waitLoaded();
        page->selectSection(NotificationManagementPage::EventsAndRules);
    }
    void waitLoaded() {
        while (page->isLoading()) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
    }
};

void BM_LoadAndDrawTheRuleGrid(benchmark::State& state) {
    NotificationBenchPage bench;
    for (auto _ : state) {
        bench.page->load();
        bench.waitLoaded();
        benchmark::DoNotOptimize(bench.page->grab());
    }
    state.counters["rules"] = static_cast<double>(bench.page->rules().size());
}
BENCHMARK(BM_LoadAndDrawTheRuleGrid)->Unit(benchmark::kMillisecond);

// The local services over a copy of the kept store, signed in as an administrator of its library.
struct CentreOnTheDeskStore {
    bench::BenchStoreCopy copy{bench::remindersScaleStore(), bench::desk_scale::kActor};
    std::shared_ptr<SqliteNotificationManagementService> service =
        std::make_shared<SqliteNotificationManagementService>(*copy.store, NotificationSenderSettings{});
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};

    CentreOnTheDeskStore() {
        config.initialize();
        config.setTenantId(std::string(bench::startup::kTenant));
        config.setActiveLibraryId(std::string(bench::startup::kLibrary));
        config.setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        library->tenants = {Tenant{bench::startup::kTenant, "Start", std::nullopt}};
        // The organization's templates and rules are seeded at its first visit, never timed.
        service->overview(bench::startup::kTenant);
        copy.flushToDisk();
    }
    std::unique_ptr<NotificationManagementPage> open() {
        NotificationManagementPageOptions options;
        options.library = [this] { return library; };
        options.notifications = [this] { return service; };
        auto page = std::make_unique<NotificationManagementPage>(config, std::move(options));
        page->resize(1280, 860);
        page->show();
        return page;
    }
};

CentreOnTheDeskStore& centreOnTheDeskStore() {
    static std::unique_ptr<CentreOnTheDeskStore> store;
    if (!store) {
        store = std::make_unique<CentreOnTheDeskStore>();
        bench::uiBenchTeardowns().push_back([] { store.reset(); });
    }
    return *store;
}

// Arg 0: from the page made to its first section (Templates) drawn; arg 1: from a click on
// History to the library's first page of deliveries drawn.
void BM_CentreOpenOnTheDeskScaleStore(benchmark::State& state) {
    auto& store = centreOnTheDeskStore();
    const bool history = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NotificationManagementPage> page;
        if (history) {
            page = store.open();
            bench::waitUntil([&] { return !page->isLoading(); });
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        if (!history) page = store.open();
        if (history) page->selectSection(NotificationManagementPage::History);
        const bool shown = bench::waitUntil([&] {
            if (page->isLoading()) return false;
            if (!history) return true;
            auto* view = page->historySection();
            return view && !view->isLoading() && view->total() > 0;
        });
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        if (!shown || page->hasFailed()) state.SkipWithError("the section was not shown");
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CentreOpenOnTheDeskScaleStore)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeystrokeInALongSmsTemplate(benchmark::State& state) {
    NotificationBenchPage bench;
    Map sms = {{"id", "t-sms"}, {"name", "Long"}, {"event_key", "event_0"}, {"channel", "sms"}, {"version", 1},
               {"status", "active"}, {"body", std::string(1000, 'a') + std::string(500, 'b') + "\xC3\xA9" + std::string(499, 'c')}};
    auto* editor = NotificationTemplateEditor::open(*bench.page, sms);
    editor->messageField()->setFocus();
    editor->messageField()->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QTest::keyClick(editor->messageField(), Qt::Key_X);
    }
    editor->reject();
}
BENCHMARK(BM_KeystrokeInALongSmsTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

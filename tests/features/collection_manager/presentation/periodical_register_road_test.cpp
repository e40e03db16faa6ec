#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/background_executor.h"
#include "core/utils/checked_time.h"
#include "core/utils/clock.h"
#include "core/utils/zone_day.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "core/utils/xlsx_reader.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/data/periodical_register_repository.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_dialogs.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_page.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_table.h"
#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"
#include "features/collection_manager/presentation/periodicals_page_fixture.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "support/dashboard_route.h"
#include "support/fake_clock.h"
#include "support/app_config_fakes.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class ForgetfulThemePreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// A librarian in local mode records an arrival on the periodicals page, opens the Periodical
// Register from the dashboard and works on the issue received: finds it with its accession
// numbers, corrects its issue number and exports it.
class PeriodicalRegisterRoad : public PeriodicalsPageTest {
protected:
    void SetUp() override {
        PeriodicalsPageTest::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
        config->setLastLoginUserId("rahim@city-lib.org");
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return themePreferences; };
        makeDashboardRoute(stack, *config, options, QSize(1280, 800));
        exportFolder = std::filesystem::temp_directory_path() / ("periodical-register-road-" + std::to_string(getpid()));
        std::filesystem::create_directories(exportFolder);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
        std::filesystem::remove_all(exportFolder);
        PeriodicalsPageTest::TearDown();
    }

    CollectionRepositoryBackend storeBackend() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        return backend;
    }

    // On the periodicals page: the issue of a new daily arrives in two copies, volume 12, issue 3,
    // from the hawker; the organization numbers accessions itself.
    void recordArrivalOnPeriodicalsPage() {
        setAccessionModeAuto();
        Json item = payload("Daily Star", {"L1"}, Json::array());
        item["materialTypeKey"] = "newspaper";
        item["materialTypeName"] = "Newspaper";
        item["dataFields"]["periodical"] = Json{{"frequency", "Daily"}};
        repository->create(item);
        auto periodicals = openPage();
        ASSERT_EQ(titles(*periodicals), std::vector<std::string>{"Daily Star"});
        auto* model = qobject_cast<PeriodicalsTableModel*>(periodicals->table()->model());
        const auto& columns = model->columns();
        const int section =
            static_cast<int>(std::find(columns.begin(), columns.end(), "recordArrival") - columns.begin());
        QWidget* cell = periodicals->table()->indexWidget(model->index(0, section));
        ASSERT_NE(cell, nullptr);
        auto* receive = cell->findChild<QPushButton*>(QStringLiteral("PeriodicalRecordArrival"));
        ASSERT_NE(receive, nullptr);
        bool received = false;
        whenDialogOpens<PeriodicalReceiveDialog>(
            [](PeriodicalReceiveDialog& dialog) {
                QTest::keyClicks(dialog.field("shelfLocation"), "NEWS-1");
                dialog.field("issueDate")->setText("2024-05-10");
                dialog.field("publicationDate")->setText("2024-05-10");
                QTest::keyClicks(dialog.field("volumeNumber"), "12");
                QTest::keyClicks(dialog.field("issueNumber"), "3");
                QTest::keyClicks(dialog.field("vendor"), "Hawker");
                dialog.incrementCopyCount();
                if (!dialog.canSubmit()) {
                    ADD_FAILURE() << "Record Arrival stays disabled";
                    dialog.reject();
                    return;
                }
                QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
            },
            &received);
        QTest::mouseClick(receive, Qt::LeftButton);
        settle(*periodicals);
        ASSERT_TRUE(received);
        EXPECT_EQ(periodicals->items().rows().front().copies, 2);
    }

    // The page as the dashboard makes it, over the test store.
    std::unique_ptr<PeriodicalRegisterPage> openOnStore(const std::shared_ptr<CollectionItemRepository>& items) {
        auto registerRows = std::make_shared<PeriodicalRegisterRepository>(storeBackend());
        PeriodicalRegisterServices services;
        services.listRegister = [registerRows](const PeriodicalRegisterQuery& query) { return registerRows->list(query); };
        services.batchCopyAction = [items](const std::string& action, const std::vector<std::string>& ids,
                                           const CollectionCopyBatchOptions& batch) {
            return items->batchCopyAction(action, ids, batch);
        };
        services.loadTimeline = [items](const std::string& copyId) { return items->accessionTimeline(copyId); };
        services.activeLibraryId = [] { return std::string("L1"); };
        services.scopeKey = [] { return std::string("local|local-organization|L1"); };
        services.hasPermission = [](std::string_view) { return true; };
        services.isAdmin = [] { return true; };
        services.datePattern = [] { return std::string("d/m/Y"); };
        services.chooseSavePath = [this](QWidget*, const QString&, const std::string& suggested,
                                         const std::string&) -> std::optional<std::string> {
            suggestedName = suggested;
            return (exportFolder / "may-issues").string();
        };
        auto page = std::make_unique<PeriodicalRegisterPage>(std::move(services));
        page->resize(1280, 800);
        page->show();
        settle(*page);
        return page;
    }

    using PeriodicalsPageTest::settle;
    static void settle(PeriodicalRegisterPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.loading() && !page.refreshing() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(20);
    }

    IsolatedDataFolder folder;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    ForgetfulThemePreferences themePreferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    std::filesystem::path exportFolder;
    std::string suggestedName;
};

// The same librarian in New York at 20:30 on 18 December, when it is already the 19th in UTC.
class PeriodicalArrivalDayRoad : public PeriodicalRegisterRoad {};

}  // namespace

TEST_F(PeriodicalArrivalDayRoad, AnIssueReceivedThisEveningInNewYorkIsFoundUnderToday) {
    exec("DELETE FROM library_info");
    exec("INSERT INTO library_info (name, timezone) VALUES ('City Library', 'America/New_York')");
    FakeClock evening(*checked_time::parseIsoInstant("2026-12-19T01:30:00.000Z"));
    StoreClockScope pinned(evening);
    const CalendarDate newYorkToday = organization_calendar::organizationToday("America/New_York", evening);
    ASSERT_EQ(calendarDayText(newYorkToday), "2026-12-18");

    setAccessionModeAuto();
    Json item = payload("Evening Post", {"L1"}, Json::array());
    item["materialTypeKey"] = "newspaper";
    item["materialTypeName"] = "Newspaper";
    item["dataFields"]["periodical"] = Json{{"frequency", "Daily"}};
    repository->create(item);
    auto periodicals = std::make_unique<PeriodicalsPage>(services(), [newYorkToday] { return newYorkToday; }, std::string());
    periodicals->resize(1440, 900);
    periodicals->show();
    settle(*periodicals);
    ASSERT_EQ(titles(*periodicals), std::vector<std::string>{"Evening Post"});
    auto* receive = periodicals->findChild<QPushButton*>(QStringLiteral("PeriodicalRecordArrival"));
    ASSERT_NE(receive, nullptr);
    bool received = false;
    whenDialogOpens<PeriodicalReceiveDialog>(
        [](PeriodicalReceiveDialog& dialog) {
            EXPECT_EQ(dialog.field("issueDate")->text(), QStringLiteral("2026-12-18")) << "starts on the library's day";
            QTest::keyClicks(dialog.field("shelfLocation"), "NEWS-1");
            QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        },
        &received);
    QTest::mouseClick(receive, Qt::LeftButton);
    settle(*periodicals);
    ASSERT_TRUE(received);

    auto page = openOnStore(repository);
    ASSERT_EQ(page->rows().size(), 1u) << page->error().value_or(QString()).toStdString();
    EXPECT_EQ(page->rows()[0]["arrivalDate"], "2026-12-18");
    ASSERT_NE(page->table()->view()->item(0, 5), nullptr);
    EXPECT_EQ(page->table()->view()->item(0, 5)->text(), QStringLiteral("18/12/2026")) << "Received Date";
}

TEST_F(PeriodicalRegisterRoad, AnArrivalIsListedEditedAndExported) {
    // The dashboard's "Periodical Register" entry opens the register itself, not a placeholder.
    stack->show();
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));
    dashboard->openWorkspacePage(NavigationTarget{.page = "PeriodicalRegisterPage"}, QStringLiteral("Periodical Register"));
    auto* fromDashboard = dashboard->findChild<PeriodicalRegisterPage*>();
    ASSERT_NE(fromDashboard, nullptr);
    EXPECT_TRUE(fromDashboard->isVisible());

    recordArrivalOnPeriodicalsPage();
    if (HasFatalFailure()) return;
    auto page = openOnStore(repository);
    ASSERT_EQ(page->rows().size(), 1u) << page->error().value_or(QString()).toStdString();
    const Json issue = page->rows()[0];
    EXPECT_EQ(issue["title"], "Daily Star");
    EXPECT_EQ(issue["copyCount"], 2);
    EXPECT_EQ(issue["volumeNumber"], "12");
    EXPECT_EQ(issue["issueNumber"], "3");
    // Both copies were numbered on arrival.
    ASSERT_EQ(issue["accessionNumbers"].size(), 2u);
    const std::string firstAccession = issue["accessionNumber"].get<std::string>();
    EXPECT_FALSE(firstAccession.empty());
    auto* accessions = page->table()->cell(0, 7)->findChild<PeriodicalRegisterAccessionsCell*>();
    ASSERT_NE(accessions, nullptr);
    EXPECT_EQ(accessions->firstText(), QString::fromStdString(firstAccession));
    EXPECT_EQ(accessions->moreText(), QStringLiteral("+1"));

    // "Edit copy details" from the row's action menu: the issue number becomes 4 on both copies.
    auto* menu = TableActionMenu::fromWidget(page->table()->cell(0, page->table()->view()->columnCount() - 1));
    ASSERT_NE(menu, nullptr);
    std::function<void()> edit;
    for (const auto& item : presentTableActions(menu->items())) {
        if (item.label == QStringLiteral("Edit copy details")) edit = item.onSelected;
    }
    ASSERT_TRUE(edit);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<PeriodicalRegisterEditDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QLineEdit* number = dialog->field("issueNumber");
        number->selectAll();
        QTest::keyClicks(number, "4");
        ASSERT_TRUE(dialog->updateButton()->isEnabled());
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    });
    edit();
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("Periodicals refreshed."));
    settle(*page);
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows()[0]["issueNumber"], "4");
    // The vendor each copy holds stayed its own.
    EXPECT_EQ(page->rows()[0]["vendor"], "Hawker");

    // The row, ticked, exported from the selection bar as Excel.
    page->table()->rowTick(0)->click();
    QTest::mouseClick(page->selectionButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(suggestedName, "periodical-register.xlsx");
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("Periodical Register export is ready."));
    std::ifstream xlsx(exportFolder / "may-issues.xlsx", std::ios::binary);
    ASSERT_TRUE(xlsx);
    const std::string bytes((std::istreambuf_iterator<char>(xlsx)), std::istreambuf_iterator<char>());
    XlsxReader reader(bytes);
    const auto sheet = reader.sheetRows("xl/worksheets/sheet2.xml");
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[1][0], "Daily Star");
    EXPECT_EQ(sheet[1][1], "12 / 4");
    EXPECT_EQ(sheet[1][6], issue["accessionNumbers"][0].get<std::string>() + " | " +
                               issue["accessionNumbers"][1].get<std::string>());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class VisitorRoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// The clock of the store and of the pages: the desk's card-scan repeat rule is timed, so the road
// moves time itself. It starts two minutes before midnight (UTC, the organization's zone), so the
// closing-time road runs into the next day and the desk, the register and the store must agree on
// the day whatever the time the road is run at.
std::shared_ptr<FakeClock> visitorRoadClock() {
    using namespace std::chrono;
    static auto clock = std::make_shared<FakeClock>(sys_days(year(2026) / 3 / 10) + hours(23) + minutes(58));
    return clock;
}

// The dashboard's pages reach the process-wide local store, which can be set up once per process.
SqliteDatabase& visitorRoadStore() {
    static TemporaryDirectory folder;
    static SqliteDatabase* store = [] {
        // A copy of the store every migration and the catalogue step have made (under the system
        // clock, as the other roads' stores): init() and the catalogue step below adopt it.
        seedMigratedStore(folder.path() / "road.sqlite", kKeyA, nullptr, StorePreparation::catalogue);
        SqliteDatabaseOptions options = storeOptions(folder.path() / "road.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
        options.clock = visitorRoadClock();
        SqliteDatabase::configure(options);
        SqliteDatabase& opened = SqliteDatabase::instance();
        opened.init();
        opened.setCurrentActorContext(true, {}, std::string("local-admin"));
        // The register lists the in-house items of each visit with their copies.
        opened.collectionItems().schema().ensureTables();
        opened.withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) "
                       "VALUES ('L1', 'local-organization', 'Main', 1, '2026-01-01T00:00:00Z')");
            db.execute("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, "
                       "full_name, library_card_number, status, created_at, updated_at) VALUES ('m-1', "
                       "'local-organization', 'user-m-1', 'type-1', 'plan-1', 'Rahim Uddin', 'LIB-0042', 'active', "
                       "'x', 'x')");
            db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
                       "VALUES ('m-1-L1', 'local-organization', 'm-1', 'L1')");
        });
        return &opened;
    }();
    return *store;
}

// A librarian at the visitor desk in local mode: a member's card is scanned in, scanned again two
// seconds later on the way out, and a guest is entered; the day's figures follow.
class VisitorDeskRoad : public ::testing::Test {
protected:
    void SetUp() override {
        store = &visitorRoadStore();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "desk@city-lib.org", .role = "admin"});
        config->setLastLoginUserId("desk@city-lib.org");
        config->setTenantId(std::string("local-organization"));
        config->setActiveLibraryId(std::string("L1"));
        Library main;
        main.id = "L1";
        main.name = "Main";
        main.createdAt = "2026-01-01";
        library->libraries = {main};
        library->dna.status = "completed";
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        // The local visitor service over the road's store, as local mode builds it.
        auto visitors = std::make_shared<SqliteVisitorService>(*store, [] { return std::string("UTC"); });
        options.visitors = [visitors] { return visitors; };
        options.clock = visitorRoadClock();
        dashboard = showDashboardRoute(stack, *config, options, QSize(1280, 800));
        ASSERT_NE(dashboard, nullptr);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }
    static void settle(VisitorManagerPage& page) {
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        })) << page.errorText().value_or("").toStdString();
    }
    static void scan(VisitorManagerPage& page, const QString& card) {
        QTest::keyClicks(page.scanField(), card);
        QTest::keyClick(page.scanField(), Qt::Key_Return);
        settle(page);
    }
    VisitorManagerPage* openView(const char* view) {
        dashboard->openWorkspacePage(NavigationTarget{.page = "VisitorManagerPage", .view = view, .sections = {}},
                                     QStringLiteral("Visitor Desk"));
        auto* page = qobject_cast<VisitorManagerPage*>(dashboard->currentPage());
        if (page) settle(*page);
        return page;
    }
    static std::string field(const Json& visit, const char* key) {
        return visitor_desk::textForm(visitor_desk::valueAt(visit, key));
    }
    static std::optional<Json> visitOf(const VisitorManagerPage& page, const std::string& name) {
        for (const Json& visit : page.visits()) {
            if (field(visit, "member_name") == name) return visit;
        }
        return std::nullopt;
    }
    int count(const std::string& sql) {
        return store->withConnection([&](sqlite::Connection& db) {
            const auto row = db.queryOne(sql, {});
            return row ? row->begin()->get<int>() : -1;
        });
    }

    SqliteDatabase* store = nullptr;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    VisitorRoadPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
};

}  // namespace

TEST_F(VisitorDeskRoad, AMemberComesAndGoesByCardAndAGuestIsEntered) {
    dashboard->openWorkspacePage(NavigationTarget{.page = "VisitorManagerPage", .view = "desk", .sections = {}},
                                 QStringLiteral("Visitor Desk"));
    auto* page = qobject_cast<VisitorManagerPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle(*page);
    EXPECT_FALSE(page->errorText()) << page->errorText()->toStdString();
    EXPECT_EQ(page->figureValue(0)->text(), "0");
    ASSERT_TRUE(page->scanField()->isEnabled());

    // The card reader types the card number and Enter.
    scan(*page, QStringLiteral("LIB-0042"));
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Rahim Uddin.") << page->errorText().value_or("").toStdString();
    EXPECT_TRUE(page->scanField()->text().isEmpty());
    EXPECT_EQ(page->figureValue(1)->text(), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM visitor_visits WHERE member_id = 'm-1' AND entry_method = 'card_scan' "
                    "AND exited_at IS NULL"),
              1);

    // Two seconds later the same card on the way out.
    visitorRoadClock()->advance(std::chrono::seconds(2));
    scan(*page, QStringLiteral("LIB-0042"));
    EXPECT_EQ(page->messageText().value_or(""), "Exit recorded for Rahim Uddin.") << page->errorText().value_or("").toStdString();
    EXPECT_EQ(page->figureValue(1)->text(), "0");

    // A guest from the header's "Guest entry", filled in the real dialog.
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<GuestEntryDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered) return;
        answered = true;
        EXPECT_FALSE(dialog->recordButton()->isEnabled());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("  Ayesha Siddiqua "));
        ASSERT_TRUE(dialog->recordButton()->isEnabled());
        dialog->recordButton()->click();
    });
    answer.start(20);
    ASSERT_TRUE(page->guestButton()->isVisible());
    page->guestButton()->click();
    answer.stop();
    ASSERT_TRUE(answered);
    settle(*page);
    EXPECT_EQ(page->messageText().value_or(""), "Entry recorded for Ayesha Siddiqua.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM visitor_visits WHERE visitor_type = 'guest' AND guest_name = 'Ayesha Siddiqua' "
                    "AND purpose = 'reading' AND exited_at IS NULL"),
              1);

    // Today 2, Inside 1, Members 1, Guests 1.
    EXPECT_EQ(page->figureValue(0)->text(), "2");
    EXPECT_EQ(page->figureValue(1)->text(), "1");
    EXPECT_EQ(page->figureValue(2)->text(), "1");
    EXPECT_EQ(page->figureValue(3)->text(), "1");
    EXPECT_FALSE(page->errorText());
}

// At closing time: two members are scanned in, one leaves by the quick "Exit", the other with
// "Exit all" and its code; the day's history shows both, and a supervisor corrects one exit time.
TEST_F(VisitorDeskRoad, ClosingTimeEmptiesTheRoomAndTheHistoryKeepsTheCorrection) {
    store->withConnection([](sqlite::Connection& db) {
        db.execute("INSERT OR IGNORE INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, "
                   "full_name, library_card_number, status, created_at, updated_at) VALUES ('m-2', "
                   "'local-organization', 'user-m-2', 'type-1', 'plan-1', 'Karim Mia', 'LIB-0077', 'active', 'x', 'x')");
        db.execute("INSERT OR IGNORE INTO member_libraries (id, tenant_id, member_id, library_id) "
                   "VALUES ('m-2-L1', 'local-organization', 'm-2', 'L1')");
    });
    visitorRoadClock()->advance(std::chrono::minutes(5));
    auto* desk = openView("desk");
    ASSERT_NE(desk, nullptr);
    scan(*desk, QStringLiteral("LIB-0042"));
    EXPECT_EQ(desk->messageText().value_or(""), "Entry recorded for Rahim Uddin.");
    visitorRoadClock()->advance(std::chrono::seconds(30));
    scan(*desk, QStringLiteral("LIB-0077"));
    EXPECT_EQ(desk->messageText().value_or(""), "Entry recorded for Karim Mia.");

    auto* inside = openView("inside");
    ASSERT_NE(inside, nullptr);
    const auto rahim = visitOf(*inside, "Rahim Uddin");
    ASSERT_TRUE(rahim && visitOf(*inside, "Karim Mia"));
    auto* quick = inside->findChild<QPushButton*>(QStringLiteral("visitor-quick-exit-%1").arg(QString::fromStdString(field(*rahim, "id"))));
    ASSERT_NE(quick, nullptr);
    visitorRoadClock()->advance(std::chrono::minutes(1));
    quick->click();
    settle(*inside);
    EXPECT_EQ(inside->messageText().value_or(""), "Exit recorded for Rahim Uddin.");
    EXPECT_FALSE(visitOf(*inside, "Rahim Uddin"));

    DialogAnswers answers;
    answers.then([](QWidget* modal) {
        auto* dialog = qobject_cast<VisitorExitAllDialog*>(modal);
        if (!dialog) return false;
        const QString message = dialog->findChild<QLabel*>("visitor-exit-all-message")->text();
        const QString code = QRegularExpression(QStringLiteral("\\b(\\d{4})\\b")).match(message).captured(1);
        QTest::keyClicks(dialog->codeField(), QStringLiteral("12"));
        QTest::keyClick(dialog->codeField(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "a wrong code does nothing";
        dialog->codeField()->clear();
        QTest::keyClicks(dialog->codeField(), QStringLiteral(" ") + code + QStringLiteral(" "));
        QTest::keyClick(dialog->codeField(), Qt::Key_Return);
        return true;
    });
    ASSERT_TRUE(inside->exitAllButton()->isEnabled());
    inside->exitAllButton()->click();
    ASSERT_TRUE(answers.done());
    settle(*inside);
    EXPECT_TRUE(inside->messageText().value_or("").startsWith("Exit recorded for ")) << inside->messageText().value_or("").toStdString();
    EXPECT_TRUE(inside->visits().empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM visitor_visits WHERE exited_at IS NULL AND deleted_at IS NULL"), 0);

    auto* history = openView("history");
    ASSERT_NE(history, nullptr);
    history->presetChip("today")->click();
    settle(*history);
    const auto karim = visitOf(*history, "Karim Mia");
    ASSERT_TRUE(karim && visitOf(*history, "Rahim Uddin"));
    EXPECT_EQ(field(*karim, "status"), "completed");
    EXPECT_EQ(field(*visitOf(*history, "Rahim Uddin"), "status"), "completed");

    // The supervisor sets Karim's exit to 23:59 of his day through the real pickers.
    const std::string karimId = field(*karim, "id");
    answers.then([](QWidget* modal) {
        auto* dialog = qobject_cast<VisitorCorrectionDialog*>(modal);
        if (!dialog) return false;
        QTimer::singleShot(0, dialog->exitButton(), &QPushButton::click);
        return true;
    });
    answers.then([](QWidget* modal) {
        if (modal->objectName() != "visitor-date-picker") return false;
        static_cast<QDialog*>(modal)->accept();
        return true;
    });
    answers.then([](QWidget* modal) {
        if (modal->objectName() != "visitor-time-picker") return false;
        modal->findChild<QTimeEdit*>()->setTime(QTime(23, 59));
        static_cast<QDialog*>(modal)->accept();
        return true;
    });
    answers.then([](QWidget* modal) {
        auto* dialog = qobject_cast<VisitorCorrectionDialog*>(modal);
        if (!dialog) return false;
        QTest::keyClicks(dialog->reasonField(), QStringLiteral("Left at closing"));
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        return true;
    });
    const auto items = history->rowMenuItems(*karim);
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[1]->label, "Correct record");
    items[1]->onSelected();
    ASSERT_TRUE(answers.done());
    settle(*history);
    EXPECT_EQ(history->messageText().value_or(""), "Visitor record corrected.") << history->errorText().value_or("").toStdString();
    const auto after = visitOf(*history, "Karim Mia");
    ASSERT_TRUE(after);
    EXPECT_NE(field(*after, "exited_at").find("T23:59:00"), std::string::npos) << after->dump();
    int row = -1;
    for (std::size_t i = 0; i < history->visits().size(); ++i) {
        if (field(history->visits()[i], "id") == karimId) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    EXPECT_TRUE(history->tableModel()->item(row, 4)->text().endsWith("11:59 PM")) << history->tableModel()->item(row, 4)->text().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM visitor_visit_audits WHERE action = 'correct' AND visit_id = '" + karimId + "'"), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

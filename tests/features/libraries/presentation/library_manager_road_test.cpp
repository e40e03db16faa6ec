#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/table_action_menu.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/navigation_sidebar.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "features/dashboard/presentation/shell_header.h"
#include "features/libraries/presentation/library_form_dialog.h"
#include "features/libraries/presentation/library_manager_page.h"
#include "features/libraries/presentation/library_manager_parts.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"
#include "support/dashboard_route.h"
#include "support/app_config_fakes.h"
#include "support/stub_auth_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class RoadPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

// A librarian's road over the real local store: from the dashboard's sidebar the library manager
// shows the main library the store makes for a new organization; a branch is added with its
// Monday hours and a closure, then given a banner; back on the dashboard the library selector
// lists it; the branch is deleted again.
class LibraryManagerRoad : public testing::StaffStoreTest {
protected:
    void SetUp() override {
        exec("INSERT INTO library_info (name) VALUES ('Riverside')");
        exec("INSERT INTO users (uuid, name, email, role) VALUES ('admin-uuid', 'Amina', 'admin@example.org', 'admin')");
        library->saveLibraryDna("local-organization", nlohmann::ordered_json::object(), 0, "skipped");
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "admin-uuid", .name = "Amina", .email = "admin@example.org", .role = "admin"});
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        options.inbox = [] {
            DashboardInboxPort port;
            port.loadItems = [](const std::string&) { return std::vector<DashboardNotificationItem>{}; };
            port.loadLastSeen = [](const std::string&) { return std::optional<SystemTime>(); };
            port.markSeen = [](const std::string&, SystemTime) {};
            return port;
        };
        testing::makeDashboardRoute(stack, *config, options, QSize(1360, 860));
    }
    void TearDown() override {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }
    NavigationSidebarRow* sidebarRow(const QString& label) {
        for (auto* row : dashboard->navigation()->findChildren<NavigationSidebarRow*>()) {
            if (row->look().label == label) return row;
        }
        return nullptr;
    }
    LibraryManagerPage* openManager() {
        if (!sidebarRow(QStringLiteral("Library Manager"))) sidebarRow(QStringLiteral("Settings"))->click();
        EXPECT_TRUE(processEventsUntil([&] { return sidebarRow(QStringLiteral("Library Manager")) != nullptr; }));
        sidebarRow(QStringLiteral("Library Manager"))->click();
        auto* page = qobject_cast<LibraryManagerPage*>(dashboard->currentPage());
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading() && page->workspaceHeader()->isContextLoaded(); }));
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading() && !page->isRefreshing(); }));
        return page;
    }
    int rowOf(LibraryManagerPage* page, const std::string& name) {
        const auto& listed = page->libraries();
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const Library& l) { return l.name == name; });
        return found == listed.end() ? -1 : static_cast<int>(found - listed.begin());
    }
    // Runs the row menu's entry called `label`.
    void choose(LibraryManagerPage* page, int row, const QString& label) {
        TableActionMenu* menu = TableActionMenu::fromWidget(page->cellWidget(row, 5));
        ASSERT_NE(menu, nullptr);
        for (const auto& item : menu->items()) {
            if (item && item->label == label) {
                ASSERT_TRUE(item->enabled);
                item->onSelected();
                return;
            }
        }
        FAIL() << "no entry " << label.toStdString();
    }
    // Lets `fill` work in the form `open` shows, saves it and waits for it to close.
    void inForm(const std::function<void()>& open, const std::function<void(LibraryFormDialog&)>& fill) {
        bool drove = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<LibraryFormDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            fill(*form);
            ASSERT_TRUE(form->saveButton()->isEnabled());
            form->saveButton()->click();
            drove = true;
            QPointer<LibraryFormDialog> guard(form);
            QTimer::singleShot(30000, [guard] {
                if (guard) guard->reject();
            });
        });
        open();
        ASSERT_TRUE(drove);
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::shared_ptr<testing::StubAuthService> auth = std::make_shared<testing::StubAuthService>();
    RoadPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    DashboardScreen* dashboard = nullptr;
    testing::TemporaryDirectory pictures;
};

TEST_F(LibraryManagerRoad, ABranchIsAddedGivenABannerListedByTheDashboardAndDeleted) {
    stack->show();
    dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));

    LibraryManagerPage* page = openManager();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->libraries().size(), 1u) << page->error().toStdString() << " tenant=" << page->tenantId().value_or("?");
    EXPECT_TRUE(page->libraries()[0].isMain);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("1"));

    // "Add Library": Monday 10:00 to 18:00 and one closure.
    inForm([&] { page->addButton()->click(); },
           [](LibraryFormDialog& form) {
               form.nameField()->setText(QStringLiteral("East Branch"));
               form.daySwitch("monday")->setChecked(true);
               form.opensField("monday")->setText(QStringLiteral("10:00"));
               form.closesField("monday")->setText(QStringLiteral("18:00"));
               form.addClosureButton()->click();
               form.closureDateField(0)->setText(QStringLiteral("2025-12-16"));
               form.closureReasonField(0)->setText(QStringLiteral("Victory Day"));
           });
    ASSERT_TRUE(processEventsUntil([&] { return rowOf(page, "East Branch") >= 0; }));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Library created successfully."));
    const Library added = page->libraries()[rowOf(page, "East Branch")];
    EXPECT_EQ(added.weeklyHours["monday"]["opens"], "10:00");
    EXPECT_EQ(added.weeklyHours["sunday"]["closed"], true);
    ASSERT_EQ(added.temporaryClosures.size(), 1u);
    EXPECT_EQ(added.temporaryClosures[0]["reason"], "Victory Day");

    // "Edit": a banner picked in the file dialog.
    const auto picture = pictures.path() / "banner.png";
    QImage banner(300, 100, QImage::Format_RGB32);
    banner.fill(QColor(0x14, 0xB8, 0xA6));
    ASSERT_TRUE(banner.save(QString::fromStdString(picture.string())));
    QTimer answer;
    bool chose = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Answered again on every tick while it stays open: on a busy machine the dialog may
            // still be reading the folder and clear the chosen name before the accept arrives.
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                chose = true;
                dialog->selectFile(QString::fromStdString(picture.string()));
                // The full path typed as the name: the dialog may put its suggested name back while it
                // still lists the folder, and takes a typed path as it stands.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QString::fromStdString(picture.string()));
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    answer.start(20);
    inForm([&] { choose(page, rowOf(page, "East Branch"), QStringLiteral("Edit")); },
           [&](LibraryFormDialog& form) {
               form.chooseImageButton()->click();
               ASSERT_TRUE(chose);
               EXPECT_EQ(form.state().image(), picture.string());
               EXPECT_TRUE(form.errorText().isEmpty());
           });
    answer.stop();
    ASSERT_TRUE(processEventsUntil([&] { return page->statusCard()->text() == QStringLiteral("Library updated successfully."); }));
    const Library edited = page->libraries()[rowOf(page, "East Branch")];
    ASSERT_TRUE(edited.imageUrl.has_value());
    EXPECT_TRUE(std::filesystem::exists(*edited.imageUrl));
    EXPECT_NE(*edited.imageUrl, picture.string());

    // Back on the dashboard the selector lists the branch.
    page->workspaceHeader()->normalHeader()->backButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return qobject_cast<LibraryManagerPage*>(dashboard->currentPage()) == nullptr; }));
    const auto listed = [&](const std::vector<Library>& libraries) {
        return std::any_of(libraries.begin(), libraries.end(), [](const Library& l) { return l.name == "East Branch"; });
    };
    EXPECT_TRUE(listed(dashboard->libraries()));
    EXPECT_TRUE(listed(dashboard->header()->state().libraries));

    // Deleting it again.
    page = openManager();
    ASSERT_NE(page, nullptr);
    QTimer::singleShot(0, [] {
        auto* question = qobject_cast<DeleteLibraryDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        question->deleteButton()->click();
    });
    choose(page, rowOf(page, "East Branch"), QStringLiteral("Delete"));
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && rowOf(page, "East Branch") < 0; }));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Library deleted successfully."));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(count("libraries"), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

#include "core/config/app_config.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/services/interfaces/navigation_count_service.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/print_labels_generate_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/library_profile_wizard_dialog.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/staff_roles/presentation/staff_roles_page.h"
#include "features/dashboard/presentation/navigation_hub_page.h"
#include "features/dashboard/presentation/navigation_sidebar.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "features/dashboard/presentation/quick_menu_editor_dialog.h"
#include "features/dashboard/presentation/workspace_placeholder_page.h"
#include "features/migration_remap/presentation/migration_remap_page.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/dashboard/presentation/scan_desk_header.h"
#include "features/dashboard/presentation/shell_header.h"
#include "features/settings/presentation/software_update_page.h"
#include "features/staff_accounts/presentation/staff_accounts_page.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;

// A user preference store that keeps nothing (the theme controls read it).
class ForgetfulPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

Library dashboardLibrary(std::string id, std::string name, std::string createdAt) {
    Library library;
    library.id = std::move(id);
    library.name = std::move(name);
    library.createdAt = std::move(createdAt);
    return library;
}

class DashboardScreenTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setLastLoginUserId("rahim@city-lib.org");
        library->tenants = {{"t1", "City Library", std::nullopt}};
        library->libraries = {dashboardLibrary("b2", "Branch", "2024-02-01"), dashboardLibrary("b1", "Central", "2024-01-01")};
        library->dna.status = "completed";
        options.window.setToNormal = [this](const QString& title, bool maximize, std::optional<QSize>) {
            windowCalls.push_back(title.toStdString() + (maximize ? " maximized" : ""));
        };
        options.library = [this] { return library; };
        options.auth = [this] { return auth; };
        options.session = [] { return std::shared_ptr<CloudSessionService>(); };
        options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
        options.clearActor = [this] { actorCleared = true; };
        options.inbox = [this] {
            DashboardInboxPort port;
            port.loadItems = [this](const std::string&) {
                ++inboxLoads;
                if (failInbox) throw std::runtime_error("offline");
                return inboxItems;
            };
            port.loadLastSeen = [this](const std::string&) { return lastSeen; };
            port.markSeen = [this](const std::string&, SystemTime seen) { markedSeen.push_back(seen); };
            return port;
        };
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::login), [] {
            auto* login = new QLabel(QStringLiteral("login"));
            login->setObjectName(QStringLiteral("loginScreen"));
            return login;
        });
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard),
                        [this]() -> QWidget* { return new DashboardScreen(*config, options); });
        stack->resize(1280, 800);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    void signIn(const char* role, std::vector<std::string> permissions = {}) {
        config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org",
                                .designation = "Head Librarian", .role = std::string(role),
                                .permissions = std::move(permissions)});
    }
    DashboardScreen* open() {
        stack->show();
        auto* dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
        EXPECT_TRUE(processEventsUntil([&] { return dashboard->organizationContextSettled(); }));
        return dashboard;
    }
    QString headerText(DashboardScreen* dashboard, const char* name) {
        auto* label = dashboard->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    IsolatedDataFolder _folder;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    ForgetfulPreferences preferences;
    DashboardScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    std::vector<std::string> windowCalls;
    bool actorCleared = false;
    std::vector<DashboardNotificationItem> inboxItems;
    std::optional<SystemTime> lastSeen;
    std::vector<SystemTime> markedSeen;
    std::atomic<int> inboxLoads{0};
    bool failInbox = false;
};

TEST_F(DashboardScreenTest, OpensMaximizedWithTheOrganizationOverItsFirstLibrary) {
    signIn("admin");
    auto* dashboard = open();
    EXPECT_EQ(windowCalls, std::vector<std::string>{"Brevant Shelvora - Easy Library Management software maximized"});
    ASSERT_TRUE(dashboard->organizationContextLoaded());
    EXPECT_EQ(headerText(dashboard, "header-tenant-name"), QStringLiteral("City Library"));
    // The first library in the service's order became active; the selector lists them by creation.
    EXPECT_EQ(config->tenantId(), "t1");
    EXPECT_EQ(config->activeLibraryId(), "b2");
    EXPECT_TRUE(processEventsUntil([&] { return headerText(dashboard, "header-library-name") == QStringLiteral("BRANCH"); }));
    ShellHeader* header = dashboard->header();
    EXPECT_TRUE(header->librarySelector()->isEnabled());
    header->fillLibraryMenu();
    ASSERT_EQ(header->libraryMenu()->actions().size(), 2);
    EXPECT_EQ(header->libraryMenu()->actions()[0]->data().toString(), QStringLiteral("b1"));
    EXPECT_EQ(dashboard->libraryProfileWizard(), nullptr);  // the profile was completed
    EXPECT_TRUE(dashboard->sidebarPanel()->isVisible());
}

TEST_F(DashboardScreenTest, BeforeTheLoadThePlaceholdersShowAndTheSelectorIsDisabled) {
    signIn("admin");
    library->failTenants = true;
    auto* dashboard = open();
    EXPECT_FALSE(dashboard->organizationContextLoaded());
    EXPECT_EQ(headerText(dashboard, "header-tenant-name"), QStringLiteral("Your Organization"));
    EXPECT_EQ(headerText(dashboard, "header-library-name"), QStringLiteral("MAIN LIBRARY"));
    EXPECT_FALSE(dashboard->header()->librarySelector()->isEnabled());
}

TEST_F(DashboardScreenTest, AnAdministratorAnswersTheLibraryProfileAndAStaffMemberNeverSeesIt) {
    library->dna.status = "in_progress";
    library->dna.currentStep = 7;
    signIn("librarian", {"members.view"});
    auto* staff = open();
    processEventsFor(50);
    EXPECT_EQ(staff->libraryProfileWizard(), nullptr);

    signIn("admin");
    auto* dashboard = open();
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->libraryProfileWizard() != nullptr; }));
    auto* wizard = dashboard->libraryProfileWizard();
    EXPECT_EQ(wizard->state().step(), 4);  // a stored step of 7 opens the last question
    wizard->reject();
    EXPECT_TRUE(wizard->isVisible());  // neither Escape nor a tap outside closes it

    library->failSave = true;
    wizard->chooseAnswer("true");
    wizard->pressContinue();
    ASSERT_TRUE(processEventsUntil([&] { return !wizard->state().isSaving(); }));
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->state().step(), 4);
    auto* snack = SnackBar::current(wizard);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Unable to save the library setup. Try again."));

    library->failSave = false;
    QPointer<LibraryProfileWizardDialog> closing(wizard);
    wizard->pressSkip();
    ASSERT_TRUE(processEventsUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_FALSE(library->dnaSaves.empty());
    EXPECT_EQ(library->dnaSaves.back().status, "skipped");
    EXPECT_EQ(library->dnaSaves.back().step, 5);
    EXPECT_EQ(library->dnaSaves.back().tenantId, "t1");
}

TEST_F(DashboardScreenTest, TheInboxCountsUnreadItemsAndOpeningItMarksTheNewestSeen) {
    signIn("admin");
    const SystemTime noon = SystemTime{} + 24h * 20000;
    lastSeen = noon;
    inboxItems = {{"a", "Due soon", "Book due tomorrow", "Ayesha", noon + 2min},
                  {"b", "", "", "", noon + 1min},
                  {"c", "Old", "", "Karim", noon}};
    auto* dashboard = open();
    ShellHeader* header = dashboard->header();
    ASSERT_TRUE(processEventsUntil([&] { return header->badge()->isVisible(); }));
    EXPECT_EQ(header->badge()->text(), QStringLiteral("2"));
    EXPECT_EQ(header->badge()->accessibleName(), QStringLiteral("2 unread notifications"));
    header->fillInboxMenu();
    EXPECT_EQ(header->inboxMenu()->findChildren<QWidget*>(QStringLiteral("inbox-item")).size(), 3);

    dashboard->openNotificationInbox();
    ASSERT_TRUE(processEventsUntil([&] { return !header->badge()->isVisible(); }));
    EXPECT_EQ(markedSeen, std::vector<SystemTime>{noon + 2min});
}

TEST_F(DashboardScreenTest, WithoutTheHistoryPermissionTheBellHasNoBadgeAndNothingLoads) {
    signIn("librarian", {"menu.dashboard.view", "notifications.view"});
    inboxItems = {{"a", "Due soon", "", "Ayesha", std::nullopt}};
    auto* dashboard = open();
    processEventsFor(50);
    EXPECT_FALSE(dashboard->header()->badge()->isVisible());
    EXPECT_EQ(inboxLoads.load(), 0);
    dashboard->header()->fillInboxMenu();
    EXPECT_NE(dashboard->header()->inboxMenu()->findChild<QLabel*>(QStringLiteral("inbox-empty")), nullptr);
}

TEST_F(DashboardScreenTest, AFailedLoadWithNoItemsOffersRetry) {
    signIn("admin");
    failInbox = true;
    auto* dashboard = open();
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->inbox().hasError(); }));
    dashboard->header()->fillInboxMenu();
    QAction* retry = nullptr;
    for (QAction* action : dashboard->header()->inboxMenu()->actions()) {
        if (action->objectName() == QStringLiteral("inbox-retry")) retry = action;
    }
    ASSERT_NE(retry, nullptr);
    failInbox = false;
    inboxItems = {{"a", "Due soon", "", "Ayesha", std::nullopt}};
    retry->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return !dashboard->inbox().items().empty(); }));
    EXPECT_FALSE(dashboard->inbox().hasError());
}

TEST_F(DashboardScreenTest, EditProfileOpensTheProfilePageAndLogoutReturnsToLogin) {
    signIn("admin");
    auto* dashboard = open();
    ShellHeader* header = dashboard->header();
    header->fillProfileMenu();
    EXPECT_EQ(header->profileButton()->toolTip(), QStringLiteral("Profile, role: Admin"));
    QAction* edit = nullptr;
    QAction* logout = nullptr;
    for (QAction* action : header->profileMenu()->actions()) {
        if (action->data() == QStringLiteral("profile")) edit = action;
        if (action->data() == QStringLiteral("logout")) logout = action;
    }
    ASSERT_TRUE(edit && logout);
    edit->trigger();
    EXPECT_EQ(dashboard->currentPage()->objectName(), QStringLiteral("profileEditPage"));
    auto* back = dashboard->currentPage()->findChild<QAbstractButton*>(QStringLiteral("profile-back"));
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_EQ(dashboard->currentPage()->objectName(), QStringLiteral("dashboard-shell"));

    logout->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("loginScreen"); }));
    EXPECT_TRUE(actorCleared);
    const auto calls = auth->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "logout"), calls.end());
}

TEST_F(DashboardScreenTest, AStaffMenuShowsTheirOwnEmptyFieldsAndTheRoleInsteadOfTheAdministrators) {
    config->updateRegistration({.name = "Admin Name", .designation = "Head", .email = "admin@lib.org"});
    config->setSessionUser({.userId = "7", .name = "Nadia Islam", .role = std::string("staff"),
                            .permissions = std::vector<std::string>{"menu.dashboard.view"}});
    auto* dashboard = open();
    ShellHeader* header = dashboard->header();
    header->fillProfileMenu();
    auto* summary = header->profileMenu()->findChild<QWidget*>(QStringLiteral("profile-summary"));
    ASSERT_NE(summary, nullptr);
    QStringList texts;
    for (auto* label : summary->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nadia Islam")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Staff")));  // no designation: the role
    EXPECT_FALSE(texts.join(QStringLiteral("|")).contains(QStringLiteral("Head")));
    EXPECT_FALSE(texts.join(QStringLiteral("|")).contains(QStringLiteral("Admin Name")));
}

TEST_F(DashboardScreenTest, ANarrowWindowUsesTheDrawerAndShowsOnlyTheAvatar) {
    signIn("admin");
    stack->resize(1000, 700);
    auto* dashboard = open();
    processEventsFor(20);
    // The selector takes the row's free width, so the names are read whole.
    auto* selector = dashboard->header()->findChild<QToolButton*>(QStringLiteral("dashboard-library-selector-trigger"));
    ASSERT_NE(selector, nullptr);
    EXPECT_GT(selector->width(), 400);
    for (const char* name : {"header-tenant-name", "header-library-name"}) {
        auto* label = dashboard->header()->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->text().isEmpty()) << name;
        EXPECT_EQ(label->text(), label->property("fullText").toString()) << name;
    }
    EXPECT_FALSE(dashboard->sidebarPanel()->isVisible());
    EXPECT_TRUE(dashboard->header()->menuButton()->isVisible());
    EXPECT_FALSE(dashboard->header()->currentLayout().showRolePill);
    dashboard->header()->menuButton()->click();
    EXPECT_TRUE(dashboard->drawer()->isVisible());
}

// The built-in roles of a session read in the interface language on a page header; a library's
// own role name stays as it is.
TEST_F(DashboardScreenTest, ThePageHeaderNamesBuiltInRolesInTheInterfaceLanguage) {
    LocalizationScope::setLanguage("bn");
    const auto tip = [this](const char* role) {
        signIn(role);
        MainPageHeaderOptions options;
        options.library = [this] { return library; };
        MainPageHeader header(*config, options);
        header.resize(1280, 72);
        header.show();
        auto* trigger = header.findChild<QToolButton*>(QStringLiteral("profile-menu-trigger"));
        return trigger ? trigger->toolTip() : QString();
    };
    EXPECT_TRUE(tip("system_admin").contains(QString::fromUtf8("সিস্টেম অ্যাডমিন")));
    EXPECT_TRUE(tip("admin").contains(QString::fromUtf8("অ্যাডমিন")));
    EXPECT_TRUE(tip("Branch Librarian").contains(QStringLiteral("Branch Librarian")));
}

TEST_F(DashboardScreenTest, TheScanDeskHeaderShowsItsChipsAndSettingsByItsParameters) {
    signIn("admin");
    std::vector<std::string> modes;
    MainPageHeaderOptions desk;
    desk.scanDeskMode = true;
    desk.deskMode = "renew";
    desk.showDeskSettings = true;
    desk.onDeskModeChanged = [&](const std::string& mode) { modes.push_back(mode); };
    desk.library = [this] { return library; };
    MainPageHeader header(*config, desk);
    header.resize(1280, 72);
    header.show();
    ScanDeskHeader* form = header.scanDeskHeader();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->chip("renew")->isChecked());
    EXPECT_TRUE(form->settingsButton()->isVisible());
    EXPECT_FALSE(form->settingsButton()->isEnabled());
    EXPECT_FALSE(form->guideButton()->isEnabled());
    form->chip("renew")->click();
    EXPECT_EQ(modes, std::vector<std::string>{"renew"});
    EXPECT_EQ(ScanDeskHeader::deskModeKey("lend"), "issue");
    ASSERT_TRUE(processEventsUntil([&] { return header.isContextLoaded(); }));
    form->fillContextMenu();
    EXPECT_EQ(form->contextMenu()->actions().size(), 2);
}


NavigationSidebarRow* sidebarRow(NavigationSidebar* sidebar, const QString& label) {
    for (auto* row : sidebar->findChildren<NavigationSidebarRow*>()) {
        if (row->look().label == label) return row;
    }
    return nullptr;
}

QStringList sidebarLabels(NavigationSidebar* sidebar) {
    QStringList labels;
    for (const auto& row : sidebar->state().catalogue.all) labels << QString::fromStdString(row.label);
    return labels;
}

// A remap check the test answers: eligible when told, counting its checks.
struct ScriptedRemapCheck {
    bool eligible = false;
    int refreshes = 0;
    std::function<void()> changed;
};

class ScriptedRemapAvailability final : public MigrationRemapAvailabilitySeam {
public:
    explicit ScriptedRemapAvailability(std::shared_ptr<ScriptedRemapCheck> check) : _check(std::move(check)) {}
    void refresh() override { ++_check->refreshes; }
    bool eligible() const override { return _check->eligible; }
    void setOnChanged(std::function<void()> onChanged) override { _check->changed = std::move(onChanged); }

private:
    std::shared_ptr<ScriptedRemapCheck> _check;
};

TEST_F(DashboardScreenTest, TheRemapEntryFollowsTheCheckAndOpensItsPage) {
    auto check = std::make_shared<ScriptedRemapCheck>();
    options.seams.createRemap = [check](const DashboardScopeInputs&) {
        return std::make_unique<ScriptedRemapAvailability>(check);
    };
    signIn("admin");
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    ASSERT_TRUE(processEventsUntil([&] { return check->refreshes == 1 && check->changed; }));

    sidebarRow(sidebar, QStringLiteral("Advanced Manager"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Data-quality center")) != nullptr; }));
    EXPECT_FALSE(sidebarLabels(sidebar).contains(QStringLiteral("Migration Remap")));
    check->eligible = true;
    check->changed();
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Migration Remap")) != nullptr; }));
    sidebarRow(sidebar, QStringLiteral("Migration Remap"))->click();
    auto* remap = qobject_cast<MigrationRemapPage*>(dashboard->currentPage());
    ASSERT_NE(remap, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !remap->isBusy(); }));
    remap->back();
    ASSERT_TRUE(processEventsUntil([&] { return dashboard->currentPage() == sidebar->parentWidget(); }));

    // Another role: no check and no entry.
    config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .role = std::string("librarian")});
    EXPECT_TRUE(processEventsUntil([&] { return !sidebarLabels(sidebar).contains(QStringLiteral("Migration Remap")); }));
}

TEST_F(DashboardScreenTest, SidebarOpensGroupsAndPagesAndRefreshesOnReturn) {
    signIn("admin");
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    EXPECT_EQ(sidebar->width(), DashboardScreen::kSidebarWidth);
    EXPECT_TRUE(sidebarLabels(sidebar).contains(QStringLiteral("Accounts Manager")));
    EXPECT_FALSE(sidebarLabels(sidebar).contains(QStringLiteral("Collections")));

    sidebarRow(sidebar, QStringLiteral("Collection Manager"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Collections")) != nullptr; }));
    sidebarRow(sidebar, QStringLiteral("Collections"))->click();
    auto* page = qobject_cast<CollectionsPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    auto* header = page->findChild<MainPageHeader*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(dashboard->overviewRefreshToken(), 0u);
    // The page's first loads finish before it is closed.
    QThreadPool::globalInstance()->waitForDone();

    header->normalHeader()->backButton()->click();
    EXPECT_NE(dashboard->currentPage(), page);
    EXPECT_EQ(dashboard->overviewRefreshToken(), 1u);
    // The group stays open after the page closed.
    EXPECT_TRUE(sidebarLabels(sidebar).contains(QStringLiteral("Collections")));
}

// The road to a label sheet from the sidebar: "Print Labels" opens the page, "Generate" with no
// saved lists offers the preview sample, and "Save PDF" writes its one label where the librarian
// chose in the save dialog.
TEST_F(DashboardScreenTest, ThePrintLabelsEntryOpensThePageThatSavesASampleSheet) {
    signIn("admin");
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    sidebarRow(sidebar, QStringLiteral("Collection Manager"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Print Labels")) != nullptr; }));
    sidebarRow(sidebar, QStringLiteral("Print Labels"))->click();
    auto* page = qobject_cast<PrintLabelsPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return page->hasLoaded() && !page->isLoading(); }));
    QThreadPool::globalInstance()->waitForDone();

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("week-51.pdf"));
    bool confirmed = false;
    bool saved = false;
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* card = qobject_cast<PrintLabelGenerateCard*>(widget); card && !confirmed && card->isVisible()) {
                confirmed = true;
                EXPECT_EQ(card->confirmButton()->text(), "Save PDF");
                card->confirmButton()->click();
                return;
            }
            // Answered on every tick while it stays open (a busy machine may clear the name).
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                saved = true;
                EXPECT_EQ(dialog->windowTitle(), "Save PDF");
                dialog->selectFile(target);
                // The full path typed as the name: the dialog may put its suggested name back while it
                // still lists the folder, and takes a typed path as it stands.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(target);
                QMetaObject::invokeMethod(dialog, "accept");
                return;
            }
        }
    });
    answers.start(20);
    bool ended = false;
    QObject::connect(page, &PrintLabelsPage::generationEnded, [&](bool) { ended = true; });
    page->generateTab()->generateButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 20000));
    answers.stop();
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(saved);
    EXPECT_EQ(page->notice(), std::optional<QString>("Labels generated."));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(DashboardScreenTest, TheCirculationDeskEntryOpensTheDeskPage) {
    signIn("admin");
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    sidebarRow(sidebar, QStringLiteral("Circulation Manager"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Circulation Desk")) != nullptr; }));
    sidebarRow(sidebar, QStringLiteral("Circulation Desk"))->click();
    auto* desk = qobject_cast<CirculationManagerPage*>(dashboard->currentPage());
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->currentView(), "desk");
    desk->header()->scanDeskHeader()->backButton()->click();
    EXPECT_EQ(qobject_cast<CirculationManagerPage*>(dashboard->currentPage()), nullptr);
}

// The smallest supported window is 1280 x 800: no main page asks for more in any language, so
// nothing of it is cut or pushed out of the window by the page itself.
TEST_F(DashboardScreenTest, TheMainPagesFitTheSmallestSupportedWindowInEveryLanguage) {
    signIn("admin");
    for (const char* language : {"en", "bn", "ar"}) {
        LocalizationScope::setLanguage(language);
        auto* dashboard = open();
        const auto expectFits = [&](const std::string& name) {
            processEventsFor(20);
            const QSize hint = stack->minimumSizeHint();
            EXPECT_LE(hint.width(), 1280) << name << " in " << language;
            EXPECT_LE(hint.height(), 800) << name << " in " << language;
        };
        expectFits("the overview");
        const std::vector<std::pair<std::string, std::string>> pages{{"CirculationManagerPage", "desk"},
                                                                     {"CirculationManagerPage", "history"},
                                                                     {"CollectionsPage", ""},
                                                                     {"MembersPage", ""},
                                                                     {"StaffAccountsPage", ""}};
        for (const auto& [page, view] : pages) {
            dashboard->openWorkspacePage(NavigationTarget{.page = page, .view = view}, QString::fromStdString(page));
            expectFits(page + " " + view);
            QThreadPool::globalInstance()->waitForDone();
        }
    }
}

TEST_F(DashboardScreenTest, TheStaffAccountsEntryOpensTheStaffAccountsPage) {
    signIn("admin");
    auto* dashboard = open();
    dashboard->openWorkspacePage(NavigationTarget{.page = "StaffAccountsPage"}, QStringLiteral("Staff Accounts"));
    EXPECT_NE(qobject_cast<StaffAccountsPage*>(dashboard->currentPage()), nullptr);
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(DashboardScreenTest, TheScheduledReportingEntryOpensItsPage) {
    signIn("admin");
    auto* dashboard = open();
    dashboard->openWorkspacePage(NavigationTarget{.page = "ScheduledReportingPage"}, QStringLiteral("Scheduled reporting"));
    auto* page = qobject_cast<ScheduledReportingPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    processEventsFor(20);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(page->localNotice()->isVisibleTo(page));
    // This dashboard has no local database: the page says so in its own words.
    EXPECT_EQ(page->errorText(), QStringLiteral("Could not load scheduled reporting."));
    auto* header = page->findChild<MainPageHeader*>();
    ASSERT_NE(header, nullptr);
    header->normalHeader()->backButton()->click();
    EXPECT_EQ(qobject_cast<ScheduledReportingPage*>(dashboard->currentPage()), nullptr);
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(DashboardScreenTest, TheSoftwareUpdateEntryOpensTheUpdatePage) {
    options.softwareUpdate = []() -> std::shared_ptr<SoftwareUpdateBackend> {
        throw std::runtime_error("no update service here");
    };
    signIn("admin");
    auto* dashboard = open();
    dashboard->openWorkspacePage(NavigationTarget{.page = "SoftwareUpdatePage"}, QStringLiteral("Software Update"));
    auto* update = qobject_cast<SoftwareUpdatePage*>(dashboard->currentPage());
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !update->isChecking(); }));
    update->findChild<QToolButton*>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(qobject_cast<SoftwareUpdatePage*>(dashboard->currentPage()), nullptr);
}

TEST_F(DashboardScreenTest, SidebarCollapsesToARailAndIsUsableByKeyboard) {
    signIn("admin");
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    auto* collapse = sidebar->findChild<QToolButton*>(QStringLiteral("navigation-collapse"));
    ASSERT_NE(collapse, nullptr);
    collapse->click();
    EXPECT_TRUE(processEventsUntil([&] { return sidebar->width() == DashboardScreen::kCollapsedSidebarWidth; }));
    EXPECT_FALSE(sidebar->state().wide);
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Member Manager")) != nullptr; }));
    EXPECT_EQ(sidebarRow(sidebar, QStringLiteral("Member Manager"))->toolTip(), QStringLiteral("Member Manager"));
    sidebar->findChild<QToolButton*>(QStringLiteral("navigation-expand"))->click();
    EXPECT_TRUE(processEventsUntil([&] { return sidebar->width() == DashboardScreen::kSidebarWidth; }));

    // Enter on a focused group header opens the group and keeps the focus on that header.
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Member Manager")) != nullptr; }));
    auto* members = sidebarRow(sidebar, QStringLiteral("Member Manager"));
    members->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(members, &enter);
    EXPECT_TRUE(sidebarLabels(sidebar).contains(QStringLiteral("Members")));
    ASSERT_TRUE(processEventsUntil([&] {
        auto* focused = qobject_cast<NavigationSidebarRow*>(QApplication::focusWidget());
        return focused && focused->look().label == QStringLiteral("Member Manager");
    }));
}

TEST_F(DashboardScreenTest, SidebarFollowsPermissionsAndReportsAHelpLinkThatCannotOpen) {
    signIn("librarian", {"menu.dashboard.view", "reading_rooms.check_in_out"});
    std::vector<QString> opened;
    options.openUrl = [&](const QString& url) {
        opened.push_back(url);
        return false;
    };
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    EXPECT_EQ(sidebarLabels(sidebar), (QStringList{QStringLiteral("Dashboard"), QStringLiteral("Visitor Manager"),
                                                   QStringLiteral("Help"), QStringLiteral("About")}));
    dashboard->toggleNavigationGroup(NavigationGroup::Help);
    ASSERT_TRUE(processEventsUntil([&] { return sidebarRow(sidebar, QStringLiteral("Guide")) != nullptr; }));
    sidebarRow(sidebar, QStringLiteral("Guide"))->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.front().endsWith(QStringLiteral("/docs/")));
    auto* snack = SnackBar::current(dashboard);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Unable to open this help link."));
    EXPECT_EQ(dashboard->currentPage()->objectName(), QStringLiteral("dashboard-shell"));
}

// Keeps what the sidebar stores under its key; reads answer `stored`.
class SidebarPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view key) override {
        std::lock_guard lock(mutex);
        if (key != "navigation.sidebar" || !stored) return {};
        return {true, std::nullopt, stored};
    }
    UserPreferenceResult save(std::string_view, std::string_view key, const nlohmann::ordered_json& value) override {
        std::lock_guard lock(mutex);
        if (key == "navigation.sidebar") saved.push_back(value);
        return {};
    }
    std::vector<nlohmann::ordered_json> savedValues() {
        std::lock_guard lock(mutex);
        return saved;
    }
    std::mutex mutex;
    std::optional<nlohmann::ordered_json> stored;
    std::vector<nlohmann::ordered_json> saved;
};

TEST_F(DashboardScreenTest, QuickViewLoadsTheStoredChoiceAndSavesTheEditorsChoice) {
    SidebarPreferences sidebarPreferences;
    sidebarPreferences.stored = nlohmann::ordered_json{{"view", "quick"}, {"quickIds", nlohmann::ordered_json::array()}};
    options.preferences = [&]() -> UserPreferenceBackend& { return sidebarPreferences; };
    signIn("admin");
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    ASSERT_TRUE(processEventsUntil([&] { return sidebar->state().preference.view == "quick"; }));
    QStringList rows;
    for (auto* row : sidebar->findChildren<NavigationSidebarRow*>()) rows << row->look().label;
    EXPECT_EQ(rows, (QStringList{"Dashboard", "Collections", "Members", "Circulation Desk", "Search", "Reports"}));

    dashboard->showQuickMenuEditor();
    auto* editor = dashboard->findChild<QuickMenuEditorDialog*>();
    ASSERT_NE(editor, nullptr);
    editor->setChosen("search", false);
    editor->setChosen("staffRoles", true);
    editor->accept();
    ASSERT_TRUE(processEventsUntil([&] { return !sidebarPreferences.savedValues().empty(); }));
    const auto saved = sidebarPreferences.savedValues().back();
    EXPECT_EQ(saved["view"], "quick");
    EXPECT_EQ(saved["quickIds"], (nlohmann::ordered_json{"dashboard", "collections", "members", "circulationDesk", "reports", "staffRoles"}));
    rows.clear();
    for (auto* row : sidebar->findChildren<NavigationSidebarRow*>()) rows << row->look().label;
    EXPECT_EQ(rows, (QStringList{"Dashboard", "Collections", "Members", "Circulation Desk", "Reports", "Staff Roles"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// Counts per active library, from a worker; fails while asked to.
class FakeNavigationCounts final : public NavigationCountService {
public:
    NavigationCounts getCounts(const std::string&, const std::optional<std::string>& libraryId) override {
        ++calls;
        while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fail) throw std::runtime_error("offline");
        return {{{"members", libraryId == std::optional<std::string>("b2") ? 5 : 12}}};
    }
    std::atomic<int> calls{0};
    std::atomic<bool> fail{false};
    std::atomic<bool> hold{false};
};

TEST_F(DashboardScreenTest, SidebarCountsFollowTheScopeAndRefreshOnlyOnTop) {
    auto counts = std::make_shared<FakeNavigationCounts>();
    options.navigationCounts = [counts] { return counts; };
    options.navigationCountRefreshMs = 40;
    signIn("admin");
    config->setActiveLibraryId(std::string("b1"));
    auto* dashboard = open();
    const auto badge = [&] {
        const auto& shown = dashboard->navigation()->state().counts;
        const auto found = shown.find("members");
        return found == shown.end() ? -1 : found->second;
    };
    ASSERT_TRUE(processEventsUntil([&] { return badge() == 12; }));

    // Another library's badges go at once; its own arrive with the next answer.
    counts->hold = true;
    config->setActiveLibraryId(std::string("b2"));
    EXPECT_TRUE(processEventsUntil([&] { return badge() == -1; }));
    counts->hold = false;
    ASSERT_TRUE(processEventsUntil([&] { return badge() == 5; }));

    // Under an open page the timer asks nothing; closing the page asks at once.
    dashboard->openWorkspacePage(NavigationTarget{.page = "LibrariesPage"}, QStringLiteral("Libraries"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    const int before = counts->calls;
    processEventsFor(200);
    EXPECT_EQ(counts->calls, before);
    counts->fail = true;
    auto* page = dashboard->currentPage()->findChild<MainPageHeader*>();
    ASSERT_NE(page, nullptr);
    page->normalHeader()->backButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return counts->calls > before; }));
    // A failing service leaves every row without a badge.
    ASSERT_TRUE(processEventsUntil([&] { return badge() == -1 && !dashboard->loadingNavigationCounts(); }));
}

TEST_F(DashboardScreenTest, SidebarKeepsItsScrollAndTheRowUnderThePointerAcrossRefreshesAndToggles) {
    auto counts = std::make_shared<FakeNavigationCounts>();
    options.navigationCounts = [counts] { return counts; };
    options.navigationCountRefreshMs = 40;
    signIn("admin");
    config->setActiveLibraryId(std::string("b1"));
    stack->resize(1280, 520);
    auto* dashboard = open();
    NavigationSidebar* sidebar = dashboard->navigation();
    for (const char* group : {"Collection Manager", "Circulation Manager", "Member Manager"}) {
        sidebarRow(sidebar, QString::fromLatin1(group))->click();
    }
    auto* list = sidebar->findChild<QScrollArea*>(QStringLiteral("navigation-list"));
    ASSERT_NE(list, nullptr);
    QCoreApplication::processEvents();
    ASSERT_GT(list->verticalScrollBar()->maximum(), 200);
    list->verticalScrollBar()->setValue(200);
    const int position = list->verticalScrollBar()->value();
    const QPoint pointer(40, list->viewport()->height() / 2);
    const auto rowAtPointer = [&] {
        QWidget* hit = list->viewport()->childAt(pointer);
        while (hit && !qobject_cast<NavigationSidebarRow*>(hit)) hit = hit->parentWidget();
        return qobject_cast<NavigationSidebarRow*>(hit);
    };
    NavigationSidebarRow* under = rowAtPointer();
    ASSERT_NE(under, nullptr);
    const QString label = under->look().label;

    // Count refreshes redraw the counts in place: the same rows, at the same place.
    const int before = counts->calls;
    ASSERT_TRUE(processEventsUntil([&] { return counts->calls >= before + 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list, sidebar->findChild<QScrollArea*>(QStringLiteral("navigation-list")));
    EXPECT_EQ(list->verticalScrollBar()->value(), position);
    EXPECT_EQ(rowAtPointer(), under);

    // Closing a group further down keeps the list where it was and the row under the pointer the
    // same entry.
    sidebarRow(sidebar, QStringLiteral("Member Manager"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(list, sidebar->findChild<QScrollArea*>(QStringLiteral("navigation-list")));
    EXPECT_EQ(list->verticalScrollBar()->value(), position);
    ASSERT_NE(rowAtPointer(), nullptr);
    EXPECT_EQ(rowAtPointer()->look().label, label);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

TEST_F(DashboardScreenTest, TheHubOpensItsCardsPagesAndTheirBackReturnsToIt) {
    signIn("admin");
    auto* dashboard = open();
    dashboard->openWorkspacePage(NavigationTarget{.page = "NavigationHubPage", .view = "reports"}, QStringLiteral("Reports"));
    auto* hub = qobject_cast<NavigationHubPage*>(dashboard->currentPage());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->mode(), NavigationHubMode::Reports);
    ASSERT_EQ(hub->cards().size(), 8u);  // an administrator passes every key

    // Four cards a row at 1000 units of room, two at 999.
    const auto rowsOfFour = [&](int room) {
        stack->resize(room + 48, 800);
        QCoreApplication::processEvents();
        return hub->cards()[3]->y() == hub->cards()[0]->y();
    };
    stack->show();
    EXPECT_TRUE(rowsOfFour(1000 + (hub->width() - hub->findChild<QScrollArea*>()->viewport()->width())));
    EXPECT_FALSE(rowsOfFour(999 + (hub->width() - hub->findChild<QScrollArea*>()->viewport()->width())));

    hub->cards()[1]->click();
    auto* page = qobject_cast<ModuleReportsPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->module(), "members");
    page->header()->normalHeader()->backButton()->click();
    EXPECT_EQ(dashboard->currentPage(), hub);
    hub->findChild<MainPageHeader*>()->normalHeader()->backButton()->click();
    EXPECT_NE(qobject_cast<NavigationHubPage*>(dashboard->currentPage()), hub);
}

TEST_F(DashboardScreenTest, TheStaffRolesEntryOpensTheStaffRolesPageAndItsBackReturns) {
    signIn("admin");
    auto* dashboard = open();
    dashboard->openWorkspacePage(NavigationTarget{.page = "StaffRolesPage"}, QStringLiteral("Staff Roles"));
    auto* page = qobject_cast<StaffRolesPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    page->findChild<MainPageHeader*>()->normalHeader()->backButton()->click();
    EXPECT_EQ(qobject_cast<StaffRolesPage*>(dashboard->currentPage()), nullptr);
}

TEST_F(DashboardScreenTest, ARoleWithoutAnyMenuSignsInToAnExplanationAndReadsNothing) {
    std::atomic<int> storeAsks{0};
    options.library = [this, &storeAsks] { ++storeAsks; return library; };
    options.dashboard = [&storeAsks] { ++storeAsks; return std::shared_ptr<DashboardService>(); };
    auto counts = std::make_shared<FakeNavigationCounts>();
    options.navigationCounts = [counts] { return counts; };
    // Circulation rights without the section's menu key open no sidebar entry.
    config->setSessionUser({.userId = "5", .name = "Desk Helper", .role = std::string("staff"),
                            .roleName = std::string("Front Desk"),
                            .permissions = std::vector<std::string>{"circulation.view", "circulation.issue"}});
    stack->show();
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
    processEventsFor(150);
    ASSERT_EQ(dashboard->currentPage()->objectName(), QStringLiteral("no-menu-access"));
    auto* text = dashboard->currentPage()->findChild<QLabel*>(QStringLiteral("no-menu-access-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("\"Front Desk\"")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("Staff Roles")));
    EXPECT_EQ(storeAsks.load(), 0);
    EXPECT_EQ(counts->calls.load(), 0);
    EXPECT_EQ(inboxLoads.load(), 0);

    auto* signOut = dashboard->currentPage()->findChild<QPushButton*>(QStringLiteral("no-menu-access-sign-out"));
    ASSERT_NE(signOut, nullptr);
    signOut->click();
    ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("loginScreen"); }));
    EXPECT_TRUE(actorCleared);
}

TEST_F(DashboardScreenTest, ACirculationOnlyRoleStartsOnTheDeskWithoutTheOverview) {
    std::atomic<int> overviewAsks{0};
    options.dashboard = [&overviewAsks] { ++overviewAsks; return std::shared_ptr<DashboardService>(); };
    config->setSessionUser({.userId = "5", .name = "Desk Helper", .role = std::string("staff"),
                            .roleName = std::string("Front Desk"),
                            .permissions = std::vector<std::string>{"menu.circulation_manager.view", "circulation.view",
                                                                    "circulation.issue", "circulation.return"}});
    auto* dashboard = open();
    ASSERT_TRUE(processEventsUntil([&] { return qobject_cast<CirculationManagerPage*>(dashboard->currentPage()) != nullptr; }));
    EXPECT_EQ(qobject_cast<CirculationManagerPage*>(dashboard->currentPage())->currentView(), "desk");
    EXPECT_EQ(overviewAsks.load(), 0);
    ShellHeader* header = dashboard->header();
    header->fillProfileMenu();
    QStringList texts;
    for (auto* label : header->profileMenu()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join(QStringLiteral("|")).contains(QStringLiteral("Front Desk")));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

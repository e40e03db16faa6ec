#include "features/acquisition_manager/presentation/acquisition_page.h"
#include "features/interlibrary_loans/presentation/ill_page.h"
#include "features/collection_manager/presentation/material_types/collection_material_types_page.h"
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/localization/app_localizations.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/cloud_session.h"
#include "core/services/dashboard_notification_inbox_service.h"
#include "core/services/interfaces/auth_service.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/services/user_preference_backend.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/domain/cloud_session_guard.h"
#include "features/dashboard/domain/header_layout_rules.h"
#include "features/dashboard/domain/organization_context.h"
#include "core/localization/navigation_texts.h"
#include "core/widgets/snack_bar.h"
#include "features/dashboard/presentation/about_screen.h"
#include "features/dashboard/presentation/application_preferences.h"
#include "features/dashboard/presentation/dashboard_overview.h"
#include "features/dashboard/presentation/no_menu_access_page.h"
#include "core/services/navigation_preference_service.h"
#include "features/dashboard/presentation/navigation_hub_page.h"
#include "features/dashboard/presentation/navigation_sidebar.h"
#include "features/dashboard/presentation/quick_menu_editor_dialog.h"
#include "features/dashboard/presentation/shell_header.h"
#include "features/collection_manager/presentation/accession_register/accession_register_page.h"
#include "features/accounts_manager/presentation/accounts_manager_page.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "core/services/interfaces/circulation_service.h"
#include "features/dashboard/presentation/workspace_placeholder_page.h"
#include "features/migration_remap/presentation/migration_remap_page.h"
#include "features/settings/presentation/legacy_database_migration_page.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_page.h"
#include "features/libraries/presentation/library_manager_page.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"
#include "features/library_locations/presentation/library_locations_page.h"
#include "features/data_quality/presentation/data_quality_page.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/calendar/organization_calendar_page.h"
#include "features/settings/presentation/opac/opac_settings_page.h"
#include "features/settings/presentation/public_page/public_page_settings_page.h"
#include "features/settings/presentation/organization/organization_settings_page.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/members/presentation/members_page.h"
#include "features/settings/presentation/data_migration_page.h"
#include "features/settings/presentation/database_backup_page.h"
#include "features/settings/presentation/software_update_page.h"
#include "features/cloud_backup/presentation/cloud_backup_panel_wiring.h"
#include "features/settings/presentation/local_restore_wiring.h"
#include "features/member_types/presentation/member_catalogue_pages.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/staff_roles/presentation/staff_roles_page.h"
#include "features/staff_accounts/presentation/staff_accounts_page.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/operational_analytics_page.h"
#include "features/reports/presentation/visitor_reports_page.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"

namespace shelvora {

namespace {

const DashboardShellTexts& shellTexts() { return LocalizationScope::current().dashboardShell(); }

// Runs a step after the next frame: queued behind the paint the current change causes.
void dashboardAfterFrame(QObject* owner, std::function<void()> step) {
    QTimer::singleShot(0, owner, std::move(step));
}

// The guard's one-shot timer on the UI thread.
class DashboardGuardTimer final : public SessionGuardTimer {
public:
    explicit DashboardGuardTimer(QObject* owner) : _timer(owner) { _timer.setSingleShot(true); }
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override {
        _timer.disconnect();
        QObject::connect(&_timer, &QTimer::timeout, std::move(onTimeout));
        _timer.start(static_cast<int>(std::min<long long>(delay.count(), std::numeric_limits<int>::max())));
    }
    void cancel() override { _timer.stop(); }

private:
    QTimer _timer;
};

}  // namespace

DashboardScreen::DashboardScreen(AppConfig& config, DashboardScreenOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("dashboard"));
    SupportLogger::log("DashboardScreen: Initializing dashboard...");
    _notifier = new AppConfigNotifier(_config, this);
    _start = navigationStartFor(NavigationInputs::of(_config), LocalizationScope::current());
    build();

    _options.seams.cloudAccountConnectedText = std::string(shellTexts().cloudAccountConnected);
    _work = std::make_unique<DashboardSessionWork>(
        _options.seams, [this](std::function<void()> step) { dashboardAfterFrame(this, std::move(step)); },
        [this] { return isShown(); });
    _work->setRemapListener([this] { rebuildNavigation(); });

    _session = cloudSession();
    if (_session) {
        CloudSessionGuard::Hooks hooks;
        hooks.isCloud = [this] { return _config.mode() == AppMode::Cloud; };
        hooks.isShown = [this] { return isShown(); };
        hooks.signOutToLogin = [this] { goToLogin(); };
        hooks.touchServer = [this](std::function<void(SessionTouchOutcome)> done) {
            auto auth = authService();
            runInBackground(
                this,
                [auth] {
                    if (!auth) return SessionTouchOutcome{};
                    const auto result = auth->touchSession();
                    return SessionTouchOutcome{result.success, result.message, result.errorCode};
                },
                [done](SessionTouchOutcome outcome) { done(std::move(outcome)); }, [](std::exception_ptr) {});
        };
        hooks.idleExpiryNotice = std::string(shellTexts().idleSessionExpired);
        _guard = std::make_unique<CloudSessionGuard>(*_session, std::make_unique<DashboardGuardTimer>(this),
                                                     std::move(hooks));
        // Messages may come from any thread; the guard acts on the UI thread.
        QPointer<DashboardScreen> self(this);
        _forcedLogoutListener = _session->listenForcedLogout([self](const std::string& message) {
            QMetaObject::invokeMethod(qApp, [self, message] {
                if (self && self->_guard) self->_guard->expire(message);
            }, Qt::QueuedConnection);
        });
    }
    qApp->installEventFilter(this);

    _inboxTimer.setInterval(_options.inboxRefreshMs);
    connect(&_inboxTimer, &QTimer::timeout, this, [this] {
        if (isShown() && _pages->currentWidget() == _shell && !QApplication::activeModalWidget()) loadNotificationInbox(false);
    });
    // The 30-second refresh asks only while nothing is open over the dashboard.
    _navigationCountTimer.setInterval(_options.navigationCountRefreshMs);
    connect(&_navigationCountTimer, &QTimer::timeout, this, [this] {
        if (dashboardOnTop()) loadNavigationCounts();
    });
    connect(_notifier, &AppConfigNotifier::changed, this, [this] { configChanged(); });
    configChanged();
    dashboardAfterFrame(this, [this] { firstFrame(); });
}

DashboardScreen::~DashboardScreen() {
    qApp->removeEventFilter(this);
    _work->release([this] {
        if (_guard) _guard->cancel();
        if (_session && _forcedLogoutListener) _session->stopListening(_forcedLogoutListener);
        _inboxTimer.stop();
        _navigationCountTimer.stop();
    });
}

void DashboardScreen::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget(this);
    outer->addWidget(_pages);

    _shell = new QWidget(_pages);
    _shell->setObjectName(QStringLiteral("dashboard-shell"));
    auto* row = new QHBoxLayout(_shell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    NavigationSidebarActions navigation;
    navigation.toggleGroup = [this](NavigationGroup group) { toggleNavigationGroup(group); };
    navigation.open = [this](const NavigationTarget& target, const QString& title) { openWorkspacePage(target, title); };
    navigation.collapse = [this] { setSidebarExpanded(false); };
    navigation.expand = [this] { setSidebarExpanded(true); };
    navigation.close = [this] { _drawer->hide(); };
    navigation.chooseView = [this](const std::string& view) { chooseNavigationView(view); };
    navigation.customizeQuick = [this] { showQuickMenuEditor(); };
    _navigation = new NavigationSidebar(navigation, _shell);
    _navigation->setFixedWidth(kSidebarWidth);
    _sidebar = _navigation;
    row->addWidget(_sidebar);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    ShellHeaderActions actions;
    actions.onMenu = [this] { openDrawer(); };
    actions.onLibraryMenuOpen = [this](bool open) {
        if (!isShown() || open == _libraryMenuOpen) return;
        _libraryMenuOpen = open;
        refreshHeader();
    };
    actions.onSelectLibrary = [this](const std::string& id) { selectLibrary(id); };
    actions.onInboxOpened = [this] { openNotificationInbox(); };
    actions.onInboxRetry = [this] { openNotificationInbox(); };
    actions.onEditProfile = [this] { openProfileEditor(); };
    actions.onLogout = [this] { handleLogout(); };
    actions.notifier = _notifier;
    actions.preferences = _options.preferences;
    if (!actions.preferences) {
        actions.preferences = applicationPreferences(_config);
        _options.preferences = actions.preferences;
    }
    _header = new ShellHeader(_config, ShellHeaderForm::Dashboard, std::move(actions), _shell);
    column->addWidget(_header);
    auto* scroll = new QScrollArea(_shell);
    scroll->setObjectName(QStringLiteral("dashboard-overview-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _overview = new DashboardOverview(scroll);
    scroll->setWidget(_overview);
    _overviewScroll = scroll;
    column->addWidget(scroll, 1);
    row->addLayout(column, 1);
    _pages->addWidget(_shell);

    _drawerNavigation = new NavigationSidebar(navigation, this);
    _drawer = _drawerNavigation;
    _drawer->hide();
    rebuildNavigation();
    refreshHeader();
    if (_start.kind != NavigationStart::Kind::Dashboard) {
        // Without the overview's permission its load would only be refused.
        _overviewScroll->hide();
        column->addStretch(1);
    }
    if (noMenuAccess()) {
        auto* explanation = new NoMenuAccessPage(QString::fromStdString(shellRoleLabel(_config)),
                                                 [this] { handleLogout(); }, _pages);
        _pages->addWidget(explanation);
        _pages->setCurrentWidget(explanation);
    }
}

QWidget* DashboardScreen::currentPage() const { return _pages->currentWidget(); }

bool DashboardScreen::isShown() const {
    const ScreenStack* stack = ScreenStack::of(this);
    return !_loggingOut && (!stack || stack->isShowing(this));
}

void DashboardScreen::configChanged() {
    if (noMenuAccess()) {
        // Nothing of the role's reaches the store: no counts, inbox or session work.
        updateTitle();
        refreshHeader();
        return;
    }
    const auto inputs = DashboardScopeInputs::of(_config);
    _work->configChanged(inputs);
    if (_inbox.scope() != notificationInboxScopeKey(inputs)) {
        dashboardAfterFrame(this, [this] {
            if (isShown()) startNotificationInbox();
        });
    }
    if (_navigationCountScope != currentNavigationCountScope()) {
        dashboardAfterFrame(this, [this] {
            if (isShown() && _navigationCountScope != currentNavigationCountScope()) loadNavigationCounts();
        });
    }
    updateTitle();
    refreshHeader();
    rebuildNavigation();
    updateOverview();
}

void DashboardScreen::rebuildNavigation() {
    NavigationInputs inputs = NavigationInputs::of(_config);
    inputs.expanded = _groupExpanded;
    inputs.remapEligible = _work && _work->remapEligible();
    NavigationSidebarState state;
    state.catalogue = buildNavigationCatalogue(inputs, LocalizationScope::current());
    state.preference = _navigationPreference.current();
    if (_navigationCountScope == currentNavigationCountScope()) state.counts = _navigationCounts;
    const bool desktop = shellHeaderLayout(ShellHeaderForm::Dashboard, window()->width()).desktop;
    state.wide = !desktop || _sidebarExpanded;
    _navigation->setFixedWidth(state.wide ? kSidebarWidth : kCollapsedSidebarWidth);
    _navigation->setState(state);
    state.wide = true;
    state.drawer = true;
    _drawerNavigation->setState(std::move(state));
}

void DashboardScreen::setSidebarExpanded(bool expanded) {
    if (_sidebarExpanded == expanded) return;
    _sidebarExpanded = expanded;
    rebuildNavigation();
}

void DashboardScreen::toggleNavigationGroup(NavigationGroup group) {
    auto& flag = _groupExpanded[static_cast<std::size_t>(group)];
    flag = !flag;
    rebuildNavigation();
}

void DashboardScreen::chooseNavigationView(const std::string& view) {
    if (_navigationPreference.current().view == view) return;
    saveNavigationPreference(view, std::nullopt);
}

void DashboardScreen::loadNavigationPreference() {
    AppConfig* config = &_config;
    auto preferences = _options.preferences;
    runInBackground(
        this,
        [config, preferences] { return NavigationPreferenceService(*config, preferences()).load(); },
        [this](NavigationPreference stored) {
            if (_navigationPreference.loaded(stored)) rebuildNavigation();
        },
        [](std::exception_ptr failure) {
            SupportLogger::error("DashboardScreen", "load navigation preference", failureLogText(failure));
        });
}

void DashboardScreen::saveNavigationPreference(std::optional<std::string> view,
                                               std::optional<std::vector<std::string>> quickIds) {
    auto toSave = _navigationPreference.choose(std::move(view), std::move(quickIds));
    rebuildNavigation();
    if (toSave) storeNavigationPreference(std::move(*toSave));
}

void DashboardScreen::storeNavigationPreference(NavigationPreference preference) {
    AppConfig* config = &_config;
    auto preferences = _options.preferences;
    auto next = [this] {
        if (auto waiting = _navigationPreference.saveEnded()) storeNavigationPreference(std::move(*waiting));
    };
    runInBackground(
        this, [config, preferences, preference] { NavigationPreferenceService(*config, preferences()).save(preference); },
        next, [next](std::exception_ptr failure) {
            SupportLogger::error("DashboardScreen", "save navigation preference", failureLogText(failure));
            next();
        });
}

void DashboardScreen::showQuickMenuEditor() {
    NavigationInputs inputs = NavigationInputs::of(_config);
    inputs.expanded = _groupExpanded;
    inputs.remapEligible = _work && _work->remapEligible();
    auto catalogue = buildNavigationCatalogue(inputs, LocalizationScope::current());
    auto* dialog = new QuickMenuEditorDialog(std::move(catalogue.quick), effectiveQuickIds(_navigationPreference.current()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QuickMenuEditorDialog> editor(dialog);
    connect(dialog, &QDialog::accepted, this, [this, editor] {
        if (editor) saveNavigationPreference(std::nullopt, editor->chosenIds());
    });
    dialog->open();
}

void DashboardScreen::openWorkspacePage(const NavigationTarget& target, const QString& title) {
    if (target.page == "HelpLink") {
        openHelpLink(target.view);
        return;
    }
    if (target.page == "SoftwareInformation") {
        openSoftwareInformation();
        return;
    }
    _drawer->hide();
    const QString type = QString::fromStdString(target.page);
    SupportLogger::action("DashboardScreen", "open workspace page: " + target.page);
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<QWidget>>();
    auto close = [self, page] {
        if (self && *page) self->closeWorkspacePage(*page);
    };
    QWidget* opened = nullptr;
    if (target.page == "NavigationHubPage") {
        auto openFromHub = [self](const NavigationTarget& next, const QString& nextTitle) {
            if (self) self->openWorkspacePage(next, nextTitle);
        };
        opened = new NavigationHubPage(_config, target.view, std::move(openFromHub), std::move(close), _pages);
    } else if (target.page == "CirculationManagerPage") {
        CirculationManagerPage::Options desk;
        desk.onBack = std::move(close);
        desk.library = _options.library;
        opened = new CirculationManagerPage(_config, target.view, std::move(desk), _pages);
    } else if (target.page == "CollectionsPage") {
        opened = makeCollectionsPage(std::move(close));
    } else if (target.page == "PeriodicalsPage") {
        opened = makePeriodicalsPage(std::move(close));
    } else if (target.page == "PrintLabelsPage") {
        opened = makePrintLabelsPage(std::nullopt, std::move(close));
    } else if (target.page == "AccessionRegisterPage") {
        opened = new AccessionRegisterPage(AccessionRegisterServices::forAppConfig(_config, std::move(close)), _pages);
    } else if (target.page == "PeriodicalRegisterPage") {
        opened = new PeriodicalRegisterPage(PeriodicalRegisterServices::forAppConfig(_config, std::move(close)), _pages);
    } else if (target.page == "DatabaseBackupPage") {
        DatabaseBackupPageOptions database{.onBack = std::move(close)};
        database.restore = makeLocalRestoreOptions(_config);
        database.revealRecoveryKey = makeRecoveryKeyReveal(_config);
        database.cloudBackupPanel = makeCloudBackupPanelFactory(_config);
        opened = new DatabaseBackupPage(_config, _config.backupService(), std::move(database), _pages);
    } else if (target.page == "SoftwareUpdatePage") {
        auto* update = new SoftwareUpdatePage(SoftwareUpdatePageOptions{.createBackend = _options.softwareUpdate}, _pages);
        connect(update, &SoftwareUpdatePage::closeRequested, this, close);
        opened = update;
    } else if (target.page == "PublicPageSettingsPage") {
        PublicPageSettingsPageOptions publicPage{.onBack = std::move(close), .service = _options.publicPage};
        publicPage.openUrl = _options.openUrl;
        opened = new PublicPageSettingsPage(_config, std::move(publicPage), _pages);
    } else if (target.page == "OpacSettingsPage") {
        opened = new OpacSettingsPage(_config, OpacSettingsPageOptions{.onBack = std::move(close)}, _pages);
    } else if (target.page == "ScheduledReportingPage") {
        opened = new ScheduledReportingPage(ScheduledReportingPageServices::forAppConfig(_config, std::move(close)), _pages);
    } else if (target.page == "LibraryLocationsPage") {
        opened = new LibraryLocationsPage(LibraryLocationsPageServices::forAppConfig(_config, std::move(close)), _pages);
    } else if (target.page == "OrganizationCalendarPage") {
        opened = new OrganizationCalendarPage(
            _config, OrganizationCalendarPageOptions{.onBack = std::move(close), .library = _options.library}, _pages);
    } else if (target.page == "NotificationManagementPage") {
        opened = new NotificationManagementPage(
            _config, NotificationManagementPageOptions{.onBack = std::move(close), .library = _options.library}, _pages);
    } else if (target.page == "OrganizationSettingsPage") {
        OrganizationSettingsPageOptions organization{.onBack = std::move(close), .library = _options.library};
        organization.openUrl = _options.openUrl;
        opened = new OrganizationSettingsPage(_config, std::move(organization), _pages);
    } else if (target.page == "VisitorManagerPage") {
        VisitorManagerPageServices visitors = VisitorManagerPageServices::forAppConfig(_config, std::move(close));
        if (_options.visitors) visitors.visitors = _options.visitors;
        if (_options.clock) visitors.now = [clock = _options.clock] { return clock->now(); };
        opened = new VisitorManagerPage(target.view.empty() ? std::string("desk") : target.view, std::move(visitors),
                                        _pages);
    } else if (target.page == "DataMigrationPage") {
        opened = new DataMigrationPage(_config, DataMigrationPageServices::forAppConfig(_config, std::move(close)), _pages);
    } else if (target.page == "MembersPage") {
        opened = new MembersPage(_config, std::move(close), membersPageServices(), _pages);
    } else if (target.page == "MigrationRemapPage") {
        MigrationRemapPageOptions remap{.onBack = std::move(close)};
        remap.library = _options.library;
        remap.legacyService = _options.migrationRemapLegacyService;
        opened = new MigrationRemapPage(_config, std::move(remap), _pages);
    } else if (target.page == "DataQualityPage") {
        DataQualityPageOptions quality;
        quality.onBack = std::move(close);
        quality.library = _options.library;
        quality.openRecord = [self](const nlohmann::ordered_json& entity, bool edit) {
            if (self) self->openQualityRecord(entity, edit);
        };
        opened = new DataQualityPage(_config, std::move(quality), _pages);
    } else if (target.page == "LibraryCardsPage") {
        // Card lists are made on the members page, opened over this one; a list made there brings
        // the librarian back here with it ticked.
        auto cards = std::make_shared<QPointer<LibraryCardsPage>>();
        auto openMembers = [self, cards] {
            if (self) self->openMembersForCardList(*cards);
        };
        *cards = new LibraryCardsPage(
            LibraryCardsPageServices::forAppConfig(_config, std::move(close), std::move(openMembers)), _pages);
        opened = *cards;
    } else if (target.page == "AccountsManagerPage") {
        AccountsManagerPageOptions accounts;
        accounts.onBack = std::move(close);
        accounts.openCollections = [self](const nlohmann::ordered_json& donation) {
            if (self) self->openDonationCatalogue(donation);
        };
        opened = new AccountsManagerPage(_config, target.view, std::move(accounts), _pages);
    } else if (target.page == "StaffAccountsPage") {
        StaffAccountsPageServices staff = StaffAccountsPageServices::forAppConfig(_config, std::move(close));
        staff.library = _options.library;
        opened = new StaffAccountsPage(_config, std::move(staff), _pages);
    } else if (target.page == "CollectionMaterialTypesPage") {
        opened = new CollectionMaterialTypesPage(
            _config, CollectionMaterialTypesPageServices::forAppConfig(_config, std::move(close)), _pages);
    } else if (target.page == "StaffRolesPage") {
        StaffRolesPageServices staffRoles;
        staffRoles.library = _options.library;
        opened = new StaffRolesPage(_config, std::move(close), std::move(staffRoles), _pages);
    } else if (target.page == "LibraryManagerPage") {
        auto takeOver = [self, close](std::vector<Library> libraries) {
            if (!self) return;
            self->takeLibraries(std::move(libraries));
            close();
        };
        LibraryManagerPageServices manager;
        manager.library = _options.library;
        opened = new LibraryManagerPage(_config, std::move(takeOver), std::move(manager), _pages);
    } else if (target.page == "AcquisitionManagerPage") {
        auto reports = [self] {
            if (self) self->openWorkspacePage(NavigationTarget{.page = "ModuleReportsPage", .view = "acquisitions"}, QString());
        };
        opened = new AcquisitionManagerPage(
            AcquisitionPageServices::forAppConfig(_config, std::move(close), std::move(reports), _options.printer),
            target.view.empty() ? std::string("requests") : target.view, _pages);
    } else if (target.page == "ReadingRoomPage") {
        ReadingRoomPageServices desk = ReadingRoomPageServices::forAppConfig(_config, std::move(close));
        if (_options.readingRooms) desk.service = _options.readingRooms;
        if (_options.clock) desk.now = [clock = _options.clock] { return clock->now(); };
        if (_options.circulation) {
            desk.lookupMembers = [circulation = _options.circulation](const std::string& tenant, const std::string& library,
                                                                      const std::string& query) {
                return circulation()->lookupMembers(tenant, query, library, 20);
            };
        }
        if (_options.members) desk.memberImage = readingRoomMemberImage(_options.members);
        opened = new ReadingRoomPage(std::move(desk), target.view.empty() ? std::string("dashboard") : target.view, false,
                                     _pages);
    } else if (target.page == "InterlibraryLoansPage") {
        InterlibraryLoansPageOptions loans;
        loans.onBack = std::move(close);
        loans.openReports = [self] {
            if (self) self->openWorkspacePage(NavigationTarget{.page = "ModuleReportsPage", .view = "ill"}, QString());
        };
        opened = new InterlibraryLoansPage(_config, target.view.empty() ? "borrowing" : target.view, std::move(loans), _pages);
    } else if (target.page == "ModuleReportsPage" || target.page == "VisitorReportsPage" ||
               target.page == "OperationalAnalyticsPage") {
        opened = makeReportsPage(target, std::move(close));
    } else if (QWidget* catalogue = openMemberCataloguePage(target.page, _config, close, _pages,
                                                            [self](const std::string& memberId) {
                                                                if (self) self->openMemberReview(memberId);
                                                            })) {
        opened = catalogue;
    } else {
        opened = new WorkspacePlaceholderPage(_config, title, type, std::move(close), _pages);
    }
    *page = opened;
    _pages->addWidget(opened);
    _pages->setCurrentWidget(opened);
}

QWidget* DashboardScreen::makeReportsPage(const NavigationTarget& target, std::function<void()> close) {
    ReportWorkspaceServices services;
    services.reporting = _options.reporting;
    if (target.page == "VisitorReportsPage") {
        const auto offers = [&](const char* module) {
            return std::find(target.sections.begin(), target.sections.end(), module) != target.sections.end();
        };
        return new VisitorReportsPage(_config, offers("visitors"), offers("reading_room"), target.view,
                                      ModuleReportsPageOptions{.onBack = std::move(close), .services = services}, _pages);
    }
    if (target.page == "OperationalAnalyticsPage") {
        QPointer<DashboardScreen> self(this);
        OperationalAnalyticsPageOptions analytics{.onBack = std::move(close), .services = services};
        analytics.openModuleReports = [self](const std::string& module) {
            if (self) self->openWorkspacePage(NavigationTarget{.page = "ModuleReportsPage", .view = module}, QString());
        };
        return new OperationalAnalyticsPage(_config, std::move(analytics), _pages);
    }
    return new ModuleReportsPage(_config, target.view,
                                 ModuleReportsPageOptions{.onBack = std::move(close), .services = services},
                                 nlohmann::ordered_json::object(), std::string(), std::string(), _pages);
}

MembersPageServices DashboardScreen::membersPageServices() {
    QPointer<DashboardScreen> self(this);
    MembersPageServices services;
    services.openMemberTypes = [self] {
        if (self) self->openWorkspacePage(NavigationTarget{.page = "MemberTypesPage"}, QString());
    };
    services.openMembershipPlans = [self] {
        if (self) self->openWorkspacePage(NavigationTarget{.page = "MembershipPlansPage"}, QString());
    };
    return services;
}

void DashboardScreen::openMemberReview(const std::string& memberId) {
    SupportLogger::action("DashboardScreen", "open workspace page: MembersPage", "member=" + memberId);
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<QWidget>>();
    auto close = [self, page] {
        if (self && *page) self->closeWorkspacePage(*page);
    };
    auto* members = new MembersPage(_config, std::move(close), membersPageServices(), _pages);
    members->reviewMember(memberId, false);
    *page = members;
    _pages->addWidget(members);
    _pages->setCurrentWidget(members);
}

void DashboardScreen::openMembersForCardList(QPointer<LibraryCardsPage> cards) {
    SupportLogger::action("DashboardScreen", "open workspace page: MembersPage", "card list");
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<QWidget>>();
    auto close = [self, page] {
        if (self && *page) self->closeWorkspacePage(*page);
    };
    MembersPageServices services = membersPageServices();
    services.cardListCreated = [close, cards](const std::string& listId, const QString& notice) {
        close();
        if (cards) cards->showCreatedList(listId, notice);
    };
    auto* members = new MembersPage(_config, std::move(close), std::move(services), _pages);
    *page = members;
    _pages->addWidget(members);
    _pages->setCurrentWidget(members);
}

void DashboardScreen::openQualityRecord(const nlohmann::ordered_json& entity, bool edit) {
    auto textOf = [&entity](const char* key) {
        const auto it = entity.find(key);
        return it != entity.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const bool member = textOf("type") == "member";
    SupportLogger::action("DashboardScreen", std::string("open workspace page: ") + (member ? "MembersPage" : "CollectionsPage"),
                          "data-quality review");
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<QWidget>>();
    auto close = [self, page] {
        if (self && *page) self->closeWorkspacePage(*page);
    };
    QWidget* opened = nullptr;
    if (member) {
        auto* members = new MembersPage(_config, std::move(close), membersPageServices(), _pages);
        members->reviewMember(textOf("id"), edit);
        opened = members;
    } else {
        CollectionsPageStart start;
        start.reviewItemId = textOf("id");
        start.reviewLibraryId = textOf("libraryId");
        start.reviewEditable = edit;
        opened = new CollectionsPage(CollectionsPageServices::forAppConfig(_config, std::move(close)), std::move(start), _pages);
    }
    *page = opened;
    _pages->addWidget(opened);
    _pages->setCurrentWidget(opened);
}

void DashboardScreen::openDonationCatalogue(const nlohmann::ordered_json& donation) {
    SupportLogger::action("DashboardScreen", "open workspace page: CollectionsPage", "initial donation");
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<QWidget>>();
    auto close = [self, page] {
        if (self && *page) self->closeWorkspacePage(*page);
    };
    CollectionsPageStart start;
    start.initialDonation = donation;
    auto* collections = new CollectionsPage(CollectionsPageServices::forAppConfig(_config, std::move(close)), std::move(start), _pages);
    *page = collections;
    _pages->addWidget(collections);
    _pages->setCurrentWidget(collections);
}

void DashboardScreen::closeWorkspacePage(QWidget* page) {
    const auto* placeholder = qobject_cast<WorkspacePlaceholderPage*>(page);
    const std::string type = placeholder ? placeholder->pageType().toStdString() : std::string(page->metaObject()->className());
    // A migration may have just completed there: the remap entry may now be offered.
    const bool databasePage = qobject_cast<DatabaseBackupPage*>(page) != nullptr;
    _pages->removeWidget(page);
    page->deleteLater();
    if (databasePage) _work->refreshRemap();
    // Pages opened from another page (the hub's cards) return to it; the others to the shell.
    _pages->setCurrentWidget(_pages->widget(_pages->count() - 1));
    SupportLogger::action("DashboardScreen", "return from workspace page: " + type);
    ++_overviewRefreshToken;
    updateOverview();
    updateTitle();
    loadNotificationInbox(false);
    loadNavigationCounts();
}

void DashboardScreen::openHelpLink(const std::string& name) {
    _drawer->hide();
    SupportLogger::action("DashboardScreen", "open help " + name);
    const QString url = QString::fromStdString(navigationHelpUrl(name));
    const bool opened = _options.openUrl ? _options.openUrl(url) : QDesktopServices::openUrl(QUrl(url));
    if (!opened) {
        const auto& texts = navigationTexts(LocalizationScope::current().language());
        SnackBar::showMessage(this, LocalizationScope::text(texts.helpLinkFailed));
    }
}

void DashboardScreen::openSoftwareInformation() {
    _drawer->hide();
    if (_options.showSoftwareInformation) {
        _options.showSoftwareInformation(this);
    } else {
        AboutScreenOptions options;
        AboutScreen about(_config, std::move(options), this);
        about.exec();
    }
    updateTitle();
}

void DashboardScreen::updateTitle() {
    if (_options.window.updateTitle) _options.window.updateTitle(LocalizationScope::text(shellTexts().windowTitle));
}

void DashboardScreen::firstFrame() {
    if (!isShown()) return;
    try {
        if (_options.window.setToNormal) {
            _options.window.setToNormal(LocalizationScope::text(shellTexts().windowTitle), true, std::nullopt);
        }
    } catch (const std::exception& error) {
        SupportLogger::error("DashboardScreen", "resizeWindow", error.what());
    }
    if (noMenuAccess()) return;
    loadNavigationPreference();
    _navigationCountTimer.start();
    startDashboardSession();
}

void DashboardScreen::openStartPage() {
    if (_startPageOpened || _start.kind != NavigationStart::Kind::Page) return;
    _startPageOpened = true;
    if (_pages->currentWidget() != _shell) return;  // the user already went elsewhere
    openWorkspacePage(_start.target, QString::fromStdString(_start.title));
}

void DashboardScreen::startDashboardSession() {
    if (_guard && !_guard->ensureActive()) return;
    if (!_guard && !isShown()) return;
    loadOrganizationContext();
}

void DashboardScreen::refreshHeader() {
    _header->setState(shellHeaderStateFor(_config, _tenants, _libraries, _logoFile, _libraryMenuOpen, _inbox));
}

void DashboardScreen::selectLibrary(const std::string& libraryId) {
    std::string id = libraryId;
    const bool listed = std::any_of(_libraries.begin(), _libraries.end(), [&](const Library& l) { return l.id == libraryId; });
    if (!listed) id = _header->state().activeLibrary.id;
    AppConfig* config = &_config;
    runInBackground(this, [config, id] { config->setActiveLibraryId(id); }, [] {},
                    [](std::exception_ptr failure) {
                        SupportLogger::log("DashboardScreen: library change failed: " + failureLogText(failure));
                    });
    if (isShown() && _libraryMenuOpen) {
        _libraryMenuOpen = false;
        refreshHeader();
    }
}

void DashboardScreen::takeLibraries(std::vector<Library> libraries) {
    _libraries = sortLibrariesByCreatedAt(std::move(libraries));
    const std::optional<std::string> active = _config.activeLibraryId();
    const bool listed = active && std::any_of(_libraries.begin(), _libraries.end(),
                                              [&](const Library& library) { return library.id == *active; });
    std::optional<std::string> chosen = active;
    if (!listed) chosen = _libraries.empty() ? std::nullopt : std::optional<std::string>(_libraries.front().id);
    if (chosen != active) {
        AppConfig* config = &_config;
        runInBackground(this, [config, chosen] { config->setActiveLibraryId(chosen); }, [] {},
                        [](std::exception_ptr failure) {
                            SupportLogger::log("DashboardScreen: library change failed: " + failureLogText(failure));
                        });
    }
    refreshHeader();
}

void DashboardScreen::openProfileEditor() {
    ProfileEditPageOptions options = _options.profile;
    if (!options.auth && _options.auth) options.auth = _options.auth;
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<ProfileEditPage>>();
    options.onBack = [self, page] {
        if (!self || !*page) return;
        self->_pages->removeWidget(*page);
        (*page)->deleteLater();
        self->_pages->setCurrentWidget(self->_shell);
        self->updateTitle();
    };
    auto* editor = new ProfileEditPage(_config, std::move(options), _pages);
    editor->setObjectName(QStringLiteral("profileEditPage"));
    *page = editor;
    _pages->addWidget(editor);
    _pages->setCurrentWidget(editor);
}

void DashboardScreen::handleLogout() {
    if (_loggingOut) return;
    SupportLogger::log("DashboardScreen: User logging out.");
    auto auth = authService();
    auto clearActor = _options.clearActor;
    if (!clearActor) {
        clearActor = [] {
            SqliteDatabase::instance().setCurrentActorContext(false, {}, std::nullopt, std::vector<std::string>{});
        };
    }
    runInBackground(
        this,
        [auth, clearActor] {
            try {
                if (auth) auth->logout();
            } catch (const std::exception& error) {
                SupportLogger::log(std::string("DashboardScreen: Logout service error: ") + error.what());
            }
            clearActor();
        },
        [this] {
            endSession();
            goToLogin();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::log("DashboardScreen: Logout service error: " + failureLogText(failure));
            endSession();
            goToLogin();
        });
}

void DashboardScreen::endSession() {
    // Nobody stays signed in behind the sign-in screen: the session's name, role and rights go too.
    try {
        _config.setSessionUser({});
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("DashboardScreen: Unable to clear the session: ") + error.what());
    }
}

void DashboardScreen::goToLogin() {
    if (_loggingOut) return;
    ScreenStack* stack = ScreenStack::of(this);
    if (!stack || !stack->isShowing(this)) return;
    _loggingOut = true;
    _inboxTimer.stop();
    if (_wizard) _wizard->hide();
    stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::login));
}

void DashboardScreen::openDrawer() {
    _drawer->setGeometry(layoutDirection() == Qt::RightToLeft ? width() - kSidebarWidth : 0, 0, kSidebarWidth, height());
    _drawer->show();
    _drawer->raise();
}

void DashboardScreen::arrange() {
    const bool desktop = shellHeaderLayout(ShellHeaderForm::Dashboard, window()->width()).desktop;
    _sidebar->setVisible(desktop);
    if (desktop) _drawer->hide();
    const bool wide = !desktop || _sidebarExpanded;
    if (wide != _navigation->state().wide) rebuildNavigation();
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
    updateOverview();
    if (_drawer->isVisible()) openDrawer();
}

void DashboardScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        updateOverview();
        updateTitle();
        refreshHeader();
        rebuildNavigation();
    }
}

bool DashboardScreen::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget))) {
            if (_drawer->isVisible() && widget != _drawer && !_drawer->isAncestorOf(widget)) _drawer->hide();
            if (_guard && type == QEvent::MouseButtonPress) _guard->recordUserActivity();
            if (_guard && type == QEvent::Wheel) _guard->recordUserActivity();
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::shared_ptr<LibraryService> DashboardScreen::libraryService() const {
    if (_options.library) return _options.library();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->library() : nullptr;
}

std::shared_ptr<AuthService> DashboardScreen::authService() const {
    if (_options.auth) return _options.auth();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->auth() : nullptr;
}

std::shared_ptr<CloudSessionService> DashboardScreen::cloudSession() const {
    if (_options.session) return _options.session();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->session() : nullptr;
}

}  // namespace shelvora

#include "moc_dashboard_screen.cpp"

#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Dashboard shell (features/dashboard): the Qt-free rules sit in domain: the scope keys that
// decide which session-bound work restarts (dashboard_scope_keys), that work behind small seams
// until its subsystems exist (dashboard_session_work: cloud backup session, scheduled-report
// runner, remap availability; released cloud backup first), the cloud idle guard on an injected
// timer (cloud_session_guard), the organization load with its placeholders and library order
// (organization_context), the inbox's scope, single flight and badge (notification_inbox_state),
// the library profile questions (library_profile_wizard_state) and the header measures per window
// width (header_layout_rules), and the reading of the overview map (dashboard_overview_figures:
// missing parts read as empty, numbers in ICU compact and decimal forms). presentation holds
// DashboardScreen, the one header component ShellHeader used by the dashboard and by
// MainPageHeader, the scan-desk form, the profile wizard dialog and the home panel
// DashboardOverview (dashboard_screen_overview.cpp hands it the shell's settings; it shows the
// kept snapshot, then fresh figures, and only the newest load changes it).
// tests/tools/sign_in_gallery shows them too (--scene dashboard, overview, inbox, ...).

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/dashboard_notification_item.h"
#include "core/models/library.h"
#include "core/utils/clock.h"
#include "core/widgets/header_preference_controls.h"
#include "core/widgets/window_control.h"
#include "features/settings/presentation/software_update_backend.h"
#include "features/dashboard/domain/dashboard_session_work.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/dashboard/domain/navigation_preference_state.h"
#include "features/dashboard/domain/notification_inbox_state.h"
#include "features/dashboard/presentation/library_profile_wizard_dialog.h"
#include "features/dashboard/presentation/profile_edit_page.h"

class QStackedWidget;

namespace shelvora {

struct MembersPageServices;

class CirculationService;
class DocumentPrinter;
class MemberService;
class PublicPageService;
class ReadingRoomService;
class ReportingService;
class VisitorService;

class AppConfig;
class LibraryCardsPage;
class AppConfigNotifier;
class AuthService;
class DashboardOverview;
class DashboardService;
class CloudSessionGuard;
class CloudSessionService;
class LibraryService;
class NavigationCountService;
class NavigationSidebar;
class ShellHeader;

namespace legacy_migration {
class LegacyMigrationService;
}

// The notification inbox as the dashboard reaches it; each call runs on a worker.
struct DashboardInboxPort {
    std::function<std::vector<DashboardNotificationItem>(const std::string& tenantId)> loadItems;
    std::function<std::optional<SystemTime>(const std::string& tenantId)> loadLastSeen;
    std::function<void(const std::string& tenantId, SystemTime seen)> markSeen;
};

// What the dashboard reaches outside itself. Unset hooks take the application's services from
// AppConfig's backend manager; tests pass stubs.
struct DashboardScreenOptions {
    WindowControl window = WindowControl::inert();
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<AuthService>()> auth;
    // The cloud session; unset: the backend manager's.
    std::function<std::shared_ptr<CloudSessionService>()> session;
    HeaderPreferenceControls::PreferencesProvider preferences;
    std::function<DashboardInboxPort()> inbox;
    // Clears the local store's acting user after sign-out (runs on a worker).
    std::function<void()> clearActor;
    DashboardSessionSeams seams = DashboardSessionSeams::idle();
    ProfileEditPageOptions profile;
    // How often the inbox refreshes itself.
    int inboxRefreshMs = 30000;
    // The sidebar counts of the mode; unset: the backend manager's.
    std::function<std::shared_ptr<NavigationCountService>()> navigationCounts;
    // The overview of the mode; unset: the backend manager's.
    std::function<std::shared_ptr<DashboardService>()> dashboard;
    // How often the sidebar counts refresh while the dashboard is on top.
    int navigationCountRefreshMs = 30000;
    // Opens a help link in the system browser; unset: the desktop's URL handler.
    std::function<bool(const QString& url)> openUrl;
    // The update service of the "Software Update" page; unset: the product's.
    SoftwareUpdateBackendFactory softwareUpdate;
    // The public page service of the Public Page settings; unset: the backend manager's.
    std::function<std::shared_ptr<PublicPageService>()> publicPage;
    // Shows the software information dialog and waits for it; unset: the about screen.
    std::function<void(QWidget* parent)> showSoftwareInformation;
    // The reports of the mode; unset: the backend manager's.
    std::function<std::shared_ptr<ReportingService>()> reporting;
    // The visitor register of the mode; unset: the backend manager's.
    std::function<std::shared_ptr<VisitorService>()> visitors;
    // The reading-room desk's services of the mode and the circulation member lookup and member
    // pictures of its reservation dialog; unset: the backend manager's.
    std::function<std::shared_ptr<ReadingRoomService>()> readingRooms;
    std::function<std::shared_ptr<CirculationService>()> circulation;
    std::function<std::shared_ptr<MemberService>()> members;
    // The migration service Migration Remap reads the previous database with; unset: the installed
    // copy tool's.
    std::function<std::shared_ptr<legacy_migration::LegacyMigrationService>()> migrationRemapLegacyService;
    // The printer the acquisition manager prints bills and goods receipts to; unset: the
    // system's print dialog over the page.
    std::shared_ptr<DocumentPrinter> printer;
    // The time the visitor desk and the reading-room desk read for their "today" and the day their
    // dialogs open on; unset: the system clock. Give the clock the local store reads, so that a page
    // and the records it shows agree on the day.
    std::shared_ptr<const Clock> clock;
};

// The main window after sign-in ("/dashboard"): the header with library selector, notification
// inbox and profile menu over the content, beside the sidebar panel (from 1024 px) or with a
// drawer. It loads the organization and libraries off the UI thread, asks an administrator the
// library profile questions while the profile needs them, keeps the cloud session's idle timer,
// and runs the session-bound work by its scope keys.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 304;
    static constexpr int kCollapsedSidebarWidth = 80;

    DashboardScreen(AppConfig& config, DashboardScreenOptions options = {}, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    ShellHeader* header() const { return _header; }
    // The user-preference store the header's theme control saves to; the pages' headers use it too.
    const HeaderPreferenceControls::PreferencesProvider& preferences() const { return _options.preferences; }
    QWidget* sidebarPanel() const { return _sidebar; }
    QWidget* drawer() const { return _drawer; }
    LibraryProfileWizardDialog* libraryProfileWizard() const { return _wizard; }
    QWidget* currentPage() const;
    bool organizationContextSettled() const { return _settled; }
    bool organizationContextLoaded() const { return _loaded; }
    const std::vector<Tenant>& tenants() const { return _tenants; }
    const std::vector<Library>& libraries() const { return _libraries; }
    const NotificationInboxState& inbox() const { return _inbox; }
    bool isLoggingOut() const { return _loggingOut; }

    void selectLibrary(const std::string& libraryId);
    // Takes the list a page hands back (the library manager): sorted, with the active library kept
    // when listed, else the first, else none.
    void takeLibraries(std::vector<Library> libraries);
    void openProfileEditor();
    void handleLogout();
    void openNotificationInbox();
    void openDrawer();
    // The inbox calls of the current mode (workspace headers use the same).
    DashboardInboxPort inboxPort() const;

    // The sidebar as it stands, and what it is built from.
    NavigationSidebar* navigation() const { return _navigation; }
    NavigationSidebar* drawerNavigation() const { return _drawerNavigation; }
    bool sidebarExpanded() const { return _sidebarExpanded; }
    void setSidebarExpanded(bool expanded);
    void toggleNavigationGroup(NavigationGroup group);
    void chooseNavigationView(const std::string& view);
    // Stores the changed parts of the preference off the UI thread; the sidebar follows at once.
    void saveNavigationPreference(std::optional<std::string> view, std::optional<std::vector<std::string>> quickIds);
    const NavigationPreference& navigationPreference() const { return _navigationPreference.current(); }
    void showQuickMenuEditor();
    // Pushes the page a sidebar row names over the shell; back returns to the shell and refreshes it.
    void openWorkspacePage(const NavigationTarget& target, const QString& title);
    void openHelpLink(const std::string& name);
    void openSoftwareInformation();
    // The sidebar counts of the current scope (none while another scope's are pending).
    const std::map<std::string, std::int64_t>& navigationCounts() const { return _navigationCounts; }
    bool loadingNavigationCounts() const { return _loadingNavigationCounts; }
    // Bumped whenever a workspace page closes, so the overview reloads its figures.
    std::uint64_t overviewRefreshToken() const { return _overviewRefreshToken; }
    DashboardOverview* overview() const { return _overview; }
    // Opens the workspace page of a "Needs attention" entry.
    void openDashboardInsight(const std::string& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void configChanged();
    void firstFrame();
    // A role without the overview starts on its first page, once the organization is settled.
    void openStartPage();
    bool noMenuAccess() const { return _start.kind == NavigationStart::Kind::NoMenuAccess; }
    void startDashboardSession();
    void loadOrganizationContext();
    void offerLibraryProfile(const std::string& tenantId);
    void startNotificationInbox();
    void loadNotificationInbox(bool showLoading, std::function<void(bool loaded)> then = {});
    void refreshHeader();
    void arrange();
    void updateTitle();
    void rebuildNavigation();
    void loadNavigationPreference();
    void storeNavigationPreference(NavigationPreference preference);
    void closeWorkspacePage(QWidget* page);
    // The members page opened on one member's overview (from a service request).
    void openMemberReview(const std::string& memberId);
    // The members page over Library Cards, for making a card list there.
    void openMembersForCardList(QPointer<LibraryCardsPage> cards);
    // The collections page over the shell, with a donated item of the accounts desk to catalogue.
    void openDonationCatalogue(const nlohmann::ordered_json& donation);
    // The members or collections page on a record of a data-quality finding, over the review.
    void openQualityRecord(const nlohmann::ordered_json& entity, bool edit);
    // Label printing (dashboard_label_pages.cpp): the pages that make and print label lists, each
    // opened on top of the others; `left` runs once the page has been closed.
    QWidget* pushWorkspacePage(const std::function<QWidget*(std::function<void()> close)>& make,
                               std::function<void()> left = {});
    QWidget* makeCollectionsPage(std::function<void()> close);
    QWidget* makePeriodicalsPage(std::function<void()> close, const std::string& initialSearch = {});
    QWidget* makeReportsPage(const NavigationTarget& target, std::function<void()> close);
    QWidget* makePrintLabelsPage(std::optional<std::string> initialListId, std::function<void()> close);
    // The members page's ways to the member types and membership plans pages.
    MembersPageServices membersPageServices();
    // Opens the Print Labels page on a new list and returns once the user has left it.
    void openLabelPrintingAndWait(const std::string& listId);
    // Counts (dashboard_screen_counts.cpp): one load at a time, applied only while its scope is current.
    void loadNavigationCounts();
    std::string currentNavigationCountScope() const;
    bool dashboardOnTop() const;
    // Overview (dashboard_screen_overview.cpp): hands the overview the shell's current settings.
    void updateOverview();
    std::shared_ptr<DashboardService> dashboardService() const;
    bool isShown() const;
    void endSession();
    void goToLogin();

    std::shared_ptr<LibraryService> libraryService() const;
    std::shared_ptr<AuthService> authService() const;
    std::shared_ptr<CloudSessionService> cloudSession() const;
    std::shared_ptr<NavigationCountService> navigationCountService() const;

    AppConfig& _config;
    DashboardScreenOptions _options;
    NavigationStart _start;
    bool _startPageOpened = false;
    AppConfigNotifier* _notifier = nullptr;
    QStackedWidget* _pages = nullptr;
    QWidget* _shell = nullptr;
    ShellHeader* _header = nullptr;
    QWidget* _sidebar = nullptr;
    QWidget* _drawer = nullptr;
    NavigationSidebar* _navigation = nullptr;
    NavigationSidebar* _drawerNavigation = nullptr;
    std::array<bool, kNavigationGroupCount> _groupExpanded{};
    bool _sidebarExpanded = true;
    NavigationPreferenceState _navigationPreference;
    std::uint64_t _overviewRefreshToken = 0;
    DashboardOverview* _overview = nullptr;
    QWidget* _overviewScroll = nullptr;
    bool _overviewReady = false;
    QPointer<LibraryProfileWizardDialog> _wizard;

    std::vector<Tenant> _tenants;
    std::vector<Library> _libraries;
    std::optional<std::filesystem::path> _logoFile;
    bool _settled = false;
    bool _loaded = false;
    bool _libraryMenuOpen = false;
    bool _loggingOut = false;

    NotificationInboxState _inbox;
    QTimer _inboxTimer;
    std::map<std::string, std::int64_t> _navigationCounts;
    std::optional<std::string> _navigationCountScope;
    bool _loadingNavigationCounts = false;
    QTimer _navigationCountTimer;
    std::unique_ptr<DashboardSessionWork> _work;
    std::shared_ptr<CloudSessionService> _session;
    std::unique_ptr<CloudSessionGuard> _guard;
    std::uint64_t _forcedLogoutListener = 0;
};

}  // namespace shelvora

#include "dashboard_gallery_scenes.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/services/interfaces/navigation_count_service.h"
#include "core/services/user_preference_backend.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/library_profile_wizard_dialog.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/shell_header.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"

namespace shelvora {

namespace {

using namespace std::chrono_literals;

class GalleryPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

std::shared_ptr<testing::StubLibraryService> galleryLibraries(bool askProfile) {
    auto service = std::make_shared<testing::StubLibraryService>();
    service->tenants = {{"t1", "City Public Library", std::nullopt}};
    Library main;
    main.id = "b1";
    main.name = "Main Library";
    main.createdAt = "2024-01-01";
    Library branch;
    branch.id = "b2";
    branch.name = "Riverside Branch";
    branch.createdAt = "2024-03-01";
    service->libraries = {main, branch};
    service->dna.status = askProfile ? "not_started" : "completed";
    return service;
}

DashboardInboxPort galleryInbox() {
    DashboardInboxPort port;
    const SystemTime now = std::chrono::system_clock::now();
    port.loadItems = [now](const std::string&) {
        return std::vector<DashboardNotificationItem>{
            {"1", "Book due tomorrow", "\"The Hungry Tide\" is due on 18 December.", "Ayesha Rahman", now - 5min},
            {"2", "Membership renewed", "Annual plan renewed until December 2027.", "Karim Hossain", now - 2h},
            {"3", "", "", "", now - 26h}};
    };
    port.loadLastSeen = [](const std::string&) { return std::optional<SystemTime>(); };
    port.markSeen = [](const std::string&, SystemTime) {};
    return port;
}

// The window with `front` drawn at `at` (window coordinates), dimmed behind when it is a dialog.
QImage galleryComposite(QWidget* window, QWidget* front, QPoint at, bool dim) {
    QImage image = window->grab().toImage();
    if (!front) return image;
    QPainter painter(&image);
    if (dim) painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
    painter.drawImage(at, front->grab().toImage());
    return image;
}

// A menu of the header drawn open under its trigger (at the trigger's end edge when it would
// leave the window).
std::function<QImage()> galleryMenuUnder(QWidget* window, QWidget* trigger, QMenu* menu,
                                         const std::function<void()>& fill) {
    return [window, trigger, menu, fill] {
        fill();
        menu->adjustSize();
        menu->ensurePolished();
        QPoint at = trigger->mapTo(window, QPoint(0, trigger->height() + 6));
        const bool rtl = window->layoutDirection() == Qt::RightToLeft;
        if (rtl) at.setX(at.x() + trigger->width() - menu->sizeHint().width());
        at.setX(std::clamp(at.x(), 8, std::max(8, window->width() - menu->sizeHint().width() - 8)));
        menu->resize(menu->sizeHint());
        return galleryComposite(window, menu, at, false);
    };
}

// Badge counts as a mid-sized library has them.
class GalleryNavigationCounts final : public NavigationCountService {
public:
    NavigationCounts getCounts(const std::string&, const std::optional<std::string>&) override {
        return {{{"collections", 48213}, {"accessions", 131907}, {"periodicals", 86}, {"members", 2140},
                 {"plans", 6}, {"member_types", 5}, {"libraries", 3}, {"staff_roles", 4}, {"staff_accounts", 17}}};
    }
};

// The overview of a busy branch in the middle of the year.
class GalleryDashboard final : public DashboardService {
public:
    nlohmann::ordered_json getOverview(const std::string&, const std::string&, const std::string& period) override {
        auto overview = nlohmann::ordered_json::parse(R"({
          "kpis": {"totalItems": 48213, "itemsAdded": 126, "activeMembers": 1874, "totalMembers": 2140,
                   "circulated": 642, "issues": 251, "renewals": 88, "returns": 263, "reservations": 40,
                   "currentlyBorrowed": 1312, "overdue": 37, "circulationChangePercent": 8.4},
          "collection": {"total": 48213, "segments": [
              {"key": "book", "label": "book", "value": 39120}, {"key": "journal", "label": "journal", "value": 3904},
              {"key": "thesis", "label": "thesis", "value": 2210}, {"key": "dvd", "label": "dvd", "value": 1402},
              {"key": "map", "label": "map", "value": 911}, {"key": "ebook", "label": "ebook", "value": 666}]},
          "membership": {"total": 2140, "active": 1874, "new": 42, "expired": 188, "inactive": 78, "expiringSoon": 12,
              "pending": 0, "distribution": [{"label": "Student", "value": 1320}, {"label": "Staff", "value": 410},
              {"label": "Public annual", "value": 290}, {"label": "Unassigned", "value": 120}]},
          "circulation": {"issues": 251, "returns": 263, "renewals": 88, "reservations": 40, "activeReservations": 9,
              "overdue": 37, "series": []},
          "accounts": {"enabled": true, "currencyCode": "USD", "collectedMinor": 184250, "expenseMinor": 62000,
              "outstandingMinor": 23575},
          "insights": [{"key": "overdue", "severity": "critical", "value": 37},
                       {"key": "expiring_members", "severity": "warning", "value": 12},
                       {"key": "reservations", "severity": "info", "value": 9},
                       {"key": "circulation_change", "severity": "positive", "value": 8.4}]})");
        static const char* kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        static const int kIssues[] = {42, 51, 38, 47, 55, 12, 6};
        auto& series = overview["circulation"]["series"];
        for (int i = 0; i < 7; ++i) {
            series.push_back({{"label", period == "daily" ? std::to_string(i * 4 / 10) + std::to_string(i * 4 % 10) + ":00"
                                                          : std::string(kDays[i])},
                              {"issues", kIssues[i]}, {"returns", kIssues[(i + 2) % 7]}, {"renewals", kIssues[i] / 3},
                              {"reservations", kIssues[(i + 4) % 7] / 5}});
        }
        if (period == "daily") series.erase(series.end() - 1);
        return overview;
    }
    std::optional<nlohmann::ordered_json> getCachedOverview(const std::string&, const std::string&,
                                                            const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace

bool isDashboardGalleryScene(const QString& scene) {
    static const QStringList kScenes{QStringLiteral("dashboard"),    QStringLiteral("dashboard-narrow"),
                                     QStringLiteral("profile-menu"), QStringLiteral("inbox"),
                                     QStringLiteral("library-menu"), QStringLiteral("library-wizard"),
                                     QStringLiteral("workspace-header"), QStringLiteral("scan-desk"),
                                     QStringLiteral("sidebar"),      QStringLiteral("sidebar-rail"),
                                     QStringLiteral("sidebar-quick"), QStringLiteral("sidebar-drawer"),
                                     QStringLiteral("workspace-placeholder"), QStringLiteral("quick-editor"),
                                     QStringLiteral("hub-search"),   QStringLiteral("hub-reports"),
                                     QStringLiteral("overview")};
    return kScenes.contains(scene);
}

DashboardGalleryScene showDashboardGalleryScene(const QString& scene, AppConfig& config,
                                                std::shared_ptr<testing::StubAuthService> auth) {
    static GalleryPreferences preferences;
    config.setTenantId("t1");
    auto library = galleryLibraries(scene == QLatin1String("library-wizard"));
    DashboardGalleryScene shown;

    if (scene == QLatin1String("workspace-header") || scene == QLatin1String("scan-desk")) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        MainPageHeaderOptions options;
        options.library = [library] { return library; };
        options.inbox = galleryInbox;
        options.preferences = []() -> UserPreferenceBackend& { return preferences; };
        options.onGuide = [] {};
        if (scene == QLatin1String("scan-desk")) {
            options.scanDeskMode = true;
            options.deskMode = "return";
            options.showDeskSettings = true;
            options.onDeskSettings = [] {};
        }
        column->addWidget(new MainPageHeader(config, options, page));
        auto* body = new QLabel(scene == QLatin1String("scan-desk") ? QStringLiteral("Circulation desk page")
                                                                    : QStringLiteral("Workspace page"));
        body->setAlignment(Qt::AlignCenter);
        column->addWidget(body, 1);
        page->resize(scene == QLatin1String("scan-desk") ? 1180 : 1280, 420);
        shown.window = page;
        return shown;
    }

    DashboardScreenOptions options;
    options.library = [library] { return library; };
    options.auth = [auth] { return auth; };
    options.session = [] { return std::shared_ptr<CloudSessionService>(); };
    options.preferences = []() -> UserPreferenceBackend& { return preferences; };
    options.inbox = galleryInbox;
    options.clearActor = [] {};
    options.navigationCounts = [] { return std::make_shared<GalleryNavigationCounts>(); };
    options.dashboard = [] { return std::make_shared<GalleryDashboard>(); };
    auto* dashboard = new DashboardScreen(config, options);
    const bool narrow = scene == QLatin1String("dashboard-narrow") || scene == QLatin1String("sidebar-drawer");
    // The overview scene is tall enough to show the whole panel.
    dashboard->resize(narrow ? 900 : 1366, scene == QLatin1String("overview") ? 1320 : 760);
    shown.window = dashboard;
    ShellHeader* header = dashboard->header();
    if (scene == QLatin1String("profile-menu")) {
        shown.draw = galleryMenuUnder(dashboard, header->profileButton(), header->profileMenu(),
                                      [header] { header->fillProfileMenu(); });
    } else if (scene == QLatin1String("inbox")) {
        shown.draw = galleryMenuUnder(dashboard, header->bellButton(), header->inboxMenu(),
                                      [header] { header->fillInboxMenu(); });
    } else if (scene == QLatin1String("library-menu")) {
        shown.draw = galleryMenuUnder(dashboard, header->librarySelector(), header->libraryMenu(),
                                      [header] { header->fillLibraryMenu(); });
    } else if (scene == QLatin1String("sidebar") || scene == QLatin1String("sidebar-drawer")) {
        dashboard->toggleNavigationGroup(NavigationGroup::CollectionManager);
        dashboard->toggleNavigationGroup(NavigationGroup::Settings);
        if (scene == QLatin1String("sidebar-drawer")) {
            shown.draw = [dashboard] {
                dashboard->openDrawer();
                return dashboard->grab().toImage();
            };
        }
    } else if (scene == QLatin1String("sidebar-rail")) {
        dashboard->toggleNavigationGroup(NavigationGroup::MemberManager);
        dashboard->setSidebarExpanded(false);
    } else if (scene == QLatin1String("sidebar-quick") || scene == QLatin1String("quick-editor")) {
        dashboard->chooseNavigationView(NavigationPreference::kViewQuick);
        if (scene == QLatin1String("quick-editor")) {
            shown.draw = [dashboard] {
                dashboard->showQuickMenuEditor();
                auto* editor = dashboard->findChild<QDialog*>(QStringLiteral("quick-menu-editor"));
                if (!editor) return dashboard->grab().toImage();
                editor->ensurePolished();
                const QPoint at((dashboard->width() - editor->width()) / 2, (dashboard->height() - editor->height()) / 2);
                return galleryComposite(dashboard, editor, at, true);
            };
        }
    } else if (scene == QLatin1String("workspace-placeholder")) {
        dashboard->openWorkspacePage({"AccessionRegisterPage", "", {}}, QStringLiteral("Accession Register"));
    } else if (scene == QLatin1String("hub-search") || scene == QLatin1String("hub-reports")) {
        dashboard->openWorkspacePage({"NavigationHubPage", scene == QLatin1String("hub-search") ? "search" : "reports", {}},
                                     QString());
    } else if (scene == QLatin1String("library-wizard")) {
        shown.draw = [dashboard] {
            QWidget* wizard = dashboard->libraryProfileWizard();
            if (!wizard) return dashboard->grab().toImage();
            const QPoint at((dashboard->width() - wizard->width()) / 2, (dashboard->height() - wizard->height()) / 2);
            return galleryComposite(dashboard, wizard, at, true);
        };
    }
    return shown;
}

}  // namespace shelvora

#include "features/dashboard/presentation/main_page_header.h"

#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/dashboard_notification_inbox_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/domain/organization_context.h"
#include "features/dashboard/presentation/application_preferences.h"
#include "features/dashboard/presentation/scan_desk_header.h"
#include "features/dashboard/presentation/shell_header.h"

namespace shelvora {

MainPageHeader::MainPageHeader(AppConfig& config, MainPageHeaderOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("mainPageHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto back = [this] {
        if (_options.onBack) {
            _options.onBack();
        } else if (QWidget* page = window(); page && page != this) {
            page->close();
        }
    };
    const auto menuOpen = [this](bool open) {
        if (open == _libraryMenuOpen) return;
        _libraryMenuOpen = open;
        refresh();
    };
    if (_options.scanDeskMode) {
        ScanDeskHeader::Actions actions;
        actions.onBack = back;
        actions.onContextMenuOpen = [this, menuOpen](bool open) {
            menuOpen(open);
            if (open) loadOrganizationContext();
        };
        actions.onSelectLibrary = [this](const std::string& id) { selectLibrary(id); };
        actions.onDeskModeChanged = _options.onDeskModeChanged;
        actions.onDeskSettings = _options.onDeskSettings;
        actions.showDeskSettings = _options.showDeskSettings;
        actions.onGuide = _options.onGuide;
        _scanDesk = new ScanDeskHeader(std::move(actions), this);
        layout->addWidget(_scanDesk);
    } else {
        ShellHeaderActions actions;
        actions.onBack = back;
        actions.onLibraryMenuOpen = menuOpen;
        actions.onSelectLibrary = [this](const std::string& id) { selectLibrary(id); };
        actions.onInboxOpened = [this] {
            if (_config.tenantId()) loadNotifications(true);
        };
        actions.onInboxRetry = actions.onInboxOpened;
        actions.onEditProfile = [this] {
            if (_options.onEditProfile) {
                _options.onEditProfile();
            } else if (auto* home = dashboard()) {
                home->openProfileEditor();
            }
        };
        actions.onLogout = [this] {
            if (_options.onLogout) {
                _options.onLogout();
            } else if (auto* home = dashboard()) {
                home->handleLogout();
            }
        };
        if (!_options.preferences) {
            // The page's theme control saves where the dashboard's does.
            const DashboardScreen* home = dashboard();
            _options.preferences = home && home->preferences() ? home->preferences() : applicationPreferences(_config);
        }
        actions.preferences = _options.preferences;
        _header = new ShellHeader(_config, ShellHeaderForm::Workspace, std::move(actions), this);
        layout->addWidget(_header);
    }
    refresh();
}

DashboardScreen* MainPageHeader::dashboard() const {
    for (QObject* node = parent(); node; node = node->parent()) {
        if (auto* home = qobject_cast<DashboardScreen*>(node)) return home;
    }
    return nullptr;
}

void MainPageHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_loadStarted) return;
    _loadStarted = true;
    loadOrganizationContext();
}

void MainPageHeader::setDeskMode(const std::string& mode) {
    _options.deskMode = mode;
    refresh();
}

void MainPageHeader::refresh() {
    const auto state = shellHeaderStateFor(_config, _tenants, _libraries, _logoFile, _libraryMenuOpen, _inbox);
    if (_header) _header->setState(state);
    if (_scanDesk) _scanDesk->setState(state, _options.deskMode);
}

void MainPageHeader::loadOrganizationContext() {
    std::shared_ptr<LibraryService> service;
    if (_options.library) {
        service = _options.library();
    } else {
        auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
        if (manager) service = manager->library();
    }
    const auto inputs = OrganizationContextInputs::of(_config);
    const auto texts = organizationContextTextsNow();
    AppConfig* config = &_config;
    runInBackground(
        this,
        [service, inputs, texts, config] {
            if (!service) throw std::runtime_error("the library service is not available");
            OrganizationLoadOptions options;
            options.visibleToSessionOnly = true;
            auto context = shelvora::loadOrganizationContext(*service, inputs, texts, options);
            if (context.tenantIdToStore) config->setTenantId(context.tenantIdToStore);
            if (context.activeLibraryIdToStore) config->setActiveLibraryId(context.activeLibraryIdToStore);
            return context;
        },
        [this](OrganizationContext context) {
            _tenants = std::move(context.tenants);
            _libraries = std::move(context.libraries);
            _logoFile = context.logoFile;
            _contextLoaded = true;
            refresh();
            loadNotifications(false);
        },
        [](std::exception_ptr failure) {
            SupportLogger::log("MainPageHeader: context load error: " + failureLogText(failure));
        });
}

void MainPageHeader::selectLibrary(const std::string& libraryId) {
    AppConfig* config = &_config;
    runInBackground(
        this, [config, libraryId] { config->setActiveLibraryId(libraryId); },
        [this] {
            _libraryMenuOpen = false;
            refresh();
            if (_options.onLibraryChanged) _options.onLibraryChanged();
        },
        [](std::exception_ptr failure) {
            SupportLogger::log("MainPageHeader: library change failed: " + failureLogText(failure));
        });
}

DashboardInboxPort MainPageHeader::inboxPort() const {
    if (_options.inbox) return _options.inbox();
    if (auto* home = dashboard()) return home->inboxPort();
    return {};
}

void MainPageHeader::loadNotifications(bool markSeen) {
    const auto tenant = _config.tenantId();
    const bool canView =
        _config.hasPermission("notifications.view") && _config.hasPermission("notifications.history.view");
    const auto port = inboxPort();
    if (!tenant || !canView || !port.loadItems) return;
    const std::string scope = notificationInboxScopeKey(DashboardScopeInputs::of(_config));
    _inbox.startScope(scope, {canView, true});
    if (!_inbox.beginLoad(scope, {canView, true})) return;
    runInBackground(
        this,
        [port, tenant = *tenant, markSeen] {
            std::pair<std::vector<DashboardNotificationItem>, std::optional<SystemTime>> answer;
            answer.first = port.loadItems(tenant);
            answer.second = port.loadLastSeen ? port.loadLastSeen(tenant) : std::nullopt;
            if (markSeen && port.markSeen) {
                if (const auto newest = DashboardNotificationInboxService::newestTimestamp(answer.first);
                    newest && (!answer.second || *newest > *answer.second)) {
                    port.markSeen(tenant, *newest);
                    answer.second = newest;
                }
            }
            return answer;
        },
        [this, scope](std::pair<std::vector<DashboardNotificationItem>, std::optional<SystemTime>> answer) {
            _inbox.finishLoad(scope, std::move(answer.first));
            _inbox.setLastSeen(scope, answer.second);
            refresh();
        },
        [this, scope](std::exception_ptr failure) {
            SupportLogger::error("MainPageHeader", "load notifications", failureLogText(failure));
            _inbox.failLoad(scope);
            refresh();
        });
}

}  // namespace shelvora

#include "moc_main_page_header.cpp"

// The dashboard's loads: the organization context with the library profile questions, and the
// notification inbox. Every call runs on a worker; answers count only while the dashboard shows.
#include <QApplication>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/cloud_session.h"
#include "core/services/dashboard_notification_inbox_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/domain/cloud_session_guard.h"
#include "features/dashboard/domain/organization_context.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/library_profile_wizard_dialog.h"
#include "features/dashboard/presentation/shell_header_texts.h"

namespace shelvora {

namespace {

struct DashboardOrganizationAnswer {
    std::optional<OrganizationContext> context;
    bool sessionExpired = false;
};

bool dashboardCanViewInbox(const AppConfig& config) {
    return config.hasPermission("notifications.view") && config.hasPermission("notifications.history.view");
}

}  // namespace

void DashboardScreen::loadOrganizationContext() {
    if (!isShown()) return;
    if (_guard && !_guard->ensureActive()) return;
    const auto inputs = OrganizationContextInputs::of(_config);
    const auto texts = organizationContextTextsNow();
    auto service = libraryService();
    auto session = _session;
    AppConfig* config = &_config;
    runInBackground(
        this,
        [=] {
            if (!service) throw std::runtime_error("the library service is not available");
            OrganizationLoadOptions options;
            if (session) options.hasValidToken = [session] { return session->getValidToken().has_value(); };
            DashboardOrganizationAnswer answer;
            try {
                auto context = shelvora::loadOrganizationContext(*service, inputs, texts, options);
                // The stored choice is repaired here: each setter saves "config.json".
                if (context.tenantIdToStore) config->setTenantId(context.tenantIdToStore);
                if (context.activeLibraryIdToStore) config->setActiveLibraryId(context.activeLibraryIdToStore);
                answer.context = std::move(context);
            } catch (const OrganizationSessionExpired&) {
                answer.sessionExpired = true;
            }
            return answer;
        },
        [this](DashboardOrganizationAnswer answer) {
            if (answer.sessionExpired) {
                if (_guard) _guard->expire();
                return;
            }
            if (!isShown()) return;
            _tenants = std::move(answer.context->tenants);
            _libraries = std::move(answer.context->libraries);
            _logoFile = answer.context->logoFile;
            _settled = true;
            _loaded = true;
            _overviewReady = true;
            refreshHeader();
            updateOverview();
            loadNavigationCounts();
            if (_config.isAdmin()) offerLibraryProfile(answer.context->tenantId);
            openStartPage();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::log("DashboardScreen: Organization load error: " + failureLogText(failure));
            if (!isShown()) return;
            _settled = true;
            _overviewReady = true;
            refreshHeader();
            updateOverview();
            openStartPage();
        });
}

void DashboardScreen::offerLibraryProfile(const std::string& tenantId) {
    auto service = libraryService();
    runInBackground(
        this,
        [service, tenantId] {
            if (!service) throw std::runtime_error("the library service is not available");
            return service->getLibraryDna(tenantId);
        },
        [this, service, tenantId](LibraryDnaProfile profile) {
            if (!isShown() || !profile.requiresSetup() || _wizard) return;
            QPointer<DashboardScreen> self(this);
            auto save = [self, service, tenantId](const LibraryProfileWizardState::Save& step,
                                                  nlohmann::ordered_json answers,
                                                  std::function<void(std::optional<std::string>)> done) {
                if (!self) return;
                runInBackground(
                    self.data(),
                    [service, tenantId, step, answers = std::move(answers)] {
                        service->saveLibraryDna(tenantId, answers, step.nextStep, step.status);
                    },
                    [done] { done(std::nullopt); },
                    [done](std::exception_ptr failure) { done(describeFailure(failure)); });
            };
            _wizard = new LibraryProfileWizardDialog(profile, std::move(save), this);
            _wizard->setAttribute(Qt::WA_DeleteOnClose);
            _wizard->open();
        },
        [](std::exception_ptr failure) {
            SupportLogger::log("DashboardScreen: Organization load error: " + failureLogText(failure));
        });
}

DashboardInboxPort DashboardScreen::inboxPort() const {
    if (_options.inbox) return _options.inbox();
    AppConfig* config = &_config;
    auto preferences = _options.preferences;
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    auto notifications = manager ? manager->notifications() : nullptr;
    const auto service = [config, preferences, notifications] {
        return DashboardNotificationInboxService(*config, preferences(), [notifications](const std::string& id) {
            if (!notifications) throw std::runtime_error("the notification service is not available");
            return nlohmann::json(notifications->overview(id));
        });
    };
    DashboardInboxPort port;
    port.loadItems = [service](const std::string& tenant) { return service().loadItems(tenant); };
    port.loadLastSeen = [service](const std::string& tenant) { return service().loadLastSeen(tenant); };
    port.markSeen = [service](const std::string& tenant, SystemTime seen) { service().markSeen(tenant, seen); };
    return port;
}

void DashboardScreen::startNotificationInbox() {
    if (!isShown()) return;
    const std::string scope = notificationInboxScopeKey(DashboardScopeInputs::of(_config));
    if (_inbox.scope() == scope) return;
    _inboxTimer.stop();
    const auto tenant = _config.tenantId();
    if (!_inbox.startScope(scope, {dashboardCanViewInbox(_config), tenant.has_value()})) {
        refreshHeader();
        return;
    }
    auto port = inboxPort();
    runInBackground(
        this, [port, tenant = *tenant] { return port.loadLastSeen(tenant); },
        [this, scope](std::optional<SystemTime> seen) {
            if (!isShown() || _inbox.scope() != scope) return;
            _inbox.setLastSeen(scope, seen);
            refreshHeader();
            loadNotificationInbox(true, [this, scope](bool) {
                if (isShown() && _inbox.scope() == scope) _inboxTimer.start();
            });
        },
        [](std::exception_ptr) {});
}

void DashboardScreen::loadNotificationInbox(bool showLoading, std::function<void(bool loaded)> then) {
    if (!isShown()) return;
    const auto tenant = _config.tenantId();
    const std::string scope = notificationInboxScopeKey(DashboardScopeInputs::of(_config));
    if (!_inbox.beginLoad(scope, {dashboardCanViewInbox(_config), tenant.has_value()})) {
        if (then) then(false);
        return;
    }
    if (showLoading) refreshHeader();
    auto port = inboxPort();
    runInBackground(
        this, [port, tenant = *tenant] { return port.loadItems(tenant); },
        [this, scope, then](std::vector<DashboardNotificationItem> items) {
            _inbox.finishLoad(scope, std::move(items));
            refreshHeader();
            if (then) then(true);
        },
        [this, scope, then](std::exception_ptr failure) {
            SupportLogger::error("DashboardScreen", "load notification inbox", failureLogText(failure));
            _inbox.failLoad(scope);
            refreshHeader();
            if (then) then(false);
        });
}

void DashboardScreen::openNotificationInbox() {
    loadNotificationInbox(true, [this](bool loaded) {
        if (!loaded || !isShown()) return;
        const auto tenant = _config.tenantId();
        const auto seen = _inbox.seenCandidate();
        if (!tenant || !seen) return;
        const std::string scope = *_inbox.scope();
        auto port = inboxPort();
        runInBackground(
            this, [port, tenant = *tenant, seen = *seen] { port.markSeen(tenant, seen); },
            [this, scope, seen] {
                _inbox.setLastSeen(scope, seen);
                refreshHeader();
            },
            [](std::exception_ptr failure) {
                SupportLogger::error("DashboardScreen", "mark notification inbox seen", failureLogText(failure));
            });
    });
}

}  // namespace shelvora

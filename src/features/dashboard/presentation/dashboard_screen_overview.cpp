// The overview on the dashboard home: its settings follow the shell (organization, active library,
// greeting, readiness and the refresh counter raised when a workspace page closes), and its
// "Needs attention" entries open their workspace pages.
#include <QScrollArea>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/localization/dashboard_shell_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/domain/profile_form.h"
#include "features/dashboard/presentation/dashboard_overview.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/shell_header.h"

namespace shelvora {

std::shared_ptr<DashboardService> DashboardScreen::dashboardService() const {
    if (_options.dashboard) return _options.dashboard();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->dashboard() : nullptr;
}

void DashboardScreen::updateOverview() {
    if (!_overview || _start.kind != NavigationStart::Kind::Dashboard) return;
    const int padding = _overviewScroll->width() > 1200 ? 48 : 32;
    _overview->setContentsMargins(padding, padding, padding, padding);
    DashboardOverviewSettings settings;
    settings.service = dashboardService();
    settings.organizationId = _config.tenantId().value_or("");
    const std::string name = trim(profileSessionValue(_config, _config.sessionName(), _config.adminName()));
    settings.greetingName = name.empty() ? LocalizationScope::text(LocalizationScope::current().dashboardShell().admin)
                                         : QString::fromStdString(name);
    const Library& library = _header->state().activeLibrary;
    settings.libraryName = QString::fromStdString(library.name);
    settings.libraryId = _config.activeLibraryId().value_or(library.id);
    settings.ready = _overviewReady;
    settings.refreshCounter = _overviewRefreshToken;
    settings.onInsight = [this](const std::string& key) { openDashboardInsight(key); };
    _overview->setSettings(std::move(settings));
}

void DashboardScreen::openDashboardInsight(const std::string& key) {
    const auto& t = LocalizationScope::current();
    if (key == "overdue") {
        openWorkspacePage({"CirculationManagerPage", "exceptions", {}}, LocalizationScope::text(t.circulationMenu_exceptions()));
    } else if (key == "reservations") {
        openWorkspacePage({"CirculationManagerPage", "reservations", {}},
                          LocalizationScope::text(t.circulationMenu_reservations()));
    } else if (key == "expiring_members") {
        openWorkspacePage({"MembersPage", "", {}}, LocalizationScope::text(t.members_title()));
    } else if (key == "pending_members") {
        openWorkspacePage({"PendingRegistrationsPage", "", {}}, LocalizationScope::text(t.pendingRegistrations_title()));
    } else {
        openWorkspacePage({"CirculationManagerPage", "history", {}}, LocalizationScope::text(t.circulationMenu_history()));
    }
}

}  // namespace shelvora

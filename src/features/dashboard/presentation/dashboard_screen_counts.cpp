// The sidebar's badge counts: loaded for the scope of the moment (mode, organization, user,
// active library), shown only while that scope is current, and refreshed at fixed moments.
#include <QApplication>

#include "core/config/app_config.h"
#include "core/models/navigation_counts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/navigation_count_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/dashboard/presentation/dashboard_screen.h"

namespace shelvora {

std::shared_ptr<NavigationCountService> DashboardScreen::navigationCountService() const {
    if (_options.navigationCounts) return _options.navigationCounts();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->navigationCounts() : nullptr;
}

std::string DashboardScreen::currentNavigationCountScope() const {
    return navigationCountScopeKey(_config.mode(), _config.tenantId().value_or("null"), _config.currentUserKey(),
                                   _config.activeLibraryId());
}

bool DashboardScreen::dashboardOnTop() const {
    return isShown() && _pages->currentWidget() == _shell && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget() && !_drawer->isVisible();
}

void DashboardScreen::loadNavigationCounts() {
    // A request that arrives while one runs is dropped, not queued.
    if (!isShown() || !_loaded || _loadingNavigationCounts) return;
    const auto tenant = _config.tenantId();
    if (!tenant) return;
    const std::string scope = currentNavigationCountScope();
    _loadingNavigationCounts = true;
    if (_navigationCountScope != scope) {
        _navigationCountScope = scope;
        _navigationCounts.clear();
        rebuildNavigation();
    }
    auto service = navigationCountService();
    const auto library = _config.activeLibraryId();
    runInBackground(
        this,
        [service, tenant = *tenant, library] {
            if (!service) throw std::runtime_error("the navigation count service is not available");
            return service->getCounts(tenant, library);
        },
        [this, scope](NavigationCounts answer) {
            _loadingNavigationCounts = false;
            // An answer for a scope that is no longer current is dropped, and the current scope,
            // whose load was refused while this one ran, is asked now.
            if (currentNavigationCountScope() != scope) {
                loadNavigationCounts();
                return;
            }
            _navigationCounts = std::move(answer.counts);
            rebuildNavigation();
        },
        [this](std::exception_ptr failure) {
            _loadingNavigationCounts = false;
            SupportLogger::log("DashboardScreen: navigation counts failed: " + failureLogText(failure));
            _navigationCounts.clear();
            rebuildNavigation();
        });
}

}  // namespace shelvora

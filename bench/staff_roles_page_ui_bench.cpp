// The staff roles page with 60 roles and every catalogue key (185): a reload until the table is
// drawn again, opening the role form on a role, and ticking one tile of the open form.
// Goals: the page draws <= 200 ms after the answer; the form opens <= 150 ms; a tick repaints <= 16 ms.
#include <QApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "core/config/app_config.h"
#include "core/services/interfaces/staff_role_service.h"
#include "features/staff_roles/domain/staff_role_permission_groups.h"
#include "features/staff_roles/presentation/staff_roles_page.h"
#include "features/staff_roles/presentation/staff_roles_page_form.h"
#include "features/staff_roles/presentation/staff_roles_page_tiles.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

class BenchStaffRoles final : public StaffRoleService {
public:
    StaffRoleListResult answer;
    StaffRoleListResult getStaffRoles(const std::string&) override { return answer; }
    StaffRole createStaffRole(const StaffRoleDraft&) override { return {}; }
    StaffRole updateStaffRole(const std::string&, const StaffRoleDraft&) override { return {}; }
    void deleteStaffRole(const std::string&) override {}
};

StaffRoleListResult sixtyRoles() {
    StaffRoleListResult result;
    const auto& keys = StaffRolePermissionCatalog::allPermissionKeys();
    for (int index = 0; index < 60; ++index) {
        StaffRole role;
        role.id = "role-" + std::to_string(index);
        role.tenantId = "local-organization";
        role.name = index == 0 ? "Admin" : "Role " + std::to_string(index);
        role.isProtected = index == 0;
        role.description = "Staff of desk " + std::to_string(index);
        role.createdAt = "2026-01-01T00:00:00Z";
        role.permissions.assign(keys.begin(), keys.begin() + (index * 3) % static_cast<int>(keys.size()));
        result.roles.push_back(std::move(role));
    }
    result.permissionGroups = StaffRolePermissionCatalog::ensureCompleteGroups({});
    return result;
}

struct StaffRolesBench {
    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<BenchStaffRoles> roles = std::make_shared<BenchStaffRoles>();

    StaffRolesBench() {
        config.initialize();
        config.setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        library->tenants = {Tenant{"local-organization", "School", std::nullopt}};
        roles->answer = sixtyRoles();
    }
    std::unique_ptr<StaffRolesPage> open() {
        StaffRolesPageServices services;
        services.library = [this] { return library; };
        services.staffRoles = [this] { return roles; };
        auto page = std::make_unique<StaffRolesPage>(config, [] {}, services);
        page->resize(1280, 860);
        page->show();
        settle(*page);
        return page;
    }
    static void settle(StaffRolesPage& page) {
        do {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        } while (page.isLoading() || page.isRefreshing());
    }
};

void BM_StaffRolesReloadAndDraw(benchmark::State& state) {
    StaffRolesBench bench;
    auto page = bench.open();
    for (auto _ : state) {
        page->refresh();
        StaffRolesBench::settle(*page);
        page->repaint();
    }
    state.counters["roles"] = static_cast<double>(page->roles().size());
}
BENCHMARK(BM_StaffRolesReloadAndDraw)->Unit(benchmark::kMillisecond);

std::vector<StaffRolePermissionGroup> benchGroups() {
    return staff_roles::localizedGroups(AppLanguage::English, StaffRolePermissionCatalog::ensureCompleteGroups({}));
}

void BM_StaffRoleFormOpens(benchmark::State& state) {
    const auto groups = benchGroups();
    StaffRole role = sixtyRoles().roles[30];
    for (auto _ : state) {
        StaffRoleFormDialog dialog(role, groups, {});
        dialog.show();
        QCoreApplication::processEvents();
        dialog.repaint();
    }
}
BENCHMARK(BM_StaffRoleFormOpens)->Unit(benchmark::kMillisecond);

void BM_StaffRoleTileTick(benchmark::State& state) {
    const auto groups = benchGroups();
    StaffRoleFormDialog dialog(sixtyRoles().roles[30], groups, {});
    dialog.show();
    QCoreApplication::processEvents();
    PermissionTile* tile = dialog.tile("circulation.issue");
    for (auto _ : state) {
        tile->click();
        dialog.repaint();
    }
}
BENCHMARK(BM_StaffRoleTileTick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

// The staff accounts page with 500 accounts and 40 roles: opening it until the table is drawn,
// and a keystroke in the search (the list filtered again and the table rebuilt).
// Goals: open <= 300 ms; search keystroke <= 16 ms.
#include <QApplication>
#include <QLineEdit>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "core/config/app_config.h"
#include "core/services/interfaces/staff_account_service.h"
#include "features/staff_accounts/domain/staff_account_list_rules.h"
#include "features/staff_accounts/presentation/staff_accounts_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

class BenchStaffAccounts final : public StaffAccountService {
public:
    StaffAccountListResult list;
    StaffAccountListResult getStaffAccounts(const std::string&) override { return list; }
    StaffAccount createStaffAccount(const StaffAccountDraft&, const std::string&) override { return {}; }
    StaffAccount updateStaffAccount(const std::string&, const StaffAccountDraft&) override { return {}; }
    void deleteStaffAccount(const std::string&) override {}
    StaffAccount resetPassword(const std::string&, const std::string&) override { return {}; }
};

StaffAccountListResult staffBenchList() {
    StaffAccountListResult list;
    for (int i = 0; i < 3; ++i) {
        Library library;
        library.id = "lib-" + std::to_string(i);
        library.name = "Branch " + std::to_string(i);
        list.libraries.push_back(library);
    }
    for (int i = 0; i < 40; ++i) {
        StaffRole role;
        role.id = "role-" + std::to_string(i);
        role.name = "Role " + std::to_string(i);
        list.roles.push_back(role);
    }
    for (int i = 0; i < 500; ++i) {
        StaffAccount account;
        account.id = "staff-" + std::to_string(i);
        account.name = "Staff Member " + std::to_string(i);
        account.email = "staff" + std::to_string(i) + "@city-lib.org";
        account.phone = "1711" + std::to_string(100000 + i);
        account.dialingCode = "+880";
        account.designation = i % 2 ? std::optional<std::string>("Librarian") : std::nullopt;
        account.employeeId = "EMP-" + std::to_string(i);
        account.status = i % 7 == 0 ? "blocked" : "active";
        account.staffRoleId = list.roles[static_cast<std::size_t>(i % 40)].id;
        account.role = list.roles[static_cast<std::size_t>(i % 40)];
        account.libraries = {list.libraries[static_cast<std::size_t>(i % 3)]};
        account.canDelete = i % 3 == 0;
        account.createdAt = "2024-01-01T00:00:00.000Z";
        list.staffAccounts.push_back(account);
    }
    return list;
}

struct StaffBenchPage {
    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<BenchStaffAccounts> service = std::make_shared<BenchStaffAccounts>();

    StaffBenchPage() {
        config.initialize();
        config.setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        service->list = staffBenchList();
    }
    std::unique_ptr<StaffAccountsPage> open() {
        StaffAccountsPageServices services;
        services.staffAccounts = [this] { return service; };
        services.library = [this] { return library; };
        auto page = std::make_unique<StaffAccountsPage>(config, std::move(services));
        page->resize(1280, 860);
        page->show();
        while (page->isLoading()) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        page->grab();  // drawn
        return page;
    }
};

void BM_OpenStaffAccountsWith500Accounts(benchmark::State& state) {
    StaffBenchPage bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.open());
}
BENCHMARK(BM_OpenStaffAccountsWith500Accounts)->Unit(benchmark::kMillisecond);

void BM_StaffSearchKeystroke(benchmark::State& state) {
    StaffBenchPage bench;
    auto page = bench.open();
    const QString texts[] = {QStringLiteral("4"), QStringLiteral("42"), QStringLiteral("421"), QString()};
    std::size_t next = 0;
    for (auto _ : state) {
        page->searchField()->setText(texts[next++ % 4]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StaffSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_StaffFilterOnly(benchmark::State& state) {
    const auto list = staffBenchList();
    const std::string texts[] = {"4", "42", "421", ""};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(staff_accounts::filterStaffAccounts(list.staffAccounts, {texts[next++ % 4]}));
    }
}
BENCHMARK(BM_StaffFilterOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shelvora

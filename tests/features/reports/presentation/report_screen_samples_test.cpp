#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/report_workspace.h"
#include "features/reports/presentation/report_workspace_fixture.h"
#include "support/screen_samples.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// Pictures of the report screens for a look at them (see support/screen_samples.h): Daily
// Collection with its choice filters and money chart, and Budget Utilization with its one budget.
class ReportScreenSamples : public testing::ReportWorkspaceFixture {
protected:
    // The looks end in the light theme (its font, palette and style sheet): the next test starts
    // from the state this one found, not from the theme's font.
    testing::UiStateKeeper uiState;

    void TearDown() override {
        testing::endScreenLooks();
        ReportWorkspaceFixture::TearDown();
    }

    // The page shown with the report chosen and run over all time, `before` run first.
    void openAndRun(ModuleReportsPage& page, const char* report, const std::function<void(ReportWorkspace&)>& before = {}) {
        page.resize(1440, 1000);
        page.show();
        ReportWorkspace* workspace = page.workspace();
        ASSERT_TRUE(processEventsUntil([&] { return workspace->definitionsLoaded(); }));
        workspace->chooseReport(report);
        ASSERT_TRUE(workspace->selected().has_value()) << report;
        workspace->setPeriodPreset("all");
        if (before) before(*workspace);
        workspace->run();
        ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    }
};

TEST_F(ReportScreenSamples, DailyCollectionAndBudgetUtilization) {
    if (testing::screenSamplesFolder().isEmpty()) GTEST_SKIP() << "set SHELVORA_SCREEN_SAMPLES to write samples";
    exec("UPDATE library_info SET currency_code = 'BDT'");
    int n = 0;
    for (const char* day : {"2026-01-28", "2026-01-29", "2026-01-30", "2026-01-31", "2026-02-01"}) {
        for (int k = 0; k < 3; ++k) {
            ++n;
            exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, "
                 "amount_minor, currency_code, transaction_date, source_type, source_id, reference, description, "
                 "status, responsible_by, occurred_at, created_at, updated_at) VALUES (?, 't1', 'lib-main', ?, "
                 "'income', ?, 'BDT', ?, 'manual', ?, ?, 'Fee', 'posted', 'u', ?, 'x', 'x')",
                 {"tx-" + std::to_string(n), k == 0 ? "fine" : "membership", 25000 + n * 1375, day,
                  "m-" + std::to_string(n), "REF-" + std::to_string(1000 + n), std::string(day) + "T04:00:00.000Z"});
        }
    }
    exec("INSERT INTO acquisition_budgets (id, tenant_id, library_id, name, currency_code, period_start, period_end, "
         "allocated_minor, committed_minor, received_minor, created_by, created_at, updated_at) VALUES ('b-1', 't1', "
         "'lib-main', 'Books 2026', 'BDT', '2026-01-01', '2026-12-31', 5000000, 1250000, 800000, 'u', 'x', 'x')");

    for (const auto& look : testing::kScreenLooks) {
        testing::applyScreenLook(look);
        const struct {
            const char* module;
            const char* report;
            const char* file;
        } screens[] = {{"accounts", "accounts.daily_collection", "daily-collection"},
                       {"acquisitions", "acquisitions.budget_utilization", "budget-utilization"}};
        for (const auto& screen : screens) {
            ModuleReportsPage page(*config, screen.module, ModuleReportsPageOptions{.services = services()});
            openAndRun(page, screen.report);
            if (HasFatalFailure()) return;
            testing::saveScreenSample(&page, QString::fromLatin1(screen.file), look);
        }
    }
}

// The filters that pick a name from the library's own: the collection reports' department and
// category, and the expense reports' category with its search (more than eight names), open.
TEST_F(ReportScreenSamples, CollectionAndExpenseNamePickers) {
    if (testing::screenSamplesFolder().isEmpty()) GTEST_SKIP() << "set SHELVORA_SCREEN_SAMPLES to write samples";
    int n = 0;
    for (const char* department : {"Physics", "Chemistry", "History"}) {
        ++n;
        exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = ?",
             {Json({{"dataFields", {{"category", n == 1 ? "Mathematics" : "Science"}, {"basic", {{"department", department}}}}}})
                  .dump(),
              n == 1 ? "lc-a" : n == 2 ? "lc-b" : "lc-c"});
        addCopy("cp-" + std::to_string(n), n == 1 ? "lc-a" : n == 2 ? "lc-b" : "lc-c", n == 3 ? "lib-branch" : "lib-main",
                "available");
    }
    n = 0;
    for (const char* category : {"Utilities", "Books", "Repairs", "Furniture", "Printing", "Internet", "Cleaning",
                                 "Events", "Transport", "Stationery", "\u0635\u064a\u0627\u0646\u0629"}) {
        ++n;
        exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
             "party_name, description, amount_minor, currency_code, method, status, created_by, updated_by, "
             "created_at, updated_at) VALUES (?, 't1', 'lib-main', '2026-01-20', ?, 'Book House', 'Bill', ?, 'BDT', "
             "'cash', 'recorded', 'u', 'u', 'x', 'x')",
             {"exp-" + std::to_string(n), category, 1000 * n});
    }
    // Subjects enough for the picker to open with a search, one of them Arabic.
    const char* subjects[] = {"Algebra", "Botany", "Chemistry", "Drama", "Ecology", "Folklore", "Geology",
                              "History", "Islamic art", "\u0641\u0644\u0633\u0641\u0629"};
    n = 0;
    for (const char* subject : subjects) {
        const std::string id = std::to_string(++n);
        if (n > 3) addTitle("cat-s" + id, std::string("Title ") + id, "lc-s" + id, "lib-main", "book", "Science");
        exec("UPDATE catalogs SET subjects_json = ? WHERE id = ?",
             {Json::array({subject}).dump(), n == 1 ? "cat-a" : n == 2 ? "cat-b" : n == 3 ? "cat-c" : "cat-s" + id});
    }
    for (const auto& look : testing::kScreenLooks) {
        testing::applyScreenLook(look);
        const struct {
            const char* module;
            const char* report;
            const char* filter;
            const char* chosen;
            const char* file;
            bool searched;
        } screens[] = {
            {"collection", "collection.department_summary", "department", "Physics", "department-picker", false},
            {"collection", "collection.category_summary", "category", "", "category-picker", false},
            {"accounts", "accounts.expense_ledger", "category", "", "expense-category-picker", true},
            {"collection", "collection.title_register", "subject", "", "subject-picker", true},
            {"collection", "collection.summary", "material_type", "", "material-type-picker", false}};
        for (const auto& screen : screens) {
            ModuleReportsPage page(*config, screen.module, ModuleReportsPageOptions{.services = services()});
            openAndRun(page, screen.report, [&](ReportWorkspace& workspace) {
                if (*screen.chosen) workspace.setFilter(screen.filter, screen.chosen);
            });
            if (HasFatalFailure()) return;
            ReportWorkspace* workspace = page.workspace();
            auto* select = dynamic_cast<AppSelectFieldBase*>(workspace->filterField(screen.filter));
            ASSERT_NE(select, nullptr) << screen.report << " " << screen.filter;
            testing::saveScreenSample(&page, QString::fromLatin1(screen.file), look);
            if (*screen.chosen) continue;
            select->toggle();
            ASSERT_TRUE(processEventsUntil([&] { return select->isMenuOpen(); }));
            EXPECT_EQ(select->menu()->searchBox() != nullptr, screen.searched) << screen.report;
            testing::saveScreenSample(page.window(), QString::fromLatin1(screen.file) + QStringLiteral("-open"), look);
            select->closeMenu();
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

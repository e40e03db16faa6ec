#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/widgets/localization_scope.h"
#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "support/editor_bounds.h"
#include "support/local_dashboard_road.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// Every page the sidebar offers an administrator, opened from the dashboard in local mode: each
// field a librarian can type or paste into holds a maximum, so a paste never runs to Qt's silent
// 32,767-character cut or past what the store keeps.
class ScreenFieldBoundsRoad : public LocalApplicationRoad {
protected:
    void SetUp() override {
        localRoadStore();
        openDashboard({});
    }
    // The sidebar's destinations for an administrator with every group open, each page once.
    static std::vector<NavigationTarget> destinations() {
        NavigationInputs inputs;
        inputs.hasPermission = [](std::string_view) { return true; };
        inputs.administrator = true;
        inputs.role = "admin";
        inputs.remapEligible = true;
        inputs.expanded.fill(true);
        std::vector<NavigationTarget> targets;
        std::set<std::pair<std::string, std::string>> seen;
        for (const NavigationRow& row : buildNavigationCatalogue(inputs, LocalizationScope::current()).all) {
            if (!row.target) continue;
            // Links that leave the application and the hub of links are not pages with fields.
            if (row.target->page == "HelpLink" || row.target->page == "SoftwareInformation") continue;
            if (seen.insert({row.target->page, row.target->view}).second) targets.push_back(*row.target);
        }
        return targets;
    }
};

TEST_F(ScreenFieldBoundsRoad, EveryFieldOnEveryPageOfTheSidebarHoldsAMaximum) {
    const auto targets = destinations();
    ASSERT_GT(targets.size(), 20u);
    // The shell itself: header, sidebar and overview.
    EXPECT_TRUE(unboundedEditors(*dashboard).isEmpty()) << unboundedEditors(*dashboard).join(QStringLiteral("\n")).toStdString();
    std::size_t editors = 0;
    for (const NavigationTarget& target : targets) {
        const std::string name = target.page + (target.view.empty() ? "" : "/" + target.view);
        SCOPED_TRACE(name);
        dashboard->openWorkspacePage(target, QString::fromStdString(name));
        settleRoad([] { return true; });
        QWidget* page = dashboard->currentPage();
        ASSERT_NE(page, nullptr);
        editors += typedEditors(*page).size();
        const QStringList unbounded = unboundedEditors(*page);
        EXPECT_TRUE(unbounded.isEmpty()) << unbounded.join(QStringLiteral("\n")).toStdString();
    }
    // The walk reached the pages' own fields, not only empty frames.
    EXPECT_GT(editors, 40u);
    std::printf("%zu pages, %zu typed fields\n", targets.size(), editors);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

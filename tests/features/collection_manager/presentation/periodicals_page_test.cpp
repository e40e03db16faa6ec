#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/utils/background_executor.h"
#include "core/utils/clock.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"
#include "features/collection_manager/presentation/periodicals_page_fixture.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::PeriodicalsPageTest;

}  // namespace

TEST_F(PeriodicalsPageTest, ListsOnlyPeriodicalsWithTheirSchedule) {
    addTitle("Daily Star", "newspaper", "Hawker One");
    addTitle("Time", "magazine", "News Agency");
    repository->create(payload("Dune", {"L1"}, copyRows(1, "B-")));
    auto page = openPage();
    EXPECT_EQ(titles(*page), (std::vector<std::string>{"Daily Star", "Time"}));
    auto* model = qobject_cast<PeriodicalsTableModel*>(page->table()->model());
    ASSERT_NE(model, nullptr);
    const auto& row = page->items().rows().front();
    EXPECT_EQ(model->cellText(row, "frequency"), "Weekly");
    const CalendarDate day = today();
    EXPECT_EQ(model->cellText(row, "latestIssueDate").toStdString(), collection::periodicalFormatDate(day));
    EXPECT_EQ(model->cellText(row, "upcomingDate").toStdString(),
              collection::periodicalFormatDate(collection::addPeriodicalFrequency(day, "Weekly")));
    EXPECT_EQ(model->cellText(row, "monthlyCost"), "12.50");
    // Today's issue arrived: the arrival cell shows its date, not the buttons.
    EXPECT_EQ(model->cellText(row, "recordArrival").toStdString(), collection::periodicalFormatDate(day));
}

TEST_F(PeriodicalsPageTest, ExactSearchReachesTheStoreAndPublicationTypeNarrowsThePage) {
    addTitle("Daily Star", "newspaper", "Hawker One");
    addTitle("Daily Star Weekend", "newspaper", "News Agency");
    addTitle("Time", "magazine", "News Agency");
    auto page = openPage();
    // The first search is overtaken by the second before it answers: only the second shows.
    page->searchBox()->setText("Time");
    page->submitSearch();
    page->searchBox()->setText("daily star");
    page->submitSearch();
    page->setMatchMode("exact");
    settle(*page);
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Daily Star"});
    EXPECT_EQ(page->items().effectiveTotal(), 1);

    page->setMatchMode("contains");
    // A publication-type search is narrowed on the page; its total is what was kept.
    page->setSearchField("publicationType");
    page->searchBox()->setText("MAGA");
    page->submitSearch();
    settle(*page);
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Time"});
    EXPECT_EQ(page->items().effectiveTotal(), 1);
}

TEST_F(PeriodicalsPageTest, TogglesFiltersAndKeepsTheViewMode) {
    addTitle("Daily Star", "newspaper", "Hawker One");
    auto page = openPage();
    page->toggleSmartListPanel();
    page->toggleFilterPanel();
    EXPECT_TRUE(page->filterPanelOpen());
    EXPECT_FALSE(page->smartListPanelOpen());
    page->setMaterialTypeFilter("newspaper");
    page->setStatusFilter("missing");
    settle(*page);
    EXPECT_EQ(page->filterToggle()->text(), "Filters (2)");
    page->chooseSmartList("pending_due");
    settle(*page);
    EXPECT_EQ(page->smartListToggle()->text(), "Smart List (1)");
    page->clearFilters();
    page->chooseSmartList("all");
    settle(*page);
    EXPECT_EQ(page->filterToggle()->text(), "Filters");

    page->viewToggle()->gridButton()->click();
    settle(*page);
    EXPECT_EQ(page->viewMode(), "grid");
    page.reset();
    auto reopened = openPage();
    EXPECT_EQ(reopened->viewMode(), "grid");
    EXPECT_EQ(reopened->grid()->isVisible(), true);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

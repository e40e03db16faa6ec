#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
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
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"
#include "features/collection_manager/presentation/periodicals/periodical_cover_cache.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"
#include "features/collection_manager/presentation/periodicals_page_fixture.h"
#include "support/screen_samples.h"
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

// The vendor is recorded on each issue copy, which list rows do not carry.
TEST_F(PeriodicalsPageTest, VendorSearchReadsTheVendorsOfEachTitlesCopies) {
    addTitle("Daily Star", "newspaper", "Hawker One");
    addTitle("Daily Star Weekend", "newspaper", "News Agency");
    addTitle("Time", "magazine", "News Agency Ltd");
    auto page = openPage();
    page->setSearchField("vendor");
    struct Case {
        const char* mode;
        const char* text;
        std::vector<std::string> titles;
    };
    for (const Case& c : {Case{"exact", "HAWKER ONE", {"Daily Star"}}, Case{"exact", "news agency", {"Daily Star Weekend"}},
                          Case{"starts", "news", {"Daily Star Weekend", "Time"}}, Case{"contains", "ltd", {"Time"}},
                          Case{"starts", "agency", {}}}) {
        page->setMatchMode(c.mode);
        page->searchBox()->setText(c.text);
        page->submitSearch();
        settle(*page);
        EXPECT_EQ(titles(*page), c.titles) << c.mode << " " << c.text;
        EXPECT_EQ(page->items().effectiveTotal(), static_cast<long long>(c.titles.size())) << c.mode << " " << c.text;
    }
    // The matched rows stay as listed: their copies are read for the match only.
    page->setMatchMode("exact");
    page->searchBox()->setText("hawker one");
    page->submitSearch();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 1u);
    EXPECT_TRUE(page->items().rows().front().copyRows.empty());
}

TEST_F(PeriodicalsPageTest, CategoryFilterWaitsForATypeAndNarrowsTheList) {
    addTitle("Daily Star", "newspaper", "Hawker One", "Local News");
    addTitle("The Guardian", "newspaper", "Hawker One", "World News");
    addTitle("Time", "magazine", "News Agency", "Local News");
    auto page = openPage();
    page->toggleFilterPanel();
    EXPECT_FALSE(page->categoryField()->isEnabled());
    page->setMaterialTypeFilter("newspaper");
    settle(*page);
    EXPECT_TRUE(page->categoryField()->isEnabled());
    // The chooser offers the categories of the chosen type in the library in force.
    const Json options = repository->fetchCategoryOptions("L1", 25, "newspaper", 0, "");
    std::vector<std::string> values;
    for (const auto& option : options["items"]) values.push_back(option["value"].get<std::string>());
    EXPECT_EQ(values, (std::vector<std::string>{"\"Local News\"", "\"World News\""}));

    page->setCategoryFilter("\"Local News\"");
    settle(*page);
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Daily Star"});
    EXPECT_EQ(page->filterToggle()->text(), "Filters (2)");
    EXPECT_EQ(page->categoryField()->text(), "Local News");
    // Another type empties the category.
    page->setMaterialTypeFilter("magazine");
    settle(*page);
    EXPECT_EQ(page->query().category, "");
    EXPECT_EQ(titles(*page), std::vector<std::string>{"Time"});
}

TEST_F(PeriodicalsPageTest, SharesTheEntryPreferencesAndFollowsTheAccessionMode) {
    preferences->write("collections.add_item.entry_preferences.local-organization", Json{{"keepLibrary", true}});
    setAccessionModeAuto();
    auto page = openPage();
    EXPECT_EQ(page->entryPreferences(), (Json{{"keepLibrary", true}}));
    EXPECT_EQ(page->accessionMode(), "auto");
    page->saveEntryPreferences(Json{{"keepLibrary", false}});
    settle(*page);
    EXPECT_EQ(preferences->read("collections.add_item.entry_preferences.local-organization"), Json({{"keepLibrary", false}}));

    // A mode saved elsewhere reaches the open page.
    const auto saved = accession->saveState("manual", page->accessionRevision());
    EXPECT_TRUE(testing::processEventsUntil([&] { return page->accessionMode() == "manual"; }, 5000));
    EXPECT_EQ(page->accessionRevision(), saved.revision);
}

TEST_F(PeriodicalsPageTest, HeaderFiguresAndCoversFromSafeSourcesOnly) {
    QImage picture(12, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    addTitle("Daily Star", "newspaper", "Hawker One", "", "data:image/png;base64," + png.toBase64().toStdString());
    addTitle("Nature", "magazine", "News Agency", "", "data:image/png;base64,@@not base64@@");
    addTitle("Time", "magazine", "News Agency", "", "http://covers.example/time.png");
    auto page = openPage();
    EXPECT_EQ(page->totalPill()->text(), "3");
    // The title stands out in the theme's own (pixel-sized) fonts.
    {
        AppTheme::apply(*qApp, ThemeMode::Light, "en");
        auto themed = openPage();
        auto* title = themed->findChild<QLabel*>(QStringLiteral("PeriodicalsTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_GE(QFontInfo(title->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize() * 3 / 2);
        qApp->setStyleSheet({});
    }
    EXPECT_EQ(page->totalPill()->objectName(), "periodicals-header-metric-3");
    EXPECT_TRUE(page->loadTimePill()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->loadTimePill()->text().contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\d$"))));

    page->saveViewMode("grid");
    settle(*page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto covers = page->grid()->findChildren<PeriodicalCoverThumbnail*>(QStringLiteral("PeriodicalCardCover"));
    ASSERT_EQ(covers.size(), 3);
    EXPECT_TRUE(testing::processEventsUntil([&] { return covers[0]->hasPicture(); }, 5000));
    EXPECT_EQ(covers[0]->toolTip(), "Daily Star");
    // Broken inline data and plain http give the placeholder, with no tooltip.
    for (int i : {1, 2}) {
        EXPECT_FALSE(covers[i]->hasPicture()) << i;
        EXPECT_TRUE(covers[i]->toolTip().isEmpty()) << i;
    }
}

// The header's actions stand at the end of the title line on a wide window and wrap under it on a
// narrow one: never past the page's edge nor over the title, in English and in Arabic.
TEST_F(PeriodicalsPageTest, HeaderActionsStayInsideThePageAtEveryWidth) {
    addTitle("Daily Star", "newspaper", "Hawker One");
    CollectionsPageServices withImports = services();
    withImports.openImport = [](QWidget*, CollectionImportRequest) { return false; };
    withImports.openMarcImport = [](QWidget*, const auto&, const auto&) { return false; };
    struct Case {
        int width;
        bool besideTitle;
    };
    for (const auto& look : testing::kScreenLooks) {
        testing::applyScreenLook(look);
        for (const Case c : {Case{1440, true}, Case{700, false}, Case{560, false}}) {
            SCOPED_TRACE(std::string(look.name) + " at " + std::to_string(c.width));
            PeriodicalsPage page(withImports, [] { return today(); }, {});
            page.resize(c.width, 900);
            page.show();
            settle(page);
            auto* title = page.findChild<QLabel*>(QStringLiteral("PeriodicalsTitle"));
            ASSERT_NE(title, nullptr);
            const QRect titleBox(title->mapTo(&page, QPoint(0, 0)), title->size());
            for (const char* name : {"PeriodicalsViewToggle", "PeriodicalsRefresh", "PeriodicalsImport",
                                     "PeriodicalsMarcImport", "PeriodicalsAddTitle"}) {
                auto* control = page.findChild<QWidget*>(QString::fromLatin1(name));
                ASSERT_NE(control, nullptr) << name;
                ASSERT_TRUE(control->isVisible()) << name;
                const QRect box(control->mapTo(&page, QPoint(0, 0)), control->size());
                EXPECT_GE(box.left(), 0) << name;
                EXPECT_LE(box.right(), page.width()) << name;
                EXPECT_FALSE(box.intersects(titleBox)) << name;
                EXPECT_EQ(box.top() < titleBox.bottom(), c.besideTitle) << name;
            }
            if (!testing::screenSamplesFolder().isEmpty()) {
                testing::saveScreenSample(&page, QStringLiteral("periodicals-%1").arg(c.width), look);
            }
        }
    }
    testing::endScreenLooks();
    // The other tests run without the theme's style sheet.
    qApp->setStyleSheet({});
}

// A page of many titles makes the action and arrival cells of the rows in view only; scrolling
// makes the others as they come.
TEST_F(PeriodicalsPageTest, RowCellsAreMadeAsRowsComeIntoView) {
    for (int i = 0; i < 40; ++i) addTitle("Title " + std::to_string(100 + i), "newspaper", "Hawker One");
    auto page = openPage();
    page->setPageSize(50);
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 40u);
    auto* model = qobject_cast<PeriodicalsTableModel*>(page->table()->model());
    const int actions = static_cast<int>(model->columns().size()) - 1;
    EXPECT_LT(page->builtRowWidgetCount(), 40);
    EXPECT_NE(page->table()->indexWidget(model->index(0, actions)), nullptr);
    EXPECT_EQ(page->table()->indexWidget(model->index(39, actions)), nullptr);
    page->table()->verticalScrollBar()->setValue(page->table()->verticalScrollBar()->maximum());
    EXPECT_NE(page->table()->indexWidget(model->index(39, actions)), nullptr);
}

// The count of a load comes after its rows: it changes the figures, never the rows' cells, so a
// page change makes each visible row's buttons once.
TEST_F(PeriodicalsPageTest, ALoadsCountKeepsTheCellsItsRowsBrought) {
    for (int i = 0; i < 6; ++i) addTitle("Title " + std::to_string(100 + i), "newspaper", "Hawker One");
    auto page = openPage();
    auto* model = qobject_cast<PeriodicalsTableModel*>(page->table()->model());
    const int actions = static_cast<int>(model->columns().size()) - 1;
    QPointer<QWidget> firstShown;
    QObject::connect(page.get(), &PeriodicalsPage::stateChanged, page.get(), [&] {
        if (firstShown || page->items().loading() || page->items().rows().empty()) return;
        firstShown = page->table()->indexWidget(model->index(0, actions));
    });
    addTitle("Title 200", "newspaper", "Hawker One");
    page->refresh();
    settle(*page);
    ASSERT_NE(firstShown, nullptr);
    EXPECT_EQ(page->table()->indexWidget(model->index(0, actions)), firstShown.data());
    EXPECT_EQ(page->items().totalCount(), 7);
    EXPECT_EQ(page->items().rows().size(), 7u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

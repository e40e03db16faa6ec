#include "features/member_types/presentation/catalogue_lazy_table.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>

#include "core/widgets/operational_table_view.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

CatalogueTableShape twoColumns() {
    CatalogueTableShape shape;
    shape.columns = {{QStringLiteral("Name"), 200}, {QStringLiteral("Note"), 200}};
    shape.rowHeight = 88;
    return shape;
}

}  // namespace

// A long list makes the cells of the rows on screen only; scrolling, or asking for a cell, makes
// the others, each once and in its own row.
TEST(CatalogueLazyTable, MakesRowsAsTheyAreShownOrAskedFor) {
    std::multiset<int> made;
    const auto cells = [&made](int row) -> std::vector<QWidget*> {
        made.insert(row);
        return {new QLabel(QStringLiteral("Row %1").arg(row)), new QLabel(QStringLiteral("Note %1").arg(row))};
    };
    QWidget host;
    auto* table = makeLazyCatalogueTable(twoColumns(), 200, cells, {}, QStringLiteral("None"), &host);
    host.resize(900, 800);
    table->resize(900, 700);
    host.show();
    testing::processEventsFor(20);

    EXPECT_EQ(table->scrollingView()->model()->rowCount(), 200);
    EXPECT_LT(made.size(), 20u);
    EXPECT_EQ(made.count(0), 1u);
    EXPECT_EQ(made.count(199), 0u);

    auto* asked = qobject_cast<QLabel*>(catalogueTableCell(table, 150, 1));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->text(), QStringLiteral("Note 150"));
    EXPECT_EQ(catalogueTableCell(table, 150, 1), asked);
    EXPECT_EQ(made.count(150), 1u);

    table->scrollingView()->verticalScrollBar()->setValue(table->scrollingView()->verticalScrollBar()->maximum());
    testing::processEventsFor(20);
    EXPECT_EQ(made.count(199), 1u);
    EXPECT_EQ(made.count(100), 0u);
    for (int row : made) EXPECT_EQ(made.count(row), 1u) << row;
}

// A filter hides rows without remaking them: the body shrinks to the shown rows, the rows newly in
// view are made (the hidden ones are not), no rows left shows the empty text, and showing every
// row again brings back the cells made before.
TEST(CatalogueLazyTable, HiddenRowsAreKeptAndOnlyShownRowsAreMade) {
    std::multiset<int> made;
    const auto cells = [&made](int row) -> std::vector<QWidget*> {
        made.insert(row);
        return {new QLabel(QStringLiteral("Row %1").arg(row)), new QLabel(QStringLiteral("Note %1").arg(row))};
    };
    QWidget host;
    auto* table = makeLazyCatalogueTable(twoColumns(), 200, cells, {}, QStringLiteral("None"), &host);
    host.resize(900, 800);
    table->resize(900, 700);
    host.show();
    testing::processEventsFor(20);
    QWidget* first = catalogueTableCell(table, 0, 0);
    ASSERT_NE(first, nullptr);
    const int fullHeight = table->scrollingView()->height();

    // Only every fiftieth row: four rows, the body no taller than they are.
    std::vector<bool> shown(200, false);
    for (int row = 0; row < 200; row += 50) shown[static_cast<std::size_t>(row)] = true;
    table->showOnlyRows(shown);
    table->findChild<CatalogueLazyRows*>()->ensureVisibleRows();
    testing::processEventsFor(20);
    EXPECT_EQ(table->shownRowCount(), 4);
    EXPECT_LT(table->scrollingView()->height(), fullHeight);
    EXPECT_FALSE(table->showsEmptyState());
    for (int row : {50, 100, 150}) EXPECT_EQ(made.count(row), 1u) << row;
    EXPECT_EQ(made.count(149), 0u);
    EXPECT_EQ(made.count(199), 0u);

    table->showOnlyRows(std::vector<bool>(200, false));
    EXPECT_TRUE(table->showsEmptyState());

    table->showOnlyRows({});
    testing::processEventsFor(20);
    EXPECT_EQ(table->shownRowCount(), 200);
    EXPECT_EQ(table->scrollingView()->height(), fullHeight);
    EXPECT_EQ(catalogueTableCell(table, 0, 0), first);
    for (int row : made) EXPECT_EQ(made.count(row), 1u) << row;
}

// No rows: the empty text shows and nothing is made.
TEST(CatalogueLazyTable, AnEmptyListShowsItsText) {
    int made = 0;
    QWidget host;
    auto* table = makeLazyCatalogueTable(
        twoColumns(), 0, [&made](int) -> std::vector<QWidget*> { return ++made, std::vector<QWidget*>{}; }, {},
        QStringLiteral("Nothing matches"), &host);
    host.show();
    testing::processEventsFor(10);
    EXPECT_TRUE(table->showsEmptyState());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(catalogueTableCell(table, 0, 0), nullptr);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/split_operational_table_viewport.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class TableViewportsTest : public testing::UiStateFixture {};

std::unique_ptr<QStandardItemModel> rowsModel(int rows, int columns = 4) {
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) model->setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    }
    return model;
}

// A window of `width` holding `table` alone.
struct Host {
    QWidget window;
    explicit Host(QWidget* table, int width, int height = 900) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        table->setParent(&window);
        layout->addWidget(table);
        layout->addStretch(1);
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
    }
};

TEST_F(TableViewportsTest, BodyFollowsRowsUpToItsLimit) {
    struct Case {
        int rows, rowHeight;
        int bodyHeight;
        bool scrolls;
    };
    for (const Case c : {Case{0, 104, 112, false}, Case{1, 104, 104, false}, Case{5, 112, 560, false}, Case{6, 112, 560, true}}) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows");
        auto model = rowsModel(c.rows);
        auto* empty = new QLabel(QStringLiteral("Nothing here"));
        auto* viewport = new OperationalTableViewport(
            model.get(), {.columnWidths = {200, 200, 200, 200}, .headerHeight = 64, .rowHeight = c.rowHeight, .maxBodyHeight = 560},
            empty);
        Host host(viewport, 1000);
        EXPECT_EQ(viewport->bodyHeight(), c.bodyHeight);
        EXPECT_EQ(viewport->bodyScrolls(), c.scrolls);
        EXPECT_EQ(viewport->view()->height(), 64 + c.bodyHeight);
        EXPECT_EQ(viewport->view()->verticalScrollBarPolicy(), c.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(empty->isVisible(), c.rows == 0);
        EXPECT_TRUE(viewport->view()->horizontalHeader()->isVisible());
    }
}

TEST_F(TableViewportsTest, HorizontalBarOnlyWhenWiderByMoreThanOne) {
    auto model = rowsModel(3);
    for (const auto& [minWidth, shown] : std::vector<std::pair<double, bool>>{{900, false}, {1200.5, false}, {1202, true}}) {
        SCOPED_TRACE(minWidth);
        auto* viewport = new OperationalTableViewport(model.get(), {.minTableWidth = minWidth, .columnWidths = {100, 100, 100, 100}});
        Host host(viewport, 1200);
        EXPECT_EQ(viewport->horizontalBarShown(), shown);
        EXPECT_EQ(viewport->tableWidth(), std::max(minWidth, 1200.0));
        EXPECT_EQ(viewport->view()->horizontalScrollBarPolicy(), shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
}

TEST_F(TableViewportsTest, FocusedTableScrollsByKeysButCellFieldsKeepTheirKeys) {
    auto model = rowsModel(40);
    auto* viewport = new OperationalTableViewport(
        model.get(), {.minTableWidth = 2000, .columnWidths = {500, 500, 500, 500}, .headerHeight = 64, .rowHeight = 112});
    Host host(viewport, 800);
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    OperationalTableView* view = viewport->view();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();

    // Not focused: nothing moves.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(h->value(), 0);

    view->setFocus(Qt::TabFocusReason);
    const int width = view->viewport()->width();
    QTest::keyClick(view, Qt::Key_Right);
    const int expected = std::min(h->maximum(), static_cast<int>(std::lround(0.42 * width)));
    EXPECT_TRUE(processEventsUntil([&] { return h->value() == expected; }, 2000)) << h->value() << " vs " << expected;
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return h->value() == h->maximum(); }, 2000));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return h->value() == 0; }, 2000));
    ASSERT_EQ(view->viewport()->height(), 560);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_TRUE(processEventsUntil([&] { return v->value() == 448; }, 2000)) << v->value();

    auto* field = new QLineEdit;
    view->setIndexWidget(model->index(4, 0), field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_PageDown);
    testing::processEventsFor(250);
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 448);
}

TEST_F(TableViewportsTest, SplitViewportPinsAndScrollsBothBlocksTogether) {
    auto model = rowsModel(30, 5);
    for (const auto& [width, pinned] : std::vector<std::pair<int, double>>{{500, 388}, {100, 65}}) {
        auto* split = new SplitOperationalTableViewport(
            model.get(), {.pinnedColumns = {0}, .pinnedWidth = 420, .scrollWidth = 900, .columnWidths = {420, 225, 225, 225, 225},
                          .rowHeight = 96});
        Host host(split, width);
        EXPECT_DOUBLE_EQ(split->pinnedBlockWidth(), pinned);
        EXPECT_EQ(split->pinnedView()->width(), static_cast<int>(pinned));
    }
    auto* split = new SplitOperationalTableViewport(
        model.get(), {.pinnedColumns = {4}, .pinnedWidth = 150, .scrollWidth = 900, .columnWidths = {225, 225, 225, 225, 150},
                      .rowHeight = 96, .pinnedAtEnd = true});
    Host host(split, 800);
    EXPECT_GT(split->pinnedView()->x(), split->scrollView()->x());
    EXPECT_TRUE(split->pinnedView()->isColumnHidden(0));
    EXPECT_FALSE(split->pinnedView()->isColumnHidden(4));
    EXPECT_TRUE(split->scrollView()->isColumnHidden(4));
    split->scrollView()->verticalScrollBar()->setValue(300);
    EXPECT_EQ(split->pinnedView()->verticalScrollBar()->value(), 300);
    split->pinnedView()->verticalScrollBar()->setValue(120);
    EXPECT_EQ(split->scrollView()->verticalScrollBar()->value(), 120);
}

TEST_F(TableViewportsTest, StickyTableHeadingBoxFollowsTheRealSelection) {
    QStandardItemModel model(5, 3);
    for (int r = 0; r < 5; ++r) {
        auto* box = new QStandardItem;
        box->setCheckable(true);
        box->setCheckState(Qt::Unchecked);
        model.setItem(r, 0, box);
    }
    std::vector<bool> selectAllCalls;
    auto* sticky = new StickyDataTableViewport(&model, {.minTableWidth = 900, .columnWidths = {56, 300, 300},
                                                        .maxRowHeight = 52, .maxBodyHeight = 172, .showCheckboxColumn = true,
                                                        .onSelectAll = [&](bool all) { selectAllCalls.push_back(all); }});
    Host host(sticky, 1000);
    EXPECT_EQ(sticky->selectAllState(), Qt::Unchecked);
    model.item(1, 0)->setCheckState(Qt::Checked);
    model.item(3, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(sticky->selectAllState(), Qt::PartiallyChecked);
    for (int r = 0; r < 5; ++r) model.item(r, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(sticky->selectAllState(), Qt::Checked);
    QHeaderView* header = sticky->view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 28, header->height() / 2));
    EXPECT_EQ(selectAllCalls, std::vector<bool>{false});
    EXPECT_DOUBLE_EQ(sticky->measures().bodyHeight, 172);  // 5 rows of 52 beyond 172
    EXPECT_TRUE(sticky->measures().forcedVerticalThumb);

    QStandardItemModel plain(3, 2);
    auto* noBox = new StickyDataTableViewport(&plain, {.minTableWidth = 1100, .columnWidths = {550, 550}, .maxRowHeight = 52,
                                                       .maxBodyHeight = 172, .horizontalScrollbarPadding = 12});
    Host wide(noBox, 1101);
    EXPECT_EQ(noBox->selectAllState(), std::nullopt);
    EXPECT_DOUBLE_EQ(noBox->measures().bodyHeight, 156);
    EXPECT_FALSE(noBox->findChild<QWidget*>(QStringLiteral("sticky-data-table-scrollbar-gutter"))->isVisible());
    const int before = noBox->height();
    wide.window.resize(900, 900);
    QApplication::processEvents();
    auto* gutter = noBox->findChild<QWidget*>(QStringLiteral("sticky-data-table-scrollbar-gutter"));
    EXPECT_TRUE(gutter->isVisible());
    EXPECT_EQ(gutter->height(), 12);
    EXPECT_GE(noBox->height() - before, 12);
}

TEST_F(TableViewportsTest, SmallTableSwitchesBetweenCardsStickyAndScaledColumns) {
    auto model = rowsModel(3);
    const std::vector<SmallDataColumn> columns = {{QStringLiteral("Name"), 200}, {QStringLiteral("Code"), 150},
                                                  {QStringLiteral("Status"), 150}, {QStringLiteral("Actions"), 156, Qt::AlignCenter, true}};
    {
        std::vector<QWidget*> cards{new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")), new QLabel(QStringLiteral("c"))};
        auto* table = new SmallDataTable(model.get(), {.columns = columns}, new QLabel(QStringLiteral("None")), cards,
                                         new QLabel(QStringLiteral("Libraries")));
        Host host(table, 600);
        EXPECT_TRUE(table->showsCards());
        EXPECT_EQ(table->findChildren<QFrame*>(QStringLiteral("smallDataTableCardDivider")).size(), 2u);
        host.window.resize(640, 900);
        QApplication::processEvents();
        EXPECT_FALSE(table->showsCards());
    }
    {
        auto* table = new SmallDataTable(model.get(), {.columns = columns, .rowHeights = {88.0, 120.0}}, new QLabel);
        Host host(table, 1000);
        EXPECT_DOUBLE_EQ(table->measures().scale, 1.582);  // 1000 less the frame and the divider
        EXPECT_EQ(table->rowHeightAt(1), 120);
        host.window.resize(600, 900);
        QApplication::processEvents();
        EXPECT_TRUE(table->measures().narrowSticky);
        EXPECT_EQ(table->stickyView()->width(), 112);
        EXPECT_GE(table->rowHeightAt(0), 168);
    }
    {
        auto* table = new SmallDataTable(model.get(), {.columns = columns, .rowHeights = {88.0, 120.0, 88.0}, .virtualized = true},
                                         new QLabel);
        Host host(table, 1000);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(table->rowHeightAt(r), 88);
    }
    {
        QStandardItemModel none(0, 4);
        auto* empty = new QLabel(QStringLiteral("No libraries yet"));
        auto* table = new SmallDataTable(&none, {.columns = columns}, empty);
        Host host(table, 1000);
        EXPECT_TRUE(table->showsEmptyState());
        EXPECT_TRUE(empty->isVisible());
    }
}

TEST_F(TableViewportsTest, SmallTableArrowsRevealTheirOwnSideInRightToLeft) {
    auto model = rowsModel(3);
    const std::vector<SmallDataColumn> columns = {{QStringLiteral("A"), 400}, {QStringLiteral("B"), 400},
                                                  {QStringLiteral("C"), 400}, {QStringLiteral("Actions"), 156, Qt::AlignCenter, true}};
    auto* table = new SmallDataTable(model.get(), {.columns = columns}, new QLabel);
    Host host(table, 800);
    host.window.setLayoutDirection(Qt::RightToLeft);
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    QScrollBar* h = table->scrollingView()->horizontalScrollBar();
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return h->value() == h->maximum() && h->maximum() > 0; }, 2000));
    const int end = h->value();
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_TRUE(processEventsUntil([&] { return h->value() < end; }, 2000));
}

TEST_F(TableViewportsTest, SmallTableScrollsSidewaysOnlyWhenItsColumnsDoNotFit) {
    struct Case {
        const char* name;
        std::vector<SmallDataColumn> columns;
        std::optional<double> minTableWidth;
        int width;
        bool bar;
    };
    const SmallDataColumn actions{QStringLiteral("Actions"), 96, Qt::AlignCenter, true};
    const std::vector<Case> cases = {
        {"plain columns that fit", {{QStringLiteral("A"), 200}, {QStringLiteral("B"), 200}}, std::nullopt, 1000, false},
        {"sticky columns that fit", {{QStringLiteral("A"), 200}, {QStringLiteral("B"), 200}, actions}, std::nullopt, 1000, false},
        {"floor that just fits", {{QStringLiteral("A"), 200}, {QStringLiteral("B"), 200}, actions}, 995.0, 1000, false},
        {"floor wider than the room", {{QStringLiteral("A"), 200}, {QStringLiteral("B"), 200}, actions}, 1320.0, 1000, true},
        {"plain columns too wide", {{QStringLiteral("A"), 700}, {QStringLiteral("B"), 700}}, std::nullopt, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = rowsModel(2, static_cast<int>(c.columns.size()));
        auto* table = new SmallDataTable(model.get(), {.columns = c.columns, .minTableWidth = c.minTableWidth}, new QLabel);
        Host host(table, c.width);
        QScrollBar* bar = table->scrollingView()->horizontalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.bar);
        EXPECT_EQ(table->measures().horizontalBar, c.bar);
        if (!c.bar) EXPECT_EQ(bar->maximum(), 0);
    }
}

// The mean x of the text's ink in `image`: pixels clearly darker than the header's background.
double inkCentre(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                sum += x;
                ++count;
            }
        }
    }
    return count ? sum / count : -1;
}

TEST_F(TableViewportsTest, SmallTableTitlesStartOnTheReadingSideLikeTheirCells) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right-to-left" : "left-to-right");
        auto model = rowsModel(2, 2);
        const std::vector<SmallDataColumn> columns = {{QStringLiteral("Name"), 400},
                                                      {QStringLiteral("Actions"), 96, Qt::AlignCenter, true}};
        auto* table = new SmallDataTable(model.get(), {.columns = columns}, new QLabel);
        Host host(table, 900);
        host.window.setLayoutDirection(direction);
        QApplication::processEvents();
        QHeaderView* header = table->scrollingView()->horizontalHeader();
        const QImage image = header->grab().toImage();
        const double centre = inkCentre(image);
        ASSERT_GE(centre, 0);
        if (direction == Qt::RightToLeft) {
            EXPECT_GT(centre, image.width() * 0.75);
        } else {
            EXPECT_LT(centre, image.width() * 0.25);
        }
        // A centred title stays centred.
        const auto pinned = Qt::Alignment(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(pinned & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

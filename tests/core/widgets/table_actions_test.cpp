#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/widgets/app_select_field.h"
#include "core/widgets/contextual_bulk_action_overlay.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/destructive_batch_action_button.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_action_popup.h"
#include "core/widgets/table_row_context_menu.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class TableActionsTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<TableActionPopup*>(top) || qobject_cast<TableActionSheet*>(top)) top->close();
        }
        testing::UiStateFixture::TearDown();
    }
};

TableActionPopup* openPopup() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<TableActionPopup*>(top); popup && popup->isVisible()) return popup;
    }
    return nullptr;
}

TableActionItems rowItems(int row, std::vector<std::string>* ran) {
    return {TableActionItem{QStringLiteral("Edit row %1").arg(row), {}, [ran, row] { ran->push_back("edit " + std::to_string(row)); }},
            std::nullopt,
            TableActionItem{QStringLiteral("Delete"), {}, [ran] { ran->push_back("delete"); }, true, false,
                            QStringLiteral("Built-in roles cannot be changed.")}};
}

TEST_F(TableActionsTest, RightClickOpensTheRowUnderThePointerAndDisabledEntriesNeverRun) {
    QStandardItemModel model(6, 3);
    QWidget window;
    window.resize(1000, 700);
    std::vector<std::string> ran;
    // Rows 3 and 5 declare menus; the others have none.
    auto* sticky = new StickyDataTableViewport(
        &model, {.minTableWidth = 900, .columnWidths = {300, 300, 300}, .maxRowHeight = 52, .enableRowContextMenus = true,
                 .rowActions = [&](int row) -> std::optional<TableRowMenu> {
                     if (row == 3 || row == 5) return TableRowMenu{rowItems(row, &ran)};
                     return std::nullopt;
                 }});
    TableRowContextMenu* menus = sticky->rowMenus();
    (new QVBoxLayout(&window))->addWidget(sticky);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OperationalTableView* view = sticky->view();

    const QPoint row3 = view->visualRect(model.index(3, 1)).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, row3);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, row3);
    ASSERT_TRUE(processEventsUntil([] { return openPopup() != nullptr; }));
    TableActionPopup* popup = openPopup();
    ASSERT_EQ(popup->list()->entries().size(), 2u);  // the absent item is dropped
    EXPECT_EQ(popup->list()->entries()[0]->text(), QStringLiteral("Edit row 3"));
    TableActionEntry* disabled = popup->list()->entries()[1];
    EXPECT_FALSE(disabled->isEnabled());
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible());
    QTest::keyClick(popup->list()->entries()[0], Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, std::vector<std::string>{"edit 3"});

    // The heading and rows without a menu open nothing.
    EXPECT_FALSE(menus->menuForRow(2).has_value());
    QTest::mousePress(view->horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(50, 10));
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, view->visualRect(model.index(2, 0)).center());
    testing::processEventsFor(100);
    EXPECT_EQ(openPopup(), nullptr);
}

TEST_F(TableActionsTest, MenuIsFoundThroughPlainContainersOnly) {
    std::vector<std::string> ran;
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->addWidget(new QLabel(QStringLiteral("Title")));
    auto* inset = new QFrame;
    auto* menu = new TableActionMenu(rowItems(1, &ran));
    (new QVBoxLayout(inset))->addWidget(menu);
    row->addWidget(inset);
    EXPECT_EQ(TableActionMenu::fromWidget(cell), menu);

    // A page's own widget kind is not looked into.
    class PageCell : public QWidget {};
    auto* composed = new PageCell;
    (new QVBoxLayout(composed))->addWidget(new TableActionMenu(rowItems(2, &ran)));
    EXPECT_EQ(TableActionMenu::fromWidget(composed), nullptr);
    EXPECT_EQ(menu->buttonText(), QStringLiteral("Actions"));
    delete cell;
    delete composed;
}

TEST_F(TableActionsTest, PopupIsClampedInsideTheWindowAndEmptyMenusOpenNothing) {
    QWidget window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::string> ran;
    EXPECT_EQ(TableActionMenu::showAt(&window, window.mapToGlobal(QPoint(10, 10)), {std::nullopt}), nullptr);
    TableActionPopup* popup = TableActionMenu::showAt(&window, window.mapToGlobal(QPoint(990, 698)), rowItems(1, &ran));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(window.mapFromGlobal(popup->pos()), QPoint(768, 692));
    EXPECT_GE(popup->width(), 224);
    EXPECT_LE(popup->width(), 320);
    QTest::keyClick(popup->list()->entries()[0], Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([] { return openPopup() == nullptr; }));
    testing::processEventsFor(50);
    EXPECT_TRUE(ran.empty());
}

TEST_F(TableActionsTest, BottomSheetOnNarrowWindowsIsAtMostThreeQuartersHigh) {
    QWidget window;
    window.resize(500, 800);
    TableActionItems many;
    std::vector<std::string> ran;
    for (int i = 0; i < 30; ++i) many.push_back(TableActionItem{QStringLiteral("Action %1").arg(i), {}, [&ran, i] { ran.push_back(std::to_string(i)); }});
    auto* button = new TableActionMenu(many, {.useBottomSheetOnNarrow = true});
    (new QVBoxLayout(&window))->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    TableActionSheet* sheet = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<TableActionSheet*>(top); found && found->isVisible()) sheet = found;
        }
        return sheet != nullptr;
    }));
    EXPECT_LE(sheet->sheet()->height(), 600);
    sheet->list()->entries()[2]->click();
    EXPECT_TRUE(processEventsUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, std::vector<std::string>{"2"});
}

struct PagerFixture {
    std::vector<int> pages;
    std::vector<int> sizes;
    DataPagination* pager;
    QWidget window;
    explicit PagerFixture(DataPaginationState state, bool compactOnNarrow = false, int width = 900) {
        pager = new DataPagination(state, {.compactOnNarrow = compactOnNarrow, .onPageChanged = [this](int p) { pages.push_back(p); },
                                           .onPerPageChanged = [this](int s) { sizes.push_back(s); }});
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pager);
        window.resize(width, 200);
        window.show();
        QApplication::processEvents();
    }
    void jump(const QString& text) {
        pager->jumpField()->setText(text);
        QTest::keyClick(pager->jumpField(), Qt::Key_Return);
    }
};

TEST_F(TableActionsTest, PagerJumpsClampAndIgnoreWhatIsNotAPage) {
    PagerFixture f({.page = 7, .lastPage = 5, .perPage = 25, .total = 120});
    EXPECT_EQ(f.pager->pageLabel(), QStringLiteral("Page 5 of 5"));
    EXPECT_EQ(f.pager->totalLabel(), QStringLiteral("120 records"));
    EXPECT_FALSE(f.pager->nextButton()->isEnabled());
    f.pager->previousButton()->click();
    EXPECT_EQ(f.pages, std::vector<int>{3});
    EXPECT_EQ(f.pager->pending(), DataPagination::Pending::Previous);

    f.pager->setState({.page = 0, .lastPage = 5, .perPage = 25, .total = 120});
    EXPECT_EQ(f.pager->pending(), DataPagination::Pending::None);
    f.pages.clear();
    f.jump(QStringLiteral("9"));
    EXPECT_EQ(f.pages, std::vector<int>{4});
    EXPECT_TRUE(f.pager->jumpField()->text().isEmpty());
    f.pager->setState({.page = 4, .lastPage = 5, .perPage = 25, .total = 120});
    f.pages.clear();
    f.jump(QStringLiteral(" 3 "));
    EXPECT_EQ(f.pages, std::vector<int>{2});
    f.pager->setState({.page = 2, .lastPage = 5, .perPage = 25, .total = 120});
    f.pages.clear();
    for (const QString& text : {QStringLiteral("0"), QStringLiteral("abc"), QString()}) {
        f.jump(text);
        EXPECT_EQ(f.pager->jumpField()->text(), text);
    }
    f.jump(QStringLiteral("3"));  // the current page
    EXPECT_TRUE(f.pages.empty());
    EXPECT_TRUE(f.pager->jumpField()->text().isEmpty());

    f.pager->setState({.page = 2, .lastPage = 5, .perPage = 25, .total = 120, .loading = true});
    f.jump(QStringLiteral("1"));
    EXPECT_TRUE(f.pages.empty());
    EXPECT_EQ(f.pager->jumpField()->text(), QStringLiteral("1"));
    EXPECT_FALSE(f.pager->previousButton()->isEnabled());
}

TEST_F(TableActionsTest, PagerSpinnerStaysUntilThePageArrives) {
    PagerFixture f({.page = 0, .lastPage = 3, .perPage = 25, .total = 70});
    f.pager->nextButton()->click();
    EXPECT_EQ(f.pager->pending(), DataPagination::Pending::Next);
    f.pager->setState({.page = 0, .lastPage = 3, .perPage = 25, .total = 70, .loading = true});
    EXPECT_EQ(f.pager->pending(), DataPagination::Pending::Next);
    f.pager->setState({.page = 1, .lastPage = 3, .perPage = 25, .total = 70});
    EXPECT_EQ(f.pager->pending(), DataPagination::Pending::None);

    PagerFixture one({.page = 0, .lastPage = 0, .perPage = 25, .total = 0});
    EXPECT_EQ(one.pager->pageLabel(), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(one.pager->previousButton()->isEnabled());
    EXPECT_FALSE(one.pager->nextButton()->isEnabled());
}

TEST_F(TableActionsTest, CompactPagerBelowSixHundred) {
    PagerFixture narrow({.page = 0, .lastPage = 3, .perPage = 25, .total = 70}, true, 599);
    EXPECT_TRUE(narrow.pager->isCompact());
    EXPECT_EQ(narrow.pager->height(), 52);
    // Only the compact page label shows: the wide one no longer covers the record count.
    int pageLabels = 0;
    for (auto* label : narrow.pager->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == narrow.pager->pageLabel()) ++pageLabels;
    }
    EXPECT_EQ(pageLabels, 1);
    narrow.pager->compactPageSize()->setCurrentIndex(2);
    emit narrow.pager->compactPageSize()->activated(2);
    EXPECT_EQ(narrow.sizes, std::vector<int>{50});
    PagerFixture wide({.page = 0, .lastPage = 3, .perPage = 25, .total = 70}, true, 600);
    EXPECT_FALSE(wide.pager->isCompact());

    bool previous = false;
    DataCursorPagination cursor({.pageIndex = 0, .visibleCount = 12, .onNext = [&] { previous = true; }});
    EXPECT_EQ(cursor.pageBox()->text(), QStringLiteral("1"));
    EXPECT_FALSE(cursor.previousButton()->isEnabled());
    EXPECT_TRUE(cursor.nextButton()->isEnabled());
    EXPECT_EQ(cursor.countLabel()->text(), QStringLiteral("12 records"));
}

TEST_F(TableActionsTest, PagerTextsFollowALanguageChange) {
    PagerFixture f({.page = 0, .lastPage = 3, .perPage = 25, .total = 70});
    const auto shownLabels = [&] {
        QStringList labels;
        for (auto* label : f.pager->pageSizeField()->findChildren<RequiredFieldLabel*>()) labels << label->text();
        return labels;
    };
    for (const char* language : {"ar", "bn", "en"}) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        QApplication::processEvents();
        const auto& texts = LocalizationScope::current();
        const QString rows = LocalizationScope::text(texts.controls_rowsPerPage());
        EXPECT_TRUE(shownLabels().contains(rows)) << shownLabels().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(f.pager->pageSizeField()->box()->accessibleName(), rows);
        EXPECT_EQ(f.pager->jumpField()->placeholderText(), LocalizationScope::text(texts.controls_goToPage()));
        EXPECT_EQ(f.pager->pageLabel(), QString::fromStdString(texts.controls_pageOf(1, 3)));
    }
}

TEST_F(TableActionsTest, BatchBarKeepsABandOfItsHeightUnderTheContent) {
    auto* toolbar = new QWidget;
    toolbar->setFixedHeight(72);
    auto* content = new QWidget;
    ContextualBulkActionOverlay overlay(toolbar, content);
    overlay.resize(1000, 300);
    overlay.show();
    EXPECT_DOUBLE_EQ(overlay.maxBarHeight(), 120.6);
    overlay.setVisibleBar(true);
    overlay.handleToolbarSize(72);
    EXPECT_DOUBLE_EQ(overlay.targetInset(), 88);
    EXPECT_TRUE(processEventsUntil([&] { return std::abs(overlay.contentInset() - 88) < 0.01; }, 2000));
    EXPECT_EQ(content->height(), 300 - 88);
    overlay.handleToolbarSize(72.3);
    EXPECT_DOUBLE_EQ(overlay.measuredBarHeight(), 72);
    overlay.setVisibleBar(false);
    EXPECT_FALSE(overlay.bar()->isVisible());
    EXPECT_TRUE(processEventsUntil([&] { return overlay.contentInset() == 0; }, 2000));
    overlay.setVisibleBar(true);
    EXPECT_DOUBLE_EQ(overlay.targetInset(), 88);  // starts from the height measured before

    overlay.resize(1000, 900);
    EXPECT_DOUBLE_EQ(overlay.maxBarHeight(), 320);
    toolbar->setFixedHeight(600);
    overlay.resize(1000, 901);
    QApplication::processEvents();
    EXPECT_LE(overlay.bar()->height(), 320);  // a taller toolbar scrolls inside the bar
}

TEST_F(TableActionsTest, DestructiveButtonIgnoresPressesWhileBusy) {
    int presses = 0;
    DestructiveBatchActionButton button(QStringLiteral("Delete selected periodicals"), [&] { ++presses; }, true);
    button.click();
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(button.isEnabled());
    button.setBusy(false);
    button.click();
    EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

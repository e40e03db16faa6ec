#include "features/circulation_manager/presentation/desk_queue_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/circulation/circulation_overdue_policy.h"
#include "features/circulation_manager/presentation/desk_queue_cards.h"
#include "features/circulation_manager/presentation/desk_queue_cells.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "support/right_to_left_layout.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class DeskQueueTableTest : public testing::UiStateFixture {
protected:
    // The readiness line under each entry's title.
    std::vector<QString> readinessLines(const std::vector<Json>& queue, const std::string& mode) {
        const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                               std::make_shared<CirculationOverduePolicy>("UTC"));
        table.showQueue(queue, mode, look, false);
        std::vector<QString> lines;
        for (int row = 0; row < table.rowCount(); ++row) {
            auto* item = qobject_cast<QLabel*>(table.cellWidget(row, table.itemColumn()));
            lines.push_back(item ? item->accessibleName() : QString());
        }
        return lines;
    }

    DeskQueueTable table{DeskQueueTable::Actions{}};
};

}  // namespace

TEST_F(DeskQueueTableTest, ReadinessIsWordedInTheInterfaceLanguageAndServiceWordsStayAsSent) {
    const std::vector<Json> queue{
        Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "Damaged"}},
        Json{{"copyId", "c2"}, {"title", "Emma"}, {"status", "in transit"}},
        Json{{"copyId", "c3"}, {"title", "Ulysses"}, {"status", "available"}},
        Json{{"copyId", "c4"}, {"title", "Kim"}, {"status", "available"}, {"queueMessage", "Borrowing limit reached"}},
    };
    EXPECT_EQ(readinessLines(queue, "issue"),
              (std::vector<QString>{"Item status is Damaged.", "Check item status: In Transit.", "Ready for this action",
                                    "Borrowing limit reached"}));

    LocalizationScope::setLanguage("ar");
    const auto arabic = readinessLines(queue, "issue");
    EXPECT_EQ(arabic[0], QString::fromUtf8("حالة العنصر تالف."));
    EXPECT_EQ(arabic[1], QString::fromUtf8("تحقّق من حالة العنصر: قيد النقل."));
    EXPECT_EQ(arabic[3], "Borrowing limit reached");
    const auto returns = readinessLines({Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "available"}}}, "return");
    EXPECT_EQ(returns[0], QString::fromUtf8("لم يُعثر على إعارة نشطة لهذا العنصر."));
    // A renewal refused without a reason reads in the language; the service's own reason as sent.
    const auto renewals = readinessLines(
        {Json{{"copyId", "c1"}, {"title", "Dune"}, {"activeTransactionId", "t1"}, {"renewAllowed", false},
              {"renewReason", "Blocked"}},
         Json{{"copyId", "c2"}, {"title", "Emma"}, {"activeTransactionId", "t2"}, {"renewAllowed", false},
              {"renewReason", "Renewal limit reached"}}},
        "renew");
    EXPECT_EQ(renewals, (std::vector<QString>{QString::fromUtf8("محظور"), "Renewal limit reached"}));
}

// The status column names a stored status in the interface language, as the copies dialog does; a
// status of the library's own stays as stored.
TEST_F(DeskQueueTableTest, TheStatusColumnReadsInTheInterfaceLanguage) {
    const std::vector<Json> queue{
        Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "available"}},
        Json{{"copyId", "c2"}, {"title", "Emma"}, {"status", "under_repair"}},
        Json{{"copyId", "c3"}, {"title", "Kim"}, {"status", "reserved"}},
        Json{{"copyId", "c4"}, {"title", "Ulysses"}, {"status", "shelved upstairs"}},
    };
    const auto statuses = [&] {
        readinessLines(queue, "issue");
        std::vector<QString> shown;
        for (int row = 0; row < table.rowCount(); ++row) {
            auto* cell = table.item(row, table.itemColumn() + 3);
            shown.push_back(cell ? cell->text() : QString());
        }
        return shown;
    };
    EXPECT_EQ(statuses(), (std::vector<QString>{"Available", "Under Repair", "Reserved", "shelved upstairs"}));
    LocalizationScope::setLanguage("bn");
    EXPECT_EQ(statuses()[0], QString::fromUtf8("উপলব্ধ"));
    LocalizationScope::setLanguage("ar");
    EXPECT_EQ(statuses(), (std::vector<QString>{QString::fromUtf8("متاح"), QString::fromUtf8("قيد الإصلاح"),
                                                QString::fromUtf8("محجوز"),
                                                "shelved upstairs"}));
}

// The queue area asks for the heading and every row, so a short queue is read whole; a long one
// stops at 280 and scrolls.
TEST_F(DeskQueueTableTest, TheAreaFitsItsRowsUpToItsCap) {
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("UTC"));
    const auto queueOf = [](int count) {
        std::vector<Json> queue;
        for (int index = 0; index < count; ++index) {
            queue.push_back(Json{{"copyId", "c" + std::to_string(index)}, {"title", "Title"}, {"status", "available"}});
        }
        return queue;
    };
    table.showQueue(queueOf(3), "issue", look, false);
    const int threeRows = table.sizeHint().height();
    EXPECT_GE(threeRows, table.horizontalHeader()->sizeHint().height() + 3 * 60);
    EXPECT_LT(threeRows, 280);

    table.resize(900, threeRows);
    table.show();
    QApplication::processEvents();
    EXPECT_FALSE(table.verticalScrollBar()->isVisible());

    table.showQueue(queueOf(12), "issue", look, false);
    EXPECT_EQ(table.sizeHint().height(), 280);
}

TEST_F(DeskQueueTableTest, ARefusedRenewalSaysTheStoresReasonInTheInterfaceLanguage) {
    const Json entry{{"copyId", "c1"},
                     {"title", "Dune"},
                     {"status", "issued"},
                     {"activeTransactionId", "t1"},
                     {"renewAllowed", false},
                     {"renewReason", "Resolve the outstanding overdue fine before renewing this item. \u00B7 Kept as written."}};
    const std::pair<const char*, const char*> cases[] = {
        {"ar", "قم بتسوية غرامة التأخير المستحقة قبل تجديد هذه المادة. \u00B7 Kept as written."},
        {"bn", "এই আইটেমটি নবায়নের আগে বকেয়া বিলম্ব জরিমানার নিষ্পত্তি করুন। \u00B7 Kept as written."},
        {"en", "Resolve the outstanding overdue fine before renewing this item. \u00B7 Kept as written."},
    };
    for (const auto& [language, reason] : cases) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        const CirculationDeskTexts& texts = circulationDeskTexts(LocalizationScope::current());
        const DeskRowLook look(texts, "BDT", "d/m/Y", std::make_shared<CirculationOverduePolicy>("UTC"));
        EXPECT_EQ(desk_queue_cells::entryCells(entry, "renew", look, texts).reason.toStdString(), reason);
    }
    LocalizationScope::setLanguage("en");
}

TEST_F(DeskQueueTableTest, RenewRowsShowTheCurrentDueDateAndTheSelectAllBoxFollowsTheTicks) {
    std::vector<Json> queue{
        Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "issued"}, {"activeTransactionId", "t1"},
             {"renewAllowed", true}, {"returnSelected", true}, {"currentDueAt", "2027-01-04"}, {"returnDate", "2027-01-18"}},
        Json{{"copyId", "c2"}, {"title", "Emma"}, {"status", "issued"}, {"activeTransactionId", "t2"},
             {"renewAllowed", false}, {"shelfLocation", "A-3"}},
    };
    std::optional<bool> selectedAll;
    DeskQueueTable renewTable{DeskQueueTable::Actions{.onSelectAll = [&](bool on) { selectedAll = on; }}};
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("UTC"));
    renewTable.showQueue(queue, "renew", look, false);
    const int dateColumn = renewTable.itemColumn() + 4;
    EXPECT_EQ(renewTable.horizontalHeaderItem(dateColumn)->text(), "New due date");
    auto* dates = qobject_cast<QLabel*>(renewTable.cellWidget(0, dateColumn));
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->text(), "Current: 04/01/2027<br><b>18/01/2027</b>");
    // The column holds both dates whole, in the languages with the longer words too.
    EXPECT_GE(renewTable.columnWidth(dateColumn), dates->sizeHint().width());
    LocalizationScope::setLanguage("bn");
    renewTable.showQueue(queue, "issue", look, false);
    renewTable.showQueue(queue, "renew", look, false);
    auto* bengali = qobject_cast<QLabel*>(renewTable.cellWidget(0, dateColumn));
    ASSERT_NE(bengali, nullptr);
    EXPECT_GE(renewTable.columnWidth(dateColumn), bengali->sizeHint().width());
    LocalizationScope::setLanguage("en");
    renewTable.showQueue(queue, "issue", look, false);
    renewTable.showQueue(queue, "renew", look, false);
    EXPECT_EQ(renewTable.item(1, renewTable.itemColumn() + 2)->text(), "A-3");

    // Every loan that may be renewed is ticked, so the box shows ticked; a click reports it.
    ASSERT_NE(renewTable.selectAllBox(), nullptr);
    EXPECT_FALSE(renewTable.selectAllBox()->isHidden());
    EXPECT_TRUE(renewTable.selectAllBox()->isChecked());
    renewTable.selectAllBox()->click();
    EXPECT_EQ(selectedAll, false);
    renewTable.showQueue(queue, "issue", look, false);
    EXPECT_TRUE(renewTable.selectAllBox()->isHidden());
}

// An overdue loan's status names its fine; the column shows caption and amount whole on one line
// in every language (the Arabic caption cut the amount off).
TEST_F(DeskQueueTableTest, TheStatusColumnShowsAnOverdueFineWhole) {
    const std::vector<Json> queue{
        Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "issued"}, {"activeTransactionId", "t1"},
             {"renewAllowed", false}, {"dueStatus", "overdue"}, {"fineAmountDue", "1234.50"}, {"currencySymbol", "$"}},
        Json{{"copyId", "c2"}, {"title", "Emma"}, {"status", "issued"}, {"activeTransactionId", "t2"},
             {"renewAllowed", true}, {"currentDueAt", "2099-01-04"}},
    };
    for (const char* language : {"ar", "bn", "en"}) {
        SCOPED_TRACE(language);
        // The theme's item padding takes room from the text, as it does on the desk.
        AppTheme::apply(*qApp, ThemeMode::Light, language);
        LocalizationScope::setLanguage(language);
        const CirculationDeskTexts& texts = circulationDeskTexts(LocalizationScope::current());
        const DeskRowLook look(texts, "BDT", "d/m/Y", std::make_shared<CirculationOverduePolicy>("UTC"));
        DeskQueueTable renewTable{DeskQueueTable::Actions{}};
        renewTable.resize(1200, 300);
        renewTable.show();
        renewTable.showQueue(queue, "renew", look, false);
        testing::processEventsFor(20);
        const int statusColumn = renewTable.itemColumn() + 3;
        const QString fine = renewTable.item(0, statusColumn)->text();
        EXPECT_TRUE(fine.startsWith(LocalizationScope::text(texts.fineCaption))) << fine.toStdString();
        const qsizetype sign = fine.indexOf(QStringLiteral("$1234.50"));
        ASSERT_GE(sign, 0) << fine.toStdString();
        // The sign is drawn left of the amount on a right-to-left line, as written ("1234.50$"
        // before): the cursor after the first digit stands the sign's and that digit's width in
        // from the left. (The cursor at a run's first letter may stand at either end of it.)
        const std::vector<qreal> at = testing::rightToLeftCursorPositions(fine);
        const qreal left = *std::min_element(at.begin(), at.end());
        EXPECT_GE(at[static_cast<std::size_t>(sign + 2)] - left,
                  QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("$1")) - 0.5)
            << fine.toStdString();
        // The text rectangle the style gives the cell, less the margins the delegate keeps inside it.
        QStyleOptionViewItem option;
        option.initFrom(&renewTable);
        option.widget = &renewTable;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = fine;
        option.rect = renewTable.visualRect(renewTable.model()->index(0, statusColumn));
        const int margins = 2 * (renewTable.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &renewTable) + 1);
        const int room = renewTable.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &renewTable).width() - margins;
        EXPECT_GE(room, option.fontMetrics.horizontalAdvance(fine)) << fine.toStdString();
    }
    qApp->setStyleSheet({});
    LocalizationScope::setLanguage("en");
}

// On an Arabic desk a Latin title and the Arabic reason under it each read in their own order
// (the reason's full stop came first) and start at the reading side.
TEST_F(DeskQueueTableTest, AnArabicReasonUnderALatinTitleReadsInItsOwnOrderOnTheReadingSide) {
    LocalizationScope::setLanguage("ar");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("UTC"));
    table.resize(1200, 300);
    table.show();
    table.showQueue({Json{{"copyId", "c1"}, {"title", "The Hungry Tide"}, {"status", "Damaged"}}}, "issue", look, false);
    testing::processEventsFor(20);
    auto* item = qobject_cast<QLabel*>(table.cellWidget(0, table.itemColumn()));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(testing::labelsOffTheRightToLeftStartEdge(table).isEmpty());

    // The label's one paragraph takes its direction from the title; the reason is its second line.
    QTextDocument document;
    document.setHtml(item->text());
    const QStringList lines = document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    const QString reason = lines[1];
    const qsizetype stop = reason.lastIndexOf(QLatin1Char('.'));
    const qsizetype second = reason.indexOf(QString::fromUtf8("حالة")) + 1;
    ASSERT_GT(stop, second);
    // Read right to left, the full stop comes last: it is drawn left of the sentence's letters.
    const std::vector<qreal> at = testing::lineCursorPositions(reason, Qt::LeftToRight);
    EXPECT_LT(at[static_cast<std::size_t>(stop)], at[static_cast<std::size_t>(second)]);
}

// The Item column takes the room the other columns leave, also after a switch from Return, whose
// extra columns go, back to Issue.
TEST_F(DeskQueueTableTest, TheItemColumnKeepsItsRoomAcrossModeSwitches) {
    const std::vector<Json> queue{Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "issued"}, {"activeTransactionId", "t1"}},
                                  Json{{"copyId", "c2"}, {"title", "Emma"}, {"status", "available"}}};
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("UTC"));
    table.resize(1200, 300);
    table.show();
    table.showQueue(queue, "issue", look, false, true);
    testing::processEventsFor(20);
    const int issueWidth = table.horizontalHeader()->sectionSize(table.itemColumn());
    EXPECT_GT(issueWidth, 300);
    table.showQueue(queue, "return", look, false, true);
    testing::processEventsFor(20);
    table.showQueue(queue, "issue", look, false, true);
    testing::processEventsFor(20);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(table.itemColumn()), issueWidth);
}

TEST_F(DeskQueueTableTest, TheCoverColumnFollowsTheSettingAndTheSelectAllBoxStaysOverTheTicks) {
    std::vector<Json> queue;
    for (int i = 1; i <= 3; ++i) {
        queue.push_back(Json{{"copyId", "c" + std::to_string(i)}, {"title", "Title " + std::to_string(i)},
                             {"status", "issued"}, {"activeTransactionId", "t" + std::to_string(i)}});
    }
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("UTC"));
    table.showQueue(queue, "return", look, false, true);
    EXPECT_EQ(table.coverColumn(), 1);
    EXPECT_EQ(table.itemColumn(), 2);
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Cover");
    ASSERT_NE(table.cellWidget(0, 1), nullptr);
    EXPECT_NE(table.cellWidget(0, 1)->findChild<QLabel*>(QStringLiteral("desk-item-cover")), nullptr);
    EXPECT_EQ(table.horizontalHeaderItem(table.itemColumn() + 1)->text(), "Accession");
    table.showQueue(queue, "return", look, false, false);
    EXPECT_EQ(table.coverColumn(), -1);
    EXPECT_EQ(table.itemColumn(), 1);

    // The box stays centred over the tick column, right to left and scrolled sideways too.
    QHeaderView* header = table.horizontalHeader();
    const auto boxIsOverTheTicks = [&] {
        QCheckBox* box = table.selectAllBox();
        const int centre = header->sectionViewportPosition(table.tickColumn()) + header->sectionSize(table.tickColumn()) / 2;
        return box && std::abs(box->geometry().center().x() - centre) <= 1;
    };
    table.resize(320, 260);
    table.show();
    testing::processEventsFor(20);
    EXPECT_TRUE(boxIsOverTheTicks());
    table.setLayoutDirection(Qt::RightToLeft);
    testing::processEventsFor(20);
    EXPECT_TRUE(boxIsOverTheTicks());
    EXPECT_GT(table.selectAllBox()->geometry().left(), table.viewport()->width() / 2);
    QScrollBar* bar = table.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    testing::processEventsFor(20);
    EXPECT_TRUE(boxIsOverTheTicks());
    table.setLayoutDirection(Qt::LeftToRight);
    bar->setValue(bar->maximum());
    testing::processEventsFor(20);
    EXPECT_TRUE(boxIsOverTheTicks());
}

TEST_F(DeskQueueTableTest, NarrowCardsShowEachEntryWithItsTickDispositionAndTint) {
    std::vector<Json> queue{
        Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "issued"}, {"activeTransactionId", "t1"},
             {"accessionNumber", "A-1"}, {"shelfLocation", "S-1"}, {"returnSelected", true}},
        Json{{"copyId", "c2"}, {"title", "Emma"}, {"status", "lost"}, {"activeTransactionId", "t2"},
             {"returnCondition", "damaged"}},
    };
    std::vector<std::pair<std::size_t, bool>> ticks;
    std::vector<std::pair<std::size_t, std::string>> conditions;
    DeskQueueCards cards{DeskQueueTable::Actions{
        .onTick = [&](std::size_t index, bool on) { ticks.emplace_back(index, on); },
        .onCondition = [&](std::size_t index, const std::string& c) { conditions.emplace_back(index, c); },
    }};
    const DeskRowLook look(circulationDeskTexts(LocalizationScope::current()), "BDT", "d/m/Y",
                           std::make_shared<CirculationOverduePolicy>("UTC"));
    cards.showQueue(queue, "return", look, false, true);
    ASSERT_EQ(cards.cardCount(), 2);
    QWidget* first = cards.card(0);
    QWidget* second = cards.card(1);
    EXPECT_TRUE(first->property("ready").toBool());
    EXPECT_FALSE(second->property("ready").toBool());
    EXPECT_EQ(first->accessibleName(), "Dune");
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("desk-queue-item"))->accessibleName(), "Item status is Lost.");
    EXPECT_NE(first->findChild<QLabel*>(QStringLiteral("desk-item-cover")), nullptr);
    QStringList captions;
    for (auto* caption : first->findChildren<QLabel*>(QStringLiteral("desk-queue-card-caption"))) captions << caption->text();
    EXPECT_EQ(captions, (QStringList{"STATUS", "ACCESSION", "SHELF LOCATION", "RETURN DATE", "DISPOSITION"}));

    auto* tick = first->findChild<QCheckBox*>(QStringLiteral("desk-queue-tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isChecked());
    tick->click();
    EXPECT_EQ(ticks, (std::vector<std::pair<std::size_t, bool>>{{0, false}}));
    auto* disposition = second->findChild<QComboBox*>(QStringLiteral("desk-queue-disposition"));
    ASSERT_NE(disposition, nullptr);
    EXPECT_EQ(disposition->currentData().toString(), "damaged");
    disposition->setCurrentIndex(disposition->findData(QStringLiteral("lost")));
    EXPECT_EQ(conditions, (std::vector<std::pair<std::size_t, std::string>>{{1, "lost"}}));

    // Issue mode: no ticks, no disposition, no cover unless asked.
    cards.showQueue({queue[0]}, "issue", look, false, false);
    testing::processEventsFor(10);
    ASSERT_EQ(cards.cardCount(), 1);
    EXPECT_EQ(cards.card(0)->findChild<QCheckBox*>(), nullptr);
    EXPECT_EQ(cards.card(0)->findChild<QComboBox*>(), nullptr);
    EXPECT_EQ(cards.card(0)->findChild<QLabel*>(QStringLiteral("desk-item-cover")), nullptr);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "features/circulation_manager/presentation/desk_queue_table.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/circulation_overdue_policy.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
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
              (std::vector<QString>{"Item status is Damaged.", "Check item status: in transit.", "Ready for this action",
                                    "Borrowing limit reached"}));

    LocalizationScope::setLanguage("ar");
    const auto arabic = readinessLines(queue, "issue");
    EXPECT_EQ(arabic[0], QString::fromUtf8("حالة العنصر Damaged."));
    EXPECT_EQ(arabic[3], "Borrowing limit reached");
    const auto returns = readinessLines({Json{{"copyId", "c1"}, {"title", "Dune"}, {"status", "available"}}}, "return");
    EXPECT_EQ(returns[0], QString::fromUtf8("لم يُعثر على إعارة نشطة لهذا العنصر."));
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

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

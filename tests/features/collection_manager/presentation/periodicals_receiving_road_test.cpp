#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"
#include "features/collection_manager/presentation/copies/collection_copies_opener.h"
#include "features/collection_manager/presentation/periodicals/periodical_archive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodicals_batch_bar.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/collection_manager/presentation/periodicals_page_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The serials desk's morning in local mode: today's issue of a daily arrives in two copies, a
// no-arrival is noted, and one old copy is archived and then found under "Archived issues".
class PeriodicalsReceivingRoad : public testing::PeriodicalsPageTest {
protected:
    std::string addDailyFromYesterday(const std::string& title) {
        using namespace std::chrono;
        const CalendarDate day = today();
        const year_month_day yesterday{sys_days{year{day.year} / month{static_cast<unsigned>(day.month)} /
                                                static_cast<unsigned>(day.day)} -
                                       days{1}};
        Json rows = copyRows(1, title + "-");
        rows[0]["issueDate"] = collection::periodicalFormatDate(
            {static_cast<int>(yesterday.year()), static_cast<int>(static_cast<unsigned>(yesterday.month())),
             static_cast<int>(static_cast<unsigned>(yesterday.day()))});
        Json item = payload(title, {"L1"}, rows);
        item["materialTypeKey"] = "newspaper";
        item["materialTypeName"] = "Newspaper";
        item["dataFields"]["periodical"] = Json{{"frequency", "Daily"}};
        return repository->create(item)["id"].get<std::string>();
    }

    QWidget* rowCell(PeriodicalsPage& page, const std::string& column) {
        auto* model = qobject_cast<PeriodicalsTableModel*>(page.table()->model());
        const auto& columns = model->columns();
        const int section = static_cast<int>(std::find(columns.begin(), columns.end(), column) - columns.begin());
        return page.table()->indexWidget(model->index(0, section));
    }
};

TEST_F(PeriodicalsReceivingRoad, ArrivalNoArrivalAndArchiveShowInTheIssueHistory) {
    const std::string id = addDailyFromYesterday("Daily Record");
    auto services = this->services();
    services.openCopies = openCollectionCopiesDialog;
    auto page = std::make_unique<PeriodicalsPage>(services, [] { return today(); }, "");
    page->resize(1400, 900);
    page->show();
    settle(*page);

    // Today's issue is due: the row offers "Record Arrival"; two copies arrive.
    QWidget* arrival = rowCell(*page, "recordArrival");
    ASSERT_NE(arrival, nullptr);
    auto* receive = arrival->findChild<QPushButton*>(QStringLiteral("PeriodicalRecordArrival"));
    ASSERT_NE(receive, nullptr);
    bool received = false;
    whenDialogOpens<PeriodicalReceiveDialog>(
        [](PeriodicalReceiveDialog& dialog) {
            QTest::keyClicks(dialog.field("shelfLocation"), "NEWS-1");
            QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("PeriodicalIncreaseCopyCount")), Qt::LeftButton);
            QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        },
        &received);
    QTest::mouseClick(receive, Qt::LeftButton);
    settle(*page);
    ASSERT_TRUE(received);
    auto row = page->items().rows().front();
    EXPECT_EQ(row.copies, 3);
    EXPECT_EQ(periodicals::periodicalLatestIssueDateText(row), collection::periodicalFormatDate(today()));
    // With today's issue in, the arrival buttons step aside for its date.
    QWidget* arrived = rowCell(*page, "recordArrival");
    ASSERT_NE(arrived, nullptr);
    EXPECT_FALSE(arrived->findChild<QPushButton*>(QStringLiteral("PeriodicalRecordArrival")));
    ASSERT_TRUE(arrived->findChild<QLabel*>(QStringLiteral("periodical-last-arrival")));
    EXPECT_EQ(arrived->findChild<QLabel*>(QStringLiteral("periodical-last-arrival"))->text().toStdString(),
              collection::periodicalFormatDate(today()));

    // A no-arrival noted for the day adds its record, which is no copy.
    page->recordNoArrival(row);
    settle(*page);
    EXPECT_EQ(page->statusBanner()->text(), "No arrival recorded for today.");
    EXPECT_EQ(page->items().rows().front().copies, 3);

    // Tick the title, "Archived issues" in the batch bar, keep only the oldest copy ticked.
    const QModelIndex title = page->table()->model()->index(0, 0);
    ASSERT_TRUE(page->table()->model()->setData(title, Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(page->batchBar()->isVisibleTo(page.get()));
    bool archived = false;
    whenDialogOpens<PeriodicalArchiveDialog>(
        [](PeriodicalArchiveDialog& dialog) {
            // The old copy, the two new ones and the no-arrival record are offered.
            ASSERT_EQ(dialog.lines().size(), 4u);
            for (std::size_t i = 1; i < dialog.lines().size(); ++i) dialog.lines()[i].second->setChecked(false);
            QTest::mouseClick(dialog.archiveButton(), Qt::LeftButton);
        },
        &archived);
    QTest::mouseClick(page->batchBar()->archiveButton(), Qt::LeftButton);
    settle(*page);
    ASSERT_TRUE(archived);
    EXPECT_EQ(page->statusBanner()->text(), "Archived 1 issue copies.");

    // The issue history shows it under "Archived issues".
    bool checked = false;
    whenDialogOpens<CollectionCopiesDialog>(
        [](CollectionCopiesDialog& dialog) {
            ASSERT_TRUE(testing::processEventsUntil([&] { return !dialog.busy(); }));
            EXPECT_TRUE(dialog.periodicalMode());
            dialog.choosePeriodicalScope("archived");
            EXPECT_EQ(dialog.periodicalCounts()[2], 1);
            EXPECT_EQ(dialog.shownIssueGroups().size(), 1u);
            dialog.reject();
        },
        &checked);
    page->openIssueHistory(page->items().rows().front());
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/widgets/data_pagination.h"
#include "core/widgets/date_range_picker_dialog.h"
#include "features/settings/presentation/notifications/notification_history_view.h"
#include "features/settings/presentation/notifications/notification_page_fixture.h"
#include "support/select_field_choice.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Map = nlohmann::ordered_json;

Map delivery(const char* id, Map member = "Ada Reader") {
    return Map{{"id", id},
               {"created_at", "2026-01-05T09:10:00Z"},
               {"member_name", member},
               {"recipient_masked", "a***@example.org"},
               {"event_key", "item_issued"},
               {"template_name", "Issued mail"},
               {"channel", "email"},
               {"status", "sent"},
               {"attempts", 1},
               {"provider", "smtp"},
               {"failure_reason", ""}};
}

Map historyPage(std::vector<Map> rows, Map total) {
    Map items = Map::array();
    for (Map& row : rows) items.push_back(std::move(row));
    return Map{{"items", items}, {"total", total}};
}

class NotificationHistoryTest : public testing::NotificationPageFixture {
protected:
    void SetUp() override {
        NotificationPageFixture::SetUp();
        service->overviewAnswer = Map{{"events", Map::array({{{"key", "item_issued"}, {"label", "item issued"}}})}};
    }
    NotificationHistoryView* openHistory(int width = 1280) {
        open(width);
        page->selectSection(NotificationManagementPage::History);
        NotificationHistoryView* view = page->historySection();
        if (view) waitIdle(view);
        return view;
    }
    static void waitIdle(NotificationHistoryView* view) {
        ASSERT_TRUE(processEventsUntil([&] { return !view->isLoading(); }));
        testing::processEventsFor(5);
    }
    Map lastFilters() {
        const auto requests = service->historyRequestsSoFar();
        return requests.empty() ? Map() : requests.back();
    }
    // Widens or narrows the page until `widget` is exactly `width` wide.
    void widthOf(QWidget* widget, int width) {
        for (int attempt = 0; attempt < 4 && widget->width() != width; ++attempt) {
            page->resize(page->width() + width - widget->width(), page->height());
            testing::processEventsFor(5);
        }
        ASSERT_EQ(widget->width(), width);
    }
};

}  // namespace

TEST_F(NotificationHistoryTest, TheFirstLoadSendsTheDefaultsAndTheActiveLibrary) {
    config->setActiveLibraryId(std::string("L1"));
    NotificationHistoryView* view = openHistory();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(lastFilters().dump(),
              R"({"search":"","library_id":"L1","channel":"","status":"","event":"","sort":"created_at",)"
              R"("direction":"desc","limit":25,"offset":0})");
    EXPECT_EQ(view->dateRangeButton()->text(), "Date range");
    EXPECT_TRUE(view->clearDateRangeButton()->isHidden());
    EXPECT_EQ(view->eventField()->items().back().label, "item issued");
    EXPECT_EQ(view->channelField()->items().size(), 5u) << "all, app, email, sms, whatsapp";
}

TEST_F(NotificationHistoryTest, SearchLoadsOnEnterAsTypedAndSelectsStartAgainAtTheFirstPage) {
    service->historyAnswer = [](const Map&) { return historyPage({delivery("d1")}, 120); };
    NotificationHistoryView* view = openHistory();
    const std::size_t loads = service->historyRequestsSoFar().size();
    QTest::keyClicks(view->searchField(), QStringLiteral("  ada "));
    testing::processEventsFor(10);
    EXPECT_EQ(service->historyRequestsSoFar().size(), loads) << "typing alone does not load";
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    waitIdle(view);
    EXPECT_EQ(lastFilters()["search"], "  ada ");

    // Page 3 (2 from 0), then 50 rows a page from the start.
    view->pagination()->jumpField()->setText(QStringLiteral("3"));
    view->pagination()->submitJump();
    waitIdle(view);
    EXPECT_EQ(lastFilters()["offset"], 50);
    EXPECT_EQ(view->pagination()->state().page, 2);
    testing::chooseSelectValue(view->pagination()->pageSizeField(), 50);
    waitIdle(view);
    EXPECT_EQ(lastFilters()["limit"], 50);
    EXPECT_EQ(lastFilters()["offset"], 0);
    view->pagination()->jumpField()->setText(QStringLiteral("2"));
    view->pagination()->submitJump();
    waitIdle(view);
    EXPECT_EQ(lastFilters()["offset"], 50);

    testing::chooseSelectValue(view->statusField(), "failed");
    waitIdle(view);
    EXPECT_EQ(lastFilters()["status"], "failed");
    EXPECT_EQ(lastFilters()["offset"], 0);
    EXPECT_EQ(lastFilters()["limit"], 50);
    testing::chooseSelectValue(view->directionField(), "asc");
    waitIdle(view);
    EXPECT_EQ(lastFilters()["direction"], "asc");
    EXPECT_EQ(lastFilters()["search"], "  ada ");
}

TEST_F(NotificationHistoryTest, ADateRangeSendsItsCalendarDaysAndLabelsTheButton) {
    NotificationHistoryView* view = openHistory();
    DateRangePickerDialog* picker = view->pickDateRange();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->confirmButton()->isEnabled());
    picker->pickDay(QDate(2026, 1, 5));
    picker->pickDay(QDate(2026, 1, 7));
    ASSERT_TRUE(picker->confirmButton()->isEnabled());
    picker->confirmButton()->click();
    waitIdle(view);
    EXPECT_EQ(lastFilters()["date_from"], "2026-01-05");
    EXPECT_EQ(lastFilters()["date_to"], "2026-01-07");
    EXPECT_EQ(view->dateRangeButton()->text(), QStringLiteral("5 Jan 2026 – 7 Jan 2026"));
    ASSERT_FALSE(view->clearDateRangeButton()->isHidden());

    // A cancelled picker changes nothing; "Clear date range" drops both dates.
    const std::size_t loads = service->historyRequestsSoFar().size();
    picker = view->pickDateRange();
    picker->pickDay(QDate(2026, 2, 1));
    picker->reject();
    testing::processEventsFor(10);
    EXPECT_EQ(service->historyRequestsSoFar().size(), loads);
    view->clearDateRangeButton()->click();
    waitIdle(view);
    EXPECT_FALSE(lastFilters().contains("date_from"));
    EXPECT_FALSE(lastFilters().contains("date_to"));
    EXPECT_TRUE(view->clearDateRangeButton()->isHidden());
}

TEST_F(NotificationHistoryTest, RowsAreATableFrom760WideAndCardsBelowWithTheirCells) {
    service->historyAnswer = [](const Map&) {
        Map bare = delivery("d2", Map());
        bare.erase("attempts");
        bare["template_name"] = "";
        bare["failure_reason"] = "The provider rejected or could not deliver the test message.";
        return historyPage({delivery("d1"), bare}, "2");
    };
    NotificationHistoryView* view = openHistory();
    ASSERT_NE(view->table(), nullptr);
    widthOf(view->listArea(), 760);
    EXPECT_FALSE(view->table()->showsCards());
    const auto rows = view->tableRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "05/01/2026 09:10 AM");
    EXPECT_EQ(rows[0][1], "Ada Reader");
    EXPECT_EQ(rows[0][9], "");
    EXPECT_EQ(rows[1][1], "—");
    EXPECT_EQ(rows[1][7], "0");
    widthOf(view->listArea(), 759);
    EXPECT_TRUE(view->table()->showsCards());
    const auto cards = view->cardLines();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0], (QStringList{"Ada Reader | sent", "item_issued · EMAIL", "Template: Issued mail",
                                     "05/01/2026 09:10 AM", "Recipient: a***@example.org", "Provider name: smtp"}));
    EXPECT_EQ(cards[1].first(), "— | sent");
    EXPECT_FALSE(cards[1].join('\n').contains(QStringLiteral("Template:")));
    EXPECT_EQ(cards[1].last(), "Failure reason: The provider rejected or could not deliver the test message.");
    EXPECT_EQ(view->pagination()->state().lastPage, 1);
    EXPECT_EQ(view->total(), 2);
}

TEST_F(NotificationHistoryTest, TheFilterControlsKeepTheirWidthsFrom600Wide) {
    NotificationHistoryView* view = openHistory();
    widthOf(view->filterPanel(), 600);
    EXPECT_TRUE(view->filtersUseFixedWidths());
    EXPECT_EQ(view->searchField()->width(), 320);
    EXPECT_EQ(view->eventField()->width(), 220);
    widthOf(view->filterPanel(), 599);
    EXPECT_FALSE(view->filtersUseFixedWidths());
    testing::processEventsFor(10);
    EXPECT_EQ(view->searchField()->width(), view->channelField()->width());
    EXPECT_EQ(view->channelField()->width(), view->statusField()->width());
    EXPECT_GT(view->channelField()->width(), 500);
}

TEST_F(NotificationHistoryTest, AnEmptyResultShowsItsTextAndAFailedLoadKeepsTheRowsUnderTheError) {
    NotificationHistoryView* view = openHistory();
    ASSERT_NE(view->emptyText(), nullptr);
    EXPECT_EQ(view->emptyText()->text(), "No notification deliveries match these filters.");
    EXPECT_EQ(view->pagination()->state().lastPage, 1);

    service->historyAnswer = [](const Map&) { return historyPage({delivery("d1")}, 1); };
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    waitIdle(view);
    ASSERT_EQ(view->tableRows().size(), 1u);
    service->historyFailure = "You do not have permission to perform this notification action.";
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    waitIdle(view);
    EXPECT_EQ(view->errorText(), "You do not have permission to perform this notification action.");
    EXPECT_EQ(view->tableRows().size(), 1u);
    EXPECT_EQ(view->total(), 1);
    service->historyFailure.reset();
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    waitIdle(view);
    EXPECT_EQ(view->errorText(), "");
}

TEST_F(NotificationHistoryTest, AnOlderAnswerArrivingLastChangesNothing) {
    NotificationHistoryView* view = openHistory();
    testing::Gate gate;
    gate.close();
    service->historyAnswer = [&gate](const Map& filters) {
        if (filters["search"] == "old") {
            gate.pass();
            return historyPage({delivery("old-row", "Old Answer")}, 1);
        }
        return historyPage({delivery("new-row", "New Answer")}, 1);
    };
    view->searchField()->setText(QStringLiteral("old"));
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }));
    view->searchField()->setText(QStringLiteral("new"));
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    waitIdle(view);
    ASSERT_EQ(view->tableRows().size(), 1u);
    EXPECT_EQ(view->tableRows()[0][1], "New Answer");
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    EXPECT_EQ(view->tableRows()[0][1], "New Answer");
    EXPECT_FALSE(view->isLoading());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

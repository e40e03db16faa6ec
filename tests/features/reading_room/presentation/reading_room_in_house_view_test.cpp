#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include "features/reading_room/presentation/reading_room_in_house_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "support/fake_reading_room_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace {

using testing::DialogAnswers;
using testing::FakeReadingRoomService;
using testing::processEventsFor;
using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

Json member(const std::string& id, const std::string& name, const std::string& source) {
    Json row{{"id", id}, {"full_name", name}, {"library_card_number", "LC-" + id}};
    if (!source.empty()) row["active_session"] = {{"id", "att-" + id}, {"attendance_source", source}};
    return row;
}

Json copy(const std::string& id, const std::string& accession) {
    return {{"copy_id", id},       {"item_title", "Reference " + id}, {"accession_number", accession},
            {"barcode", nullptr},  {"eligible", true},                {"blocked_reason", nullptr},
            {"status", "available"}};
}

class ReadingRoomInHouseViewTest : public testing::UiStateFixture {
protected:
    std::shared_ptr<FakeReadingRoomService> fake = std::make_shared<FakeReadingRoomService>();

    ReadingRoomPageServices services() {
        ReadingRoomPageServices s;
        s.service = [this] { return fake; };
        s.contextKey = [] { return std::string("local||lib-1|desk"); };
        s.tenantId = [] { return std::string("local-organization"); };
        s.libraryId = [] { return std::string("lib-1"); };
        s.timezone = [] { return std::string("UTC"); };
        s.hasPermission = [](std::string_view) { return true; };
        s.watchSettings = [](QObject*, std::function<void()>) {};
        return s;
    }
    std::unique_ptr<ReadingRoomPage> open() {
        auto page = std::make_unique<ReadingRoomPage>(services(), "in_house_lending");
        page->resize(1200, 900);
        page->show();
        settle(*page);
        return page;
    }
    static void settle(ReadingRoomPage& page) {
        processEventsFor(20);
        ASSERT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.isLoading() && !page.isBusy() && !page.inHouseState().lookupBusy &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(5);
    }
    static ReadingRoomInHouseView* view(ReadingRoomPage& page) {
        const auto views = page.findChildren<ReadingRoomInHouseView*>();
        return views.isEmpty() ? nullptr : views.back();
    }
    static void type(ReadingRoomPage& page, QLineEdit* (ReadingRoomInHouseView::*field)() const, const QString& text) {
        QLineEdit* edit = (view(page)->*field)();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        settle(page);
    }
    // Looks an item up and picks the first row of the results dialog.
    void queueItem(ReadingRoomPage& page, const Json& row) {
        fake->itemsAnswer = {row};
        DialogAnswers answers;
        answers.then([](QWidget* modal) {
            auto* dialog = qobject_cast<ReadingRoomInHouseResultsDialog*>(modal);
            if (!dialog) return false;
            dialog->choose(0);
            return true;
        });
        type(page, &ReadingRoomInHouseView::itemField, QString::fromStdString(row["accession_number"].get<std::string>()));
        ASSERT_TRUE(answers.done());
    }
};

TEST_F(ReadingRoomInHouseViewTest, OnlyCheckedInMembersAreFoundAndASingleOneIsChosenAtOnce) {
    auto page = open();
    fake->membersAnswer = {member("m1", "Amina Rahman", ""), member("m2", "Karim Uddin", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "a");
    ASSERT_TRUE(page->inHouseMember());
    EXPECT_EQ((*page->inHouseMember())["id"], "m2");
    EXPECT_EQ(page->inHouseSessionId().value_or(""), "att-m2");
    EXPECT_TRUE(page->inHouseState().memberResults.empty());
    EXPECT_EQ(page->findChildren<QPushButton*>("reading-room-in-house-member-result").size(), 0);

    fake->membersAnswer = {member("m3", "Nadia", ""), member("m4", "Omar", "")};
    type(*page, &ReadingRoomInHouseView::memberField, "n");
    EXPECT_EQ(page->errorText().value_or(""), "No checked-in member matches this search.");
    EXPECT_EQ((*page->inHouseMember())["id"], "m2");  // the chosen member stays

    fake->membersAnswer = {member("m5", "Rafi", "reading_room"), member("m6", "Sara", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "r");
    EXPECT_EQ(page->findChildren<QPushButton*>("reading-room-in-house-member-result").size(), 2);
}

TEST_F(ReadingRoomInHouseViewTest, AQueueStopsAtARefusalKeepingTheRestWithTheMappedError) {
    auto page = open();
    fake->membersAnswer = {member("m1", "Amina Rahman", "reading_room")};
    type(*page, &ReadingRoomInHouseView::memberField, "amina");
    queueItem(*page, copy("c1", "A-1"));
    EXPECT_EQ(page->inHouseState().itemQuery, "");
    EXPECT_EQ(page->focusWidget(), view(*page)->itemField());  // the next scan goes there
    queueItem(*page, copy("c2", "A-2"));
    queueItem(*page, copy("c3", "A-3"));
    queueItem(*page, copy("c3", "A-3"));
    EXPECT_EQ(page->errorText().value_or(""), "This item is already in the queue.");
    ASSERT_EQ(page->inHouseState().queue.size(), 3u);

    fake->refusedIdentifier = "A-2";
    fake->failure = "Only Reference Only or non-circulating items can be assigned for in-house lending.";
    QTest::mouseClick(view(*page)->assignButton(), Qt::LeftButton);
    settle(*page);
    std::vector<std::string> sent;
    for (const auto& [name, args] : fake->writes())
        if (name == "assignInHouseLoan") sent.push_back(args["identifier"].get<std::string>() + "@" + args["sessionId"].get<std::string>());
    EXPECT_EQ(sent, (std::vector<std::string>{"A-1@att-m1", "A-2@att-m1"}));
    const auto& queue = page->inHouseState().queue;
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]["copy_id"], "c2");
    EXPECT_EQ(queue[1]["copy_id"], "c3");
    EXPECT_EQ(page->errorText().value_or(""), "Only Reference Only or non-circulating items can be assigned.");
    EXPECT_TRUE(page->inHouseMember());

    fake->refusedIdentifier.clear();
    QTest::mouseClick(view(*page)->assignButton(), Qt::LeftButton);
    settle(*page);
    EXPECT_TRUE(page->inHouseState().queue.empty());
    EXPECT_EQ(page->messageText().value_or(""), "In-house items assigned.");
}

TEST_F(ReadingRoomInHouseViewTest, TheAllocationPolicyHoldsAVisitorAndClosingTheMemberEmptiesTheQueue) {
    fake->settingsAnswer = {{"in_house_allocation_required", "yes"}};
    auto page = open();
    fake->membersAnswer = {member("m1", "Karim Uddin", "visitor")};
    type(*page, &ReadingRoomInHouseView::memberField, "karim");
    queueItem(*page, copy("c1", "A-1"));
    EXPECT_FALSE(view(*page)->assignButton()->isEnabled());
    auto* note = page->findChild<QLabel*>("reading-room-in-house-allocation-note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "Allocate a reading room space before assigning in-house items.");

    // Another member keeps the queue; closing the member empties it.
    fake->membersAnswer = {member("m2", "Rafi", "reading_room")};
    type(*page, &ReadingRoomInHouseView::memberField, "rafi");
    EXPECT_EQ(page->inHouseState().queue.size(), 1u);
    EXPECT_TRUE(view(*page)->assignButton()->isEnabled());
    EXPECT_FALSE(page->findChild<QLabel*>("reading-room-in-house-allocation-note"));
    QTest::mouseClick(page->findChild<QToolButton*>("reading-room-in-house-member-close"), Qt::LeftButton);
    settle(*page);
    EXPECT_FALSE(page->inHouseMember());
    EXPECT_TRUE(page->inHouseState().queue.empty());
}

TEST_F(ReadingRoomInHouseViewTest, ResultsOnlyOfferLendableRowsAndAnItemOutIsReceivedBack) {
    fake->loansAnswer = {{{"id", "loan-1"}, {"item_title", "Atlas"}, {"accession_number", "A-9"}, {"member_name", "Amina"},
                          {"member_visible_id", "LC-1"}}};
    auto page = open();
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-in-house-loan-count")->text(), "1");

    Json taken = copy("c9", "A-9");
    taken["eligible"] = false;
    taken["blocked_reason"] = "already_assigned";
    taken["status"] = "assigned";
    ReadingRoomInHouseResultsDialog dialog({taken, copy("c1", "A-1")});
    dialog.choose(0);
    EXPECT_FALSE(dialog.chosen());
    EXPECT_EQ(dialog.table()->item(0, 0)->flags(), Qt::NoItemFlags);
    dialog.choose(1);
    ASSERT_TRUE(dialog.chosen());
    EXPECT_EQ((*dialog.chosen())["copy_id"], "c1");

    fake->itemsAnswer = {Json{{"copy_id", "c7"}, {"item_title", "Maps"}, {"qr_code", "Q-1"}, {"eligible", true}}};
    type(*page, &ReadingRoomInHouseView::itemField, "Q-1");
    EXPECT_EQ(page->errorText().value_or(""), "No item matches the enabled lookup fields.");

    QTest::mouseClick(page->findChild<QPushButton*>("reading-room-in-house-receive"), Qt::LeftButton);
    settle(*page);
    ASSERT_FALSE(fake->writes().empty());
    EXPECT_EQ(fake->writes().back().first, "returnInHouseLoan");
    EXPECT_EQ(fake->writes().back().second["loanId"], "loan-1");
    EXPECT_EQ(page->messageText().value_or(""), "In-house item returned.");
}

}  // namespace
}  // namespace shelvora

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "features/reading_room/presentation/reading_room_check_in_view.h"
#include "features/reading_room/presentation/reading_room_in_house_view.h"
#include "features/reading_room/presentation/reading_room_road_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// A member is checked in at a seat on the check-in tab; on the in-house lending tab staff find the
// member by card, look a reference-only copy up by its accession number, assign it and receive it
// back; the panel is empty again and the same copy can be lent anew.
class InHouseLendingRoad : public ReadingRoomRoad {
protected:

    void SetUp() override {
        ReadingRoomRoad::SetUp();
        addTitle("rec-atlas", "lc-atlas");
        exec("UPDATE catalogs SET primary_title = 'Atlas of Bengal' WHERE id = 'rec-atlas'");
        addCopy("copy-atlas", "lc-atlas", kLibrary,
                {.metadata = {{"lendingRestriction", "Reference Only"}}, .accession = "REF-0042", .barcode = "2000420"});
    }
    static ReadingRoomInHouseView* inHouseView(ReadingRoomPage& page) {
        const auto views = page.findChildren<ReadingRoomInHouseView*>();
        return views.isEmpty() ? nullptr : views.back();
    }
    // A scan over whatever the field holds.
    static void scan(ReadingRoomPage& page, QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle(page);
    }
    // Looks the copy up by accession number and picks it in "Select item".
    void queueAtlas(ReadingRoomPage& page) {
        DialogAnswers answers;
        answers.then([](QWidget* modal) {
            auto* results = qobject_cast<ReadingRoomInHouseResultsDialog*>(modal);
            if (!results) return false;
            EXPECT_EQ(results->table()->rowCount(), 1);
            EXPECT_EQ(results->findChild<QLabel*>("reading-room-in-house-result-status")->text(), "Available");
            results->choose(0);
            return true;
        });
        scan(page, inHouseView(page)->itemField(), QStringLiteral("REF-0042"));
        EXPECT_TRUE(processEventsUntil([&] { return answers.done(); }));
        settle(page);
        ASSERT_EQ(page.inHouseState().queue.size(), 1u) << page.errorText().value_or("");
    }
    void assignQueue(ReadingRoomPage& page) {
        ASSERT_TRUE(inHouseView(page)->assignButton()->isEnabled());
        QTest::mouseClick(inHouseView(page)->assignButton(), Qt::LeftButton);
        settle(page);
        ASSERT_EQ(page.messageText().value_or(""), "In-house items assigned.") << page.errorText().value_or("");
        EXPECT_TRUE(page.inHouseState().queue.empty());
    }
};

}  // namespace

TEST_F(InHouseLendingRoad, AMemberCheckedInAtASeatBorrowsAReferenceCopyInsideAndReturnsIt) {
    ReadingRoomPage* page = openReadingRoom("check_in_out");
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->errorText()) << *page->errorText();

    // Check the member in at a free seat, without a reservation.
    auto* field = page->findChild<QLineEdit*>("reading-room-check-in-search-field");
    ASSERT_NE(field, nullptr);
    scan(*page, field, QStringLiteral("CARD-1"));
    ASSERT_EQ(page->memberResults().size(), 1u) << page->errorText().value_or("");
    page->selectMember(page->memberResults()[0].value("id", ""));
    DialogAnswers answers;
    answers.then([](QWidget* modal) {
        auto* walkIn = qobject_cast<ReadingRoomWalkInDialog*>(modal);
        if (!walkIn) return false;
        walkIn->choose(0);
        walkIn->confirmButton()->click();
        return true;
    });
    page->findChild<QPushButton*>("reading-room-contextual-check-action")->click();
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }));
    settle(*page);
    ASSERT_FALSE(page->errorText()) << *page->errorText();

    // On the in-house lending tab the checked-in member is found by card and chosen at once.
    page->findChild<QPushButton*>("reading-room-tab-in_house_lending")->click();
    settle(*page);
    ASSERT_NE(inHouseView(*page), nullptr);
    scan(*page, inHouseView(*page)->memberField(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(page->inHouseMember()) << page->errorText().value_or("");
    EXPECT_EQ(page->inHouseMember()->value("full_name", ""), "Rahim Uddin");
    EXPECT_FALSE(page->findChild<QLabel*>("reading-room-in-house-allocation-note"));  // seated already

    queueAtlas(*page);
    EXPECT_EQ(page->focusWidget(), inHouseView(*page)->itemField());
    assignQueue(*page);
    ASSERT_EQ(page->inHouseLoans().size(), 1u);
    EXPECT_EQ(page->inHouseLoans()[0].value("accession_number", ""), "REF-0042");
    EXPECT_EQ(page->inHouseLoans()[0].value("member_name", ""), "Rahim Uddin");
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-in-house-loan-count")->text(), "1");

    // The copy is out: a second lookup offers it as assigned only.
    answers.then([](QWidget* modal) {
        auto* results = qobject_cast<ReadingRoomInHouseResultsDialog*>(modal);
        if (!results) return false;
        EXPECT_EQ(results->findChild<QLabel*>("reading-room-in-house-result-status")->text(), "Assigned");
        EXPECT_EQ(results->table()->item(0, 5)->text(), "Rahim Uddin · CARD-1");
        results->choose(0);
        EXPECT_FALSE(results->chosen());
        results->reject();
        return true;
    });
    scan(*page, inHouseView(*page)->itemField(), QStringLiteral("REF-0042"));
    ASSERT_TRUE(processEventsUntil([&] { return answers.done(); }));
    settle(*page);
    EXPECT_TRUE(page->inHouseState().queue.empty());

    // Received back at the desk, the panel empties and the copy can be lent again.
    auto* receive = inHouseView(*page)->findChild<QPushButton*>("reading-room-in-house-receive");
    ASSERT_NE(receive, nullptr);
    QTest::mouseClick(receive, Qt::LeftButton);
    settle(*page);
    ASSERT_EQ(page->messageText().value_or(""), "In-house item returned.") << page->errorText().value_or("");
    EXPECT_TRUE(page->inHouseLoans().empty());
    EXPECT_EQ(page->findChild<QLabel*>("reading-room-in-house-loan-count")->text(), "0");
    queueAtlas(*page);
    assignQueue(*page);
    EXPECT_EQ(page->inHouseLoans().size(), 1u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
